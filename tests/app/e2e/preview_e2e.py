#!/usr/bin/env python3
"""Preview playback in the running program: a file from the command line played from the preview's
button, paused, sought with the slider, a snapshot taken into the snapshot folder, stopped and played
again from the row's play icon; a DVD's title played from the DVD row's icon; a file that was deleted after
it was added refused with a message.
Each time only the player processes the program started run, and none is left once playback ends.
Screenshots of the playing preview are kept for a look.
Usage: preview_e2e.py preview"""

import struct
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_support import make_dvd, save_shot, wait_until  # noqa: E402
from vantrel_e2e import LIST_ORIGIN, POINTER_PARKING, DvdRows, E2ETest, Vantrel  # noqa: E402

# Places in the main window, from its top left.
FIRST_ROW_BLANK = (LIST_ORIGIN[0] + 420, LIST_ORIGIN[1] + 95)
ROW_PLAY_ICON = (52, 151)
DVD_ROW_PLAY_ICON = (102, 151)
PREVIEW_AREA = (644, 119, 320, 180)
PLAY_BUTTON = (656, 365)
PAUSE_BUTTON = (686, 365)
SNAPSHOT_BUTTON = (727, 365)
SLIDER_MIDDLE = (790, 330)


def players_of(pid):
    """The player processes that the program started."""
    listing = subprocess.run(["ps", "--ppid", str(pid), "-o", "pid=,comm="], capture_output=True, text=True).stdout
    return [int(line.split()[0]) for line in listing.splitlines() if line.split()[1:] == ["QVPlayer"]]


def png_size(path):
    header = Path(path).read_bytes()[:24]
    assert header[1:4] == b"PNG", f"{path} is no PNG"
    return struct.unpack(">II", header[16:24])


class Preview(E2ETest):
    def preview(self, app):
        return app.main.shot().crop(*PREVIEW_AREA)

    def shows_test_picture(self, app):
        """Whether the preview shows the test picture's yellow bar (a DVD's still has none)."""
        rgb = self.preview(app).rgb
        return any(rgb[i] > 200 and rgb[i + 1] > 200 and rgb[i + 2] < 60 for i in range(0, len(rgb), 3))

    def moving(self, app):
        first = self.preview(app).rgb
        time.sleep(1.2)
        return self.preview(app).rgb != first

    def test_a_file_plays_pauses_seeks_and_gives_a_snapshot(self):
        session = self.session("preview")
        clip = session.add_source("app-two-minutes.mkv", "two.mkv")
        app = Vantrel(session, [str(clip)])
        app.choose_mp4_profile()
        app.main.click(*FIRST_ROW_BLANK)
        app.display.move(*POINTER_PARKING)
        still = self.preview(app).rgb

        app.main.click(*PLAY_BUTTON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: len(players_of(app.pid)) == 1, 30, "the player to start")
        wait_until(lambda: self.preview(app).rgb != still, 30, "the first frame in the preview")
        self.assertTrue(self.moving(app), "the preview does not play")
        save_shot(app.main.shot(), "preview-playing")

        app.main.click(*PAUSE_BUTTON)
        app.display.move(*POINTER_PARKING)
        time.sleep(1)
        self.assertFalse(self.moving(app), "the preview plays on while paused")
        app.main.click(*PAUSE_BUTTON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: self.moving(app), 10, "the preview to go on")

        app.main.click(*SLIDER_MIDDLE)
        app.display.move(*POINTER_PARKING)
        time.sleep(1.5)
        save_shot(app.main.shot(), "preview-sought")
        app.main.click(*SNAPSHOT_BUTTON)
        shot = session.home / "Pictures" / "shot0001.png"
        wait_until(shot.exists, 15, "the snapshot in the snapshot folder")
        wait_until(lambda: png_size(shot) == (320, 240), 5, "the whole snapshot")

        # Stop: the player ends, the still comes back.
        player = players_of(app.pid)[0]
        app.main.click(*PLAY_BUTTON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: not players_of(app.pid), 15, "the player to end after Stop")
        self.assertFalse(Path(f"/proc/{player}").exists())

        # The row's play icon shows while the pointer is over the thumbnail.
        mx, my, _, _ = app.main.geometry()
        app.display.move(mx + ROW_PLAY_ICON[0], my + ROW_PLAY_ICON[1])
        time.sleep(0.5)
        app.main.click(*ROW_PLAY_ICON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: len(players_of(app.pid)) == 1, 30, "the player to start from the row's icon")
        wait_until(lambda: self.moving(app), 30, "the preview to play from the row's icon")
        self.expect_clean_exit(app, app.quit())

    def test_a_dvd_title_plays_from_the_dvd_rows_icon(self):
        session = self.session("preview-dvd")
        session.seed_defaults()
        dvd = make_dvd(session.sources)
        app = Vantrel(session)
        app.load_dvd_folder(dvd)
        DvdRows.choose_full_title_profile(self, app)
        session.wait_for_log("DVD has 3 titles")
        mx, my, _, _ = app.main.geometry()
        app.display.move(mx + DVD_ROW_PLAY_ICON[0], my + DVD_ROW_PLAY_ICON[1])
        time.sleep(0.5)
        app.main.click(*DVD_ROW_PLAY_ICON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: len(players_of(app.pid)) == 1, 30, "the player to start on the DVD")
        wait_until(lambda: self.shows_test_picture(app), 30, "the title's first frame in the preview", interval=0.05)
        save_shot(app.main.shot(), "preview-dvd-playing")
        # The 3 s title plays to its end and its player ends with it.
        wait_until(lambda: not players_of(app.pid), 30, "the player to end with the title")
        self.expect_clean_exit(app, app.quit())

    def test_a_file_deleted_after_it_was_added_is_refused_with_a_message(self):
        session = self.session("preview-deleted")
        clip = session.add_source("app-clip.mp4", "gone.mp4")
        app = Vantrel(session, [str(clip)])
        app.choose_mp4_profile()
        app.main.click(*FIRST_ROW_BLANK)
        clip.unlink()
        before = app.window_ids()
        app.main.click(*PLAY_BUTTON)
        alert = app.alert(before, "the alert on the unplayable file")
        save_shot(alert.shot(), "preview-deleted-alert")
        self.assertEqual(players_of(app.pid), [])
        app.dismiss(alert)
        self.expect_clean_exit(app, app.quit())


if __name__ == "__main__":
    cases = {"preview": Preview}
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(cases[sys.argv[1]])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
