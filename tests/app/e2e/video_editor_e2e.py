#!/usr/bin/env python3
"""The video editor sheet in the running program, driven by real X events. A clip of four coloured
quadrants (which all change colour at 1 s) is opened with a double click on its row; through the
sheet's own controls it gets a volume, a turn and a mirror, a subtitle file, a trim from 1 s, a
crop and a text watermark; the batch converts it. The edited preview at the trim start must be the
converted movie's first picture, the subtitle must show in the movie and its sound must be
quieter. A DVD title's edit button and menu items open the sheet on their tabs; a volume, a
subtitle file and a crop made there must be in the title's converted movie in the same way.
Screenshots of every tab are kept, in English and in German.
Usage: video_editor_e2e.py video_editor"""

import math
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_support import SLOW, Image, make_dvd, probe, run_cases, save_shot, wait_until  # noqa: E402
from vantrel_e2e import DVD_ROW_HEIGHT, LIST_ORIGIN, POINTER_PARKING, E2ETest, Vantrel  # noqa: E402
from dvd_conversion_e2e import DvdConversion, make_bilingual_dvd  # noqa: E402

FIRST_ROW_BLANK = (LIST_ORIGIN[0] + 420, LIST_ORIGIN[1] + 40)
SHEET_WIDTH = 860
# Places in the sheet, from its top left: the tabs, the rows of a tab, the effect preview, Pause.
TABS = {"general": (80, 427), "subtitles": (173, 427), "trimming": (271, 427), "crop": (356, 427),
        "watermark": (447, 427)}
# The German tabs are wider; a DVD has no watermark tab, which would follow at 460.
TABS_DE = {"general": (87, 427), "subtitles": (189, 427), "trimming": (290, 427), "crop": (402, 427)}
TAB_SWITCH = (48, 461)
VOLUME_AT_HALF = (186, 499)
ROTATE, MIRROR = (146, 537), (276, 537)
CHOOSE_SUBTITLE = (530, 537)
START_SECONDS = (167, 499)
TRIM_LENGTH = (100, 529, 70, 16)
CROP_FIELDS = {"left": (114, 537), "top": (229, 537), "width": (360, 537), "height": (496, 537)}
CROP_FIELDS_DE = {"left": (124, 537), "top": (251, 537), "width": (384, 537), "height": (511, 537)}
WATERMARK_TEXT = (275, 537)
EFFECT_VIEW = (440, 36, 400, 300)
PAUSE = (403, 386)
PAUSE_BUTTON = (383, 374, 40, 24)
DONE_FROM_BOTTOM_RIGHT = (68, 30)
# A DVD's first title row, from the main window's top left, and its edit button from the row's.
FIRST_TITLE_ROW = (LIST_ORIGIN[0], LIST_ORIGIN[1] + DVD_ROW_HEIGHT)
TITLE_EDIT_BUTTON = (556, 15)
TITLE_BLANK = (300, 4)
# The title row's menu: Audio Volume, Subtitle, Trim, Crop & Expand.
TITLE_MENU_ITEMS = {"subtitles": 2, "trimming": 3, "crop": 4}
# The crop in source pixels (the clip is 160x120): it keeps unequal parts of the four quadrants.
# The converter cuts at multiples of 4 pixels, so the crop is one.
CROP = {"left": 20, "top": 12, "width": 100, "height": 80}
# The crop of the DVD title (720x576 pixels): above the scrolling band of its test picture, which
# is all that moves in it, and off its black edge. Its sides are whole pixels of the preview's
# 400x225 frames and multiples of 4, where the converter cuts.
DVD_CROP = {"left": 216, "top": 64, "width": 288, "height": 320}
# The quadrants' colours from 1 s on.
LATER_COLOURS = [(40, 180, 200), (210, 40, 200), (240, 140, 30), (120, 120, 20)]


def decoded_picture(path, width, height, seconds=0.0):
    """The movie's picture at `seconds`, scaled to width x height, as RGB."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-ss", str(seconds), "-i", str(path), "-frames:v", "1",
                          "-vf", f"scale={width}:{height}:flags=bilinear", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         capture_output=True, check=True).stdout
    return Image(width, height, raw)


def picture_box(image, limit=60):
    """The rectangle of the image that is not black: where the preview draws its picture."""
    xs, ys = [], []
    for y in range(image.height):
        for x in range(image.width):
            if sum(image.pixel(x, y)) > limit:
                xs.append(x)
                ys.append(y)
    return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def psnr(a, b, skip=lambda x, y: False, margin=3):
    """Peak signal-to-noise ratio of two pictures of one size, leaving out their edges and the
    points `skip` names."""
    total, count = 0, 0
    for y in range(margin, a.height - margin):
        for x in range(margin, a.width - margin):
            if skip(x, y):
                continue
            total += sum((p - q) ** 2 for p, q in zip(a.pixel(x, y), b.pixel(x, y)))
            count += 3
    mse = total / count
    return 99.0 if mse == 0 else 10 * math.log10(255 ** 2 / mse)


def brightness(image):
    """The picture in grey: each point's luma in all three colours."""
    grey = bytearray()
    for i in range(0, len(image.rgb), 3):
        r, g, b = image.rgb[i:i + 3]
        grey += bytes([(299 * r + 587 * g + 114 * b) // 1000]) * 3
    return Image(image.width, image.height, bytes(grey))


def watermark_box(image, margin=6):
    """The rectangle around the watermark's red letters, widened by a margin; None without any."""
    red = [(x, y) for y in range(image.height) for x in range(image.width)
           if image.pixel(x, y)[0] > 150 and max(image.pixel(x, y)[1:]) < 100]
    if not red:
        return None
    xs, ys = [x for x, _ in red], [y for _, y in red]
    return min(xs) - margin, min(ys) - margin, max(xs) - min(xs) + 2 * margin, max(ys) - min(ys) + 2 * margin


def inside(box):
    bx, by, bw, bh = box
    return lambda x, y: bx <= x < bx + bw and by <= y < by + bh


def mean_volume(path, start=0.0, length=None):
    command = ["ffmpeg", "-v", "info", "-ss", str(start), "-i", str(path)]
    if length:
        command += ["-t", str(length)]
    output = subprocess.run(command + ["-af", "volumedetect", "-vn", "-f", "null", "-"],
                            capture_output=True, text=True).stderr
    return float(output.split("mean_volume:")[1].split("dB")[0])


def changed_picture_times(path, width=160, height=90, limit=90):
    """The times of the movie's pictures that differ from its first one in more than 1 % of their
    points, each point by more than `limit` (the three colours' differences added)."""
    times = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                            "frame=best_effort_timestamp_time", "-of", "csv=p=0", str(path)],
                           capture_output=True, text=True, check=True).stdout.split()
    times = [float(line.split(",")[0]) for line in times]
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", str(path), "-map", "0:v:0", "-vf", f"scale={width}:{height}",
                          "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         capture_output=True, check=True).stdout
    size = width * height * 3
    pictures = [raw[i:i + size] for i in range(0, len(raw) - size + 1, size)]
    first = pictures[0]
    changed = []
    for seconds, picture in zip(times, pictures):
        points = sum(1 for i in range(0, size, 3)
                     if abs(picture[i] - first[i]) + abs(picture[i + 1] - first[i + 1]) + abs(picture[i + 2] - first[i + 2]) > limit)
        if points > width * height // 100:
            changed.append(round(seconds - times[0], 2))
    return changed


def brightest_in_bottom_band(path):
    """The highest luma of the bottom quarter of each picture, as ffprobe measures it."""
    source = f"movie={path},crop=iw:ih/4:0:ih*3/4,signalstats"
    output = subprocess.run(["ffprobe", "-v", "error", "-f", "lavfi", source, "-show_entries",
                             "frame_tags=lavfi.signalstats.YMAX", "-of", "csv=p=0"],
                            capture_output=True, text=True, check=True).stdout
    return [int(float(line)) for line in output.split() if line.strip()]


class EditorSheet:
    """Opening and closing the editor sheet, and what its previews show."""

    def open_sheet(self, app, open_it, what):
        before = app.window_ids()
        open_it()
        # Not waited for to stand still: its previews play.
        sheet = wait_until(lambda: app.alive() and next(
            (w for w in app.others() if w.id not in before and w.geometry()[2] >= SHEET_WIDTH - 10), None), 30, what)
        wait_until(lambda: self.shows_colour(sheet.shot().crop(*EFFECT_VIEW)), 30, "the preview's first picture")
        return sheet

    @staticmethod
    def pixels(picture, step=1):
        return (picture.pixel(x, y) for y in range(0, picture.height, step) for x in range(0, picture.width, step))

    def shows_colour(self, picture):
        return any(max(p) - min(p) > 60 for p in self.pixels(picture, 10))

    def done(self, app, sheet):
        _, _, w, h = sheet.geometry()
        x, y = w - DONE_FROM_BOTTOM_RIGHT[0], h - DONE_FROM_BOTTOM_RIGHT[1]
        # Done is enabled once the preview started, which may come a moment after its first picture:
        # its label turns from grey to black.
        wait_until(lambda: min(sum(p) for p in self.pixels(sheet.shot().crop(x - 30, y - 8, 60, 16))) < 150, 20,
                   "Done to be enabled")
        sheet.click(x, y)
        app.gone(sheet, "the sheet to close after Done")


class VideoEditor(EditorSheet, E2ETest):
    def shows_later_colours(self, picture):
        """All four quadrants in the colours they have from 1 s on."""
        seen = list(self.pixels(picture, 3))
        return all(any(sum(abs(a - b) for a, b in zip(p, colour)) < 60 for p in seen) for colour in LATER_COLOURS)

    def tab(self, app, sheet, name, shot=None):
        sheet.click(*TABS[name])
        app.display.move(*POINTER_PARKING)
        time.sleep(0.5)
        if shot:
            save_shot(sheet.shot(), shot)

    def type_into(self, app, sheet, point, text):
        """Clicks into a field and, once it shows that it has the focus, replaces its text and
        takes it with Return."""
        x, y = point

        def look():
            return sheet.shot().crop(x - 20, y - 8, 40, 16).rgb

        without_focus = look()
        sheet.click(x, y)
        wait_until(lambda: look() != without_focus, 10, f"the field at {point} to take the focus")
        app.display.key("ctrl+a")
        app.display.type(text)
        app.display.key("Return")

    def darkest_digit(self, picture, field):
        """The darkest point inside the German crop field (its frame left out), as the three
        colours added."""
        x, y = CROP_FIELDS_DE[field]
        return min(sum(p) for p in self.pixels(picture.crop(x - 28, y - 7, 54, 14)))

    def choose_file(self, app, sheet, path):
        """Chooses the file through the sheet's subtitle file panel."""
        app.type_into_panel(lambda: sheet.click(*CHOOSE_SUBTITLE), path, "the subtitle file panel")
        app.display.move(*POINTER_PARKING)
        time.sleep(0.5)

    def convert(self, app, session, name, count=1):
        app.click_convert()
        session.wait_for_log("Video Encode Did Finished", count=count, timeout=180)
        wait_until(lambda: app.alive() and not app.others(), 60, "the progress sheet to close")
        output = session.output / name
        wait_until(output.exists, 10, f"{name} in the output folder")
        return output

    def test_edits_made_in_the_sheet_are_in_the_converted_movie(self):
        session = self.session("video-editor")
        session.seed_defaults()
        clip = session.add_source("app-quadrants.mp4", "quadrants.mp4")
        subtitles = session.sources / "words.srt"
        subtitles.write_text("1\n00:00:02,000 --> 00:00:03,000\nWHITE WORDS\n")
        app = Vantrel(session, [str(clip)])
        app.choose_mp4_profile()

        app.main.click(*FIRST_ROW_BLANK)
        sheet = self.open_sheet(app, lambda: app.display.xdo("click", "--repeat", 2, "--delay", 80, 1),
                                "the editor sheet after a double click")
        app.display.move(*POINTER_PARKING)
        save_shot(sheet.shot(), "video-editor-general-en")

        # General: half the volume, a quarter turn to the left and a mirror.
        sheet.click(*VOLUME_AT_HALF)
        sheet.click(*ROTATE)
        sheet.click(*MIRROR)

        # Subtitles: shown, from a file chosen in the sheet's own panel.
        self.tab(app, sheet, "subtitles")
        sheet.click(*TAB_SWITCH)
        self.choose_file(app, sheet, subtitles)
        save_shot(sheet.shot(), "video-editor-subtitles-en")

        # Crop: on, then its rectangle typed in source pixels.
        self.tab(app, sheet, "crop")
        sheet.click(*TAB_SWITCH)
        for name in ("left", "top", "width", "height"):
            self.type_into(app, sheet, CROP_FIELDS[name], str(CROP[name]))
        app.display.move(*POINTER_PARKING)
        time.sleep(0.5)
        save_shot(sheet.shot(), "video-editor-crop-en")

        # Watermark: a text.
        self.tab(app, sheet, "watermark")
        sheet.click(*TAB_SWITCH)
        self.type_into(app, sheet, WATERMARK_TEXT, "VANTREL")
        app.display.move(*POINTER_PARKING)
        time.sleep(0.5)
        save_shot(sheet.shot(), "video-editor-watermark-en")

        # Trimming last: on, the start at 1 s, where the preview goes and is paused.
        self.tab(app, sheet, "trimming")
        sheet.click(*TAB_SWITCH)
        app.display.move(*POINTER_PARKING)
        whole = sheet.shot().crop(*TRIM_LENGTH)
        sheet.click(*START_SECONDS)
        app.display.type("1")
        # The picker sends a lone digit a moment after it was typed: the trimmed length changes,
        # and the preview goes to the trim start.
        wait_until(lambda: sheet.shot().crop(*TRIM_LENGTH).rgb != whole.rgb, 30, "the trim to start at 1 s")
        wait_until(lambda: self.shows_later_colours(sheet.shot().crop(*EFFECT_VIEW)), 30,
                   "the preview to show the trim start")
        app.display.move(*POINTER_PARKING)
        playing = sheet.shot().crop(*PAUSE_BUTTON)
        sheet.click(*PAUSE)
        app.display.move(*POINTER_PARKING)
        # The pause picture turns into the play picture once the player has paused.
        wait_until(lambda: sheet.shot().crop(*PAUSE_BUTTON).rgb != playing.rgb, 30, "the preview to pause")
        shot = sheet.shot()
        self.assertTrue(self.shows_later_colours(shot.crop(*EFFECT_VIEW)), "the paused preview left the trim")
        save_shot(shot, "video-editor-trimming-en")
        preview = shot.crop(*EFFECT_VIEW)
        self.done(app, sheet)

        output = self.convert(app, session, "quadrants.mp4")
        found = probe(output)
        self.assertEqual(found["problems"], "", "the movie does not decode cleanly")

        # The preview's picture against the movie's first one, but for the watermark's letters,
        # which the two draw with fonts of their own; the letters must be where the preview has them.
        x, y, w, h = picture_box(preview)
        shown = preview.crop(x, y, w, h)
        converted = decoded_picture(output, w, h)
        save_shot(converted, "video-editor-converted-first-picture")
        letters = watermark_box(shown)
        self.assertIsNotNone(letters, "no watermark in the preview")
        value = psnr(shown, converted, inside(letters))
        print(f"preview against the converted movie: PSNR {value:.1f} dB, letters at {letters}", file=sys.stderr)
        self.assertGreaterEqual(value, 30, "the movie is not what the preview showed")
        self.assertLess(psnr(shown, converted, lambda px, py: not inside(letters)(px, py)), 30,
                        "the watermark is not where the preview has it")

        # The subtitle shows once it is due, not before; the sound is quieter.
        # (The trim starts the movie at 1 s of the source; the words are due from 2 s to 3 s.)
        bright = brightest_in_bottom_band(output)
        lit = [i for i, value in enumerate(bright) if value > bright[0] + 20]
        self.assertTrue(lit, "the subtitle file's words are not in the movie")
        self.assertTrue(9 <= lit[0] <= 11 and 19 <= lit[-1] <= 21, f"the words show at the wrong time: {lit}")
        louder, quieter = mean_volume(clip, 1, 20), mean_volume(output)
        print(f"mean volume: source {louder} dB, converted {quieter} dB", file=sys.stderr)
        self.assertLess(quieter, louder - 3, "the volume setting did not reach the movie")
        self.expect_clean_exit(app, app.quit())

    def test_a_dvd_titles_edits_made_through_its_edit_items_are_in_the_converted_movie_in_german(self):
        session = self.session("video-editor-dvd")
        session.seed_defaults(language="de")
        folder, _ = make_bilingual_dvd(session.sources)
        subtitles = session.sources / "worte.srt"
        subtitles.write_text("1\n00:00:00,400 --> 00:00:00,800\nWEISSE WORTE\n")
        app = Vantrel(session)
        app.load_dvd_folder(folder)
        DvdConversion.choose_iphone_profile(self, app)
        session.wait_for_log("DVD has 3 titles")
        row_x, row_y = FIRST_TITLE_ROW

        # The title's edit button: the general tab, without a watermark tab; half the volume.
        sheet = self.open_sheet(app, lambda: app.main.click(row_x + TITLE_EDIT_BUTTON[0], row_y + TITLE_EDIT_BUTTON[1]),
                                "the editor sheet from the title's edit button")
        app.display.move(*POINTER_PARKING)
        save_shot(sheet.shot(), "video-editor-general-de")
        self.assertFalse(any(sum(sheet.shot().pixel(x, TABS_DE["general"][1])) < 300 for x in range(460, 560)),
                         "a DVD title has no watermark tab")
        sheet.click(*VOLUME_AT_HALF)
        self.done(app, sheet)

        # Each item of the title's menu opens the sheet on its own tab, where its edit is made:
        # a subtitle file chosen in the sheet's panel, and a crop typed in the title's pixels.
        preview = None
        for tab, downs in TITLE_MENU_ITEMS.items():
            def from_menu():
                before = app.window_ids()
                app.main.click(row_x + TITLE_BLANK[0], row_y + TITLE_BLANK[1], button=3)
                # The menu is a window of its own; the keys go to it once it is drawn.
                app.new_window(before, "the title's menu")
                for _ in range(downs):
                    app.display.key("Down")
                app.display.key("Return")
            sheet = self.open_sheet(app, from_menu, f"the editor sheet from the title's menu, {tab}")
            app.display.move(*POINTER_PARKING)
            picture = sheet.shot()
            # The chosen tab is drawn raised: lighter than the strip around the others.
            tab_x, tab_y = TABS_DE[tab]
            self.assertGreater(sum(picture.pixel(tab_x, tab_y - 10)), sum(picture.pixel(TABS_DE["general"][0], tab_y - 10)),
                               f"the sheet did not open on the {tab} tab")
            if tab == "subtitles":
                sheet.click(*TAB_SWITCH)
                before = app.window_ids()
                self.choose_file(app, sheet, subtitles)
                # A DVD title asks the file's language, which picks the font of its words; it
                # offers the one the title had (English), and Return takes it.
                language = app.new_window(before, "the subtitle file's language sheet")
                save_shot(language.shot(), "video-editor-subtitle-language-de")
                language.focus()
                app.display.key("Return")
                app.gone(language, "the language sheet to close after Return")
            elif tab == "crop":
                # While crop is off its fields look disabled: their digits grey, not black.
                save_shot(picture, "video-editor-crop-off-de")
                self.assertGreater(self.darkest_digit(picture, "left"), 250, "the crop fields do not look disabled")
                # Crop on applies the title's preset (black borders) anew before the values are typed.
                sheet.click(*TAB_SWITCH)
                wait_until(lambda: self.darkest_digit(sheet.shot(), "left") < 150, 10, "the crop fields to be enabled")
                for name in ("left", "top", "width", "height"):
                    self.type_into(app, sheet, CROP_FIELDS_DE[name], str(DVD_CROP[name]))
                app.display.move(*POINTER_PARKING)
                time.sleep(1)
                self.assertLess(self.darkest_digit(sheet.shot(), "left"), 150, "the crop fields do not look enabled")
            picture = sheet.shot()
            save_shot(picture, f"video-editor-{tab}-de")
            if tab == "crop":
                preview = picture.crop(*EFFECT_VIEW)
            self.done(app, sheet)

        output = self.convert(app, session, "BILINGUAL_T1.mp4")
        self.assertEqual(probe(output)["problems"], "", "the movie does not decode cleanly")

        # The crop leaves out the title's only moving part (a scrolling band), so the preview's
        # picture at any moment is the movie's first one. Its edges may fall between two points of
        # the screen, so the best of the picture's placements a point apart counts; and the
        # brightness alone, as the DVD, the preview and the movie each halve the colour's
        # resolution their own way, which blurs the test picture's sharp colour edges differently.
        x, y, w, h = picture_box(preview)
        converted = decoded_picture(output, w, h)
        save_shot(converted, "video-editor-dvd-converted-first-picture")
        value = max(psnr(brightness(preview.crop(x + dx, y + dy, w, h)), brightness(converted))
                    for dx in (-1, 0, 1) for dy in (-1, 0, 1))
        print(f"DVD preview against the converted movie: PSNR {value:.1f} dB", file=sys.stderr)
        self.assertGreaterEqual(value, 30, "the DVD title's movie is not what the preview showed")

        # Nothing else moves, so the pictures that differ from the first are those with the words.
        lit = changed_picture_times(output)
        print(f"DVD subtitle shown at {lit}", file=sys.stderr)
        self.assertTrue(lit, "the subtitle file's words are not in the DVD title's movie")
        self.assertTrue(0.35 <= lit[0] <= 0.45 and 0.7 <= lit[-1] <= 0.85, f"the words show at the wrong time: {lit}")

        source = next(folder.glob("VIDEO_TS/VTS_01_1.VOB"))
        louder, quieter = mean_volume(source, 0, 1), mean_volume(output)
        print(f"DVD mean volume: source {louder} dB, converted {quieter} dB", file=sys.stderr)
        self.assertLess(quieter, louder - 3, "the volume setting did not reach the DVD title's movie")
        self.expect_clean_exit(app, app.quit())


if __name__ == "__main__":
    cases = {"video_editor": VideoEditor}
    sys.exit(run_cases(cases[sys.argv[1]]))
