#!/usr/bin/env python3
"""The video editor sheet in the running program, driven by real X events.
Usage: video_editor_e2e.py video_editor"""

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_support import save_shot, wait_until  # noqa: E402
from vantrel_e2e import LIST_ORIGIN, POINTER_PARKING, E2ETest, Vantrel  # noqa: E402

FIRST_ROW_BLANK = (LIST_ORIGIN[0] + 420, LIST_ORIGIN[1] + 40)
SHEET_WIDTH = 860


class VideoEditor(E2ETest):
    def test_look(self):
        session = self.session("video-editor")
        session.seed_defaults()
        clip = session.add_source("app-quadrants.mp4", "quadrants.mp4")
        app = Vantrel(session, [str(clip)])
        app.choose_mp4_profile()
        before = app.window_ids()
        app.main.click(*FIRST_ROW_BLANK)
        app.display.xdo("click", "--repeat", 2, "--delay", 80, 1)
        sheet = app.new_window(before, "the editor sheet", min_width=SHEET_WIDTH - 10)
        time.sleep(3)
        app.display.move(*POINTER_PARKING)
        save_shot(sheet.shot(), "editor-first")


if __name__ == "__main__":
    cases = {"video_editor": VideoEditor}
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(cases[sys.argv[1]])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
