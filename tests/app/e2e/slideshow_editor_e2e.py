#!/usr/bin/env python3
"""The slideshow editor sheet in the running program: a photo folder added with File > Add Photo
Folders, its row opened with Edit (Ctrl+E), a second folder added through the sheet's own panel,
the thumbnails, folders reordered by dragging (photos inside a folder keep their order), a folder
opened by a double click,
the transition chooser under the preview, the preview playing from one photo to the next through
a transition, and a typed duration taken by Return and by Tab, all by real X events. Screenshots
of the sheet are kept for a look.
Usage: slideshow_editor_e2e.py slideshow_editor"""

import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_support import SLOW, Image, run_cases, save_shot, wait_until  # noqa: E402
from vantrel_e2e import LIST_ORIGIN, LIST_SIZE, POINTER_PARKING, E2ETest, Vantrel  # noqa: E402

# Places in the editor sheet, from its top left corner: the browser's first two items, All Folders, the Add
# Folder button, the middle of the preview, the chooser, the preview's play button, and Done from
# the bottom right corner.
FIRST_ITEM = (87, 108)
ALL_FOLDERS = (65, 34)
SECOND_ITEM = (220, 108)
ADD_FOLDER = (73, 376)
PREVIEW_MIDDLE = (700, 170)
CHOOSER = (440, 320, 520, 100)
PLAY_BUTTON = (844, 443)
DURATION_FIELD = (590, 443)
MOVIE_LENGTH = (440, 462, 200, 26)
DONE_FROM_BOTTOM_RIGHT = (69, 32)
# In the main window: the middle of the preview, and of the first row's picture.
MAIN_PREVIEW = (800, 210)
ROW_PICTURE = (70, 170)
# A place in the first row of the list that is none of its controls.
ROW_BLANK = (300, 10)
HOLIDAY = [(230, 40, 30), (30, 110, 230), (240, 215, 50)]
GARDEN = [(40, 170, 70), (150, 80, 200)]


def photo_folder(root, name, colours):
    folder = root / name
    for i, colour in enumerate(colours):
        Image(320, 240, bytes(colour) * (320 * 240)).save_png(folder / f"photo{i}.png")
    return folder


def near(pixel, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, colour))


def share_of_second(pixel, first, second, tolerance=30):
    """How much of the second colour a pixel mixed of the two holds, 0 to 1; None when the pixel
    is no such mix."""
    step = [b - a for a, b in zip(first, second)]
    share = sum((p - a) * s for p, a, s in zip(pixel, first, step)) / sum(s * s for s in step)
    share = min(1.0, max(0.0, share))
    mixed = [a + share * s for a, s in zip(first, step)]
    return share if near(pixel, mixed, tolerance) else None


class SlideshowEditor(E2ETest):
    def test_a_slideshow_opens_in_its_editor_sheet(self):
        session = self.session("slideshow-editor")
        session.seed_defaults()
        holiday = photo_folder(session.sources, "Holiday", HOLIDAY)
        garden = photo_folder(session.sources, "Garden", GARDEN)
        app = Vantrel(session)
        empty = self.list_picture(app)
        app.type_into_panel(lambda: app.main.focus() or app.display.key("ctrl+shift+o"), holiday,
                            "the photo folder panel")
        app.choose_mp4_profile()
        wait_until(lambda: self.list_picture(app).rgb != empty.rgb, 30, "the slideshow row")

        # The row, then Edit by its shortcut. The chooser's tiles play on, so the sheet is taken
        # as drawn once its thumbnail shows.
        app.main.focus()
        app.main.click(LIST_ORIGIN[0] + ROW_BLANK[0], LIST_ORIGIN[1] + ROW_BLANK[1])
        before = app.window_ids()
        app.display.key("ctrl+e")
        sheet = wait_until(lambda: next((w for w in app.others() if w.id not in before and w.geometry()[2] >= 900),
                                        None), 30, "the slideshow editor sheet")
        app.display.move(*POINTER_PARKING)
        self.wait_for_colour(sheet, FIRST_ITEM, HOLIDAY[0], "the folder's thumbnail")
        self.assertTrue(near(sheet.shot().pixel(*PREVIEW_MIDDLE), HOLIDAY[0]), "the preview shows the first photo")

        # A second folder through the sheet's own button and panel.
        app.type_into_panel(lambda: sheet.click(*ADD_FOLDER), garden, "the sheet's photo folder panel")
        app.display.move(*POINTER_PARKING)
        self.wait_for_colour(sheet, SECOND_ITEM, GARDEN[0], "the second folder's thumbnail")
        save_shot(sheet.shot(), "slideshow-editor-top-level")

        # The second folder dragged before the first and back: pressed, moved in steps, released.
        x, y, _, _ = sheet.geometry()
        app.display.drag((x + SECOND_ITEM[0], y + SECOND_ITEM[1]), (x + FIRST_ITEM[0] - 30, y + FIRST_ITEM[1]))
        app.display.move(*POINTER_PARKING)
        self.wait_for_colour(sheet, FIRST_ITEM, GARDEN[0], "the dragged folder to come first")
        self.wait_for_colour(sheet, SECOND_ITEM, HOLIDAY[0], "the other folder to come second")
        # The preview, still at its start, starts with the folder now first.
        self.wait_for_colour(sheet, PREVIEW_MIDDLE, GARDEN[0], "the preview to start with the folder now first")
        save_shot(sheet.shot(), "slideshow-editor-after-drag")
        app.display.drag((x + SECOND_ITEM[0], y + SECOND_ITEM[1]), (x + FIRST_ITEM[0] - 30, y + FIRST_ITEM[1]))
        app.display.move(*POINTER_PARKING)
        self.wait_for_colour(sheet, FIRST_ITEM, HOLIDAY[0], "the folder dragged back to come first")

        # Into the first folder: its photos in order.
        sheet.click(*FIRST_ITEM)
        app.display.xdo("click", "--repeat", 2, "--delay", 80, 1)
        app.display.move(*POINTER_PARKING)
        self.wait_for_colour(sheet, SECOND_ITEM, HOLIDAY[1], "the folder's photos")
        save_shot(sheet.shot(), "slideshow-editor-inside-folder")
        # Inside a folder the sort controls order the photos: the same drag moves nothing.
        app.display.drag((x + SECOND_ITEM[0], y + SECOND_ITEM[1]), (x + FIRST_ITEM[0] - 30, y + FIRST_ITEM[1]))
        app.display.move(*POINTER_PARKING)
        time.sleep(1 * SLOW)
        save_shot(sheet.shot(), "slideshow-editor-photo-drag-refused")
        self.assertTrue(near(sheet.shot().pixel(*FIRST_ITEM), HOLIDAY[0]), "a photo moved inside its folder")

        # The chooser's tiles play their transitions between the first two photos, over and over.
        looks = []
        for _ in range(16):
            looks.append(sheet.shot().crop(*CHOOSER))
            time.sleep(0.2)
        busiest = max(looks, key=lambda look: look.distinct_colours())
        first_tile = [(x, y) for x in range(15, 100, 20) for y in range(15, 70, 15)]
        self.assertTrue(any(near(look.pixel(*p), HOLIDAY[1], 60) for look in looks for p in first_tile),
                        "the first tile plays towards the second photo")
        save_shot(busiest, "slideshow-editor-chooser")

        # Played, the preview turns to the second photo after 2 + 1 s, through a one-second
        # transition: looks are taken until a while after the middle shows the second photo.
        sheet.click(*PLAY_BUTTON)
        app.display.move(*POINTER_PARKING)
        started = time.monotonic()
        shots = []
        # Judged on the look that showed it: on a busy machine the looks after it may take long
        # enough for the preview to move on to the third photo.
        reached = False
        while not reached and time.monotonic() - started < 12 * SLOW:
            shots.append(sheet.shot())
            reached = near(shots[-1].pixel(*PREVIEW_MIDDLE), HOLIDAY[1], 20)
        shots += [sheet.shot() for _ in range(6)]
        self.assertTrue(reached, "the preview moved on")
        between = [s for s in shots if self.shows_both(s, HOLIDAY[0], HOLIDAY[1])]
        self.assertTrue(between, "no look showed the transition between the two photos")
        save_shot(between[len(between) // 2], "slideshow-editor-preview-transition")

        # A typed duration is taken by Return, which leaves the sheet open, and by Tab; the
        # movie's length follows each at once.
        lengths = [self.movie_length(sheet)]
        for typed, leave in (("3", "Return"), ("5", "Tab")):
            sheet.click(*DURATION_FIELD)
            app.display.key("ctrl+a")
            app.display.type(typed)
            app.display.key(leave)
            app.display.move(*POINTER_PARKING)
            wait_until(lambda: self.movie_length(sheet).rgb not in [look.rgb for look in lengths], 10,
                       f"the movie length after {typed} and {leave}")
            lengths.append(self.movie_length(sheet))
            self.assertIn(sheet.id, [w.id for w in app.others()], f"the sheet stays open after {leave}")
        save_shot(sheet.shot(), "slideshow-editor-typed-duration")

        # Back at the top level, the second folder first again, then Done: the row's picture and
        # the main window's preview start with it too.
        sheet.click(*ALL_FOLDERS)
        app.display.move(*POINTER_PARKING)
        self.wait_for_colour(sheet, SECOND_ITEM, GARDEN[0], "the top level again")
        app.display.drag((x + SECOND_ITEM[0], y + SECOND_ITEM[1]), (x + FIRST_ITEM[0] - 30, y + FIRST_ITEM[1]))
        app.display.move(*POINTER_PARKING)
        self.wait_for_colour(sheet, FIRST_ITEM, GARDEN[0], "the dragged folder to come first again")
        _, _, w, h = sheet.geometry()
        sheet.click(w - DONE_FROM_BOTTOM_RIGHT[0], h - DONE_FROM_BOTTOM_RIGHT[1])
        app.gone(sheet, "the sheet to close after Done")
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: near(app.main.shot().pixel(*MAIN_PREVIEW), GARDEN[0]), 20,
                   "the main window's preview to show the folder now first")
        wait_until(lambda: near(app.main.shot().pixel(*ROW_PICTURE), GARDEN[0], 60), 20,
                   "the row's picture to show the folder now first")
        save_shot(app.main.shot(), "slideshow-main-window-after-reorder")
        self.expect_clean_exit(app, app.quit())

    @staticmethod
    def list_picture(app):
        app.display.move(*POINTER_PARKING)
        return app.settled(app.main).shot().crop(*LIST_ORIGIN, *LIST_SIZE)

    @staticmethod
    def movie_length(sheet):
        return sheet.shot().crop(*MOVIE_LENGTH)

    @staticmethod
    def shows_both(picture, first, second):
        """Whether the preview's photo is a look during the transition: each point shows the first
        photo, the second or a blend of the two, and the look is neither photo alone. A black or
        torn frame is none of these."""
        x0, y0 = PREVIEW_MIDDLE
        points = [(x0 + dx, y0 + dy) for dx in range(-150, 151, 30) for dy in range(-110, 111, 44)]
        shares = [share_of_second(picture.pixel(*p), first, second) for p in points]
        return (all(share is not None for share in shares) and not all(share < 0.1 for share in shares)
                and not all(share > 0.9 for share in shares))

    @staticmethod
    def wait_for_colour(window, point, colour, what):
        wait_until(lambda: near(window.shot().pixel(*point), colour), 20, what)


if __name__ == "__main__":
    cases = {"slideshow_editor": SlideshowEditor}
    sys.exit(run_cases(cases[sys.argv[1]]))
