#!/usr/bin/env python3
"""File groups in the running program: four files from the command line, merged two by two with
Edit > Merge Selected (rows chosen by clicks with Shift, the command by its shortcut), each group
shown as a group row above its members, then closed and opened again with its disclosure button,
all by real X events. Screenshots of the main window are kept for a look.
Usage: group_rows_e2e.py group_rows"""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_support import run_cases, wait_until  # noqa: E402
from vantrel_e2e import LIST_ORIGIN, LIST_SIZE, POINTER_PARKING, E2ETest, Vantrel  # noqa: E402

FILE_ROW_HEIGHT = GROUP_ROW_HEIGHT = 115
MEMBER_ROW_HEIGHT = 85
# A place in a file row that is none of its controls, from the row's top left.
FILE_ROW_BLANK = (300, 10)
# The group row's disclosure button, from the row's top left.
GROUP_DISCLOSURE = (26, 46)


class GroupRows(E2ETest):
    def test_merged_files_show_as_group_rows_that_close_and_open(self):
        session = self.session("group-rows")
        session.seed_defaults()
        files = [session.add_source(cached, name) for cached, name in
                 (("app-clip.mp4", "dawn.mp4"), ("app-clip.mkv", "noon.mkv"),
                  ("app-clip.mp4", "dusk.mp4"), ("app-clip.mkv", "night.mkv"))]
        app = Vantrel(session, files)
        for path in files:
            session.wait_for_log(f"create video node ok {path}")
        app.choose_mp4_profile()
        self.wait_for_ink_down_to(app, 4 * FILE_ROW_HEIGHT)

        # The first two: a group row above their two member rows, the other files below.
        self.merge_rows_at(app, [0, FILE_ROW_HEIGHT])
        app.picture(app.main, "main-window-first-group-open")
        # Closed, the group row has the other two files right under it.
        self.click_disclosure(app, 0)
        self.wait_for_ink_down_to(app, GROUP_ROW_HEIGHT + 2 * FILE_ROW_HEIGHT)
        # The other two make a second group, open under the closed first one.
        self.merge_rows_at(app, [GROUP_ROW_HEIGHT, GROUP_ROW_HEIGHT + FILE_ROW_HEIGHT])
        self.wait_for_ink_down_to(app, 2 * GROUP_ROW_HEIGHT + 2 * MEMBER_ROW_HEIGHT)
        app.picture(app.main, "main-window-closed-and-open-group")
        # Closing the second and opening the first brings the first one's members between them.
        self.click_disclosure(app, GROUP_ROW_HEIGHT)
        self.wait_for_ink_down_to(app, 2 * GROUP_ROW_HEIGHT)
        self.click_disclosure(app, 0)
        self.wait_for_ink_down_to(app, 2 * GROUP_ROW_HEIGHT + 2 * MEMBER_ROW_HEIGHT)
        app.picture(app.main, "main-window-open-and-closed-group")
        self.expect_clean_exit(app, app.quit())

    # --- steps

    def merge_rows_at(self, app, row_tops):
        """Clicks the first row, Shift-clicks the others, then Merge Selected by its shortcut."""
        app.main.focus()
        self.click_in_list(app, (FILE_ROW_BLANK[0], row_tops[0] + FILE_ROW_BLANK[1]))
        for top in row_tops[1:]:
            app.display.xdo("keydown", "shift")
            try:
                self.click_in_list(app, (FILE_ROW_BLANK[0], top + FILE_ROW_BLANK[1]))
            finally:
                app.display.xdo("keyup", "shift")
        before = self.list_picture(app)
        app.display.key("ctrl+m")
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: self.list_picture(app).rgb != before.rgb, 15, "the merged group in the list")

    def click_disclosure(self, app, row_top):
        before = self.disclosure_picture(app, row_top)
        self.click_in_list(app, (GROUP_DISCLOSURE[0], row_top + GROUP_DISCLOSURE[1]))
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: self.disclosure_picture(app, row_top).rgb != before.rgb, 15,
                   "the disclosure button to change its picture")

    def wait_for_ink_down_to(self, app, bottom):
        """Waits until the list shows rows down to `bottom` (inside the list) and nothing below it."""
        def rows_end_there():
            picture = self.list_picture(app)
            return self.has_ink(picture, bottom - 20, 15) and not self.has_ink(picture, bottom, LIST_SIZE[1] - bottom)
        wait_until(rows_end_there, 20, f"the rows to end at {bottom}")

    # --- looks

    @staticmethod
    def list_picture(app):
        return app.settled(app.main).shot().crop(*LIST_ORIGIN, *LIST_SIZE)

    def disclosure_picture(self, app, row_top):
        return self.list_picture(app).crop(9, row_top + 16, 34, 60)

    @staticmethod
    def click_in_list(app, point):
        app.main.click(LIST_ORIGIN[0] + point[0], LIST_ORIGIN[1] + point[1])

    @staticmethod
    def has_ink(picture, top, height):
        """Whether the band of the list holds anything but its white background; the right edge
        is left out, where the scroller may show."""
        band = picture.crop(0, top, picture.width - 20, height)
        return any(band.rgb[i : i + 3] != b"\xff\xff\xff" for i in range(0, len(band.rgb), 3))


if __name__ == "__main__":
    cases = {"group_rows": GroupRows}
    sys.exit(run_cases(cases[sys.argv[1]]))
