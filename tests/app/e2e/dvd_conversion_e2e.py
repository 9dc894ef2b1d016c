#!/usr/bin/env python3
"""A user converts DVD titles: the disc loaded through the Load DVD sheet as a folder and as an ISO
image, titles ticked in their rows, the French sound chosen in each title's audio pop-up, an iPhone
profile chosen in the DVD chooser, the batch run through the progress sheet, and the outputs
checked with ffprobe. And the backups: the image of the whole disc, a title as an MKV file with
every sound track, and a title's packs copied unchanged.
Usage: dvd_conversion_e2e.py"""

import json
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_support import DVD_FIXTURE_MAKER, MEDIA_CACHE, Timeout, run_cases, save_shot, wait_until  # noqa: E402
from vantrel_e2e import (  # noqa: E402
    CLEAR_ALL_BUTTON,
    DONE_FROM_TOP_RIGHT,
    DVD_ROW_PLAY_ICON,
    LIST_ORIGIN,
    LIST_SIZE,
    POINTER_PARKING,
    DVD_ROW_HEIGHT,
    TITLE_ROW_HEIGHT,
    E2ETest,
    Vantrel,
)

# In the Load DVD sheet, from its top left: the ISO Image tab and that tab's Browse button.
DVD_IMAGE_TAB = (290, 30)
DVD_IMAGE_BROWSE = (455, 125)
# In the DVD chooser: Apple Devices among the majors, iPhone among Apple's, and the first iPhone
# cell, which is "iPhone 3GS (H.264)".
APPLE_CATEGORY = (95, 161)
IPHONE_CATEGORY = (95, 65)
FIRST_PROFILE = (450, 90)
# The DVD chooser's category list ends with the backups: scrolled down, they are its last row; in
# it, the cells of "DVD to ISO Image" (the first), "Full Title Backup (MPEG)" (the second) and "DVD
# to MKV Backup" (the fourth).
DVD_CATEGORY_LIST = (95, 250)
DVD_BACKUP_CATEGORY = (95, 413)
ISO_IMAGE_PROFILE = (450, 90)
FULL_TITLE_PROFILE = (450, 166)
MKV_BACKUP_PROFILE = (450, 318)
# A DVD row's profile icon, from the row's top left.
DVD_ROW_PROFILE_ICON = (512, 43)
IPHONE_PROFILE_TITLE = "iPhone 3GS (H.264)"
# In a title row, from the row's top left: the check box and the audio pop-up.
TITLE_CHECK = (18, 15)
TITLE_AUDIO_POPUP = (360, 15)
# The French item of the open audio pop-up (English first, French second), from its top left.
FRENCH_MENU_ITEM = (86, 33)
# The text on the audio pop-up's face, from a title row's top left (x, y, width, height).
POPUP_FACE = (320, 9, 80, 12)
# The iPhone 3GS profile's picture and sound.
PHONE_VIDEO = {"codec_name": "h264", "width": 320, "height": 180}
PHONE_AUDIO = {"codec_name": "aac", "channels": 2}


def make_bilingual_dvd(folder):
    """The three one-second titles with English and French sound, made once into the media cache;
    the folder and the image are copied into folder."""
    cache = MEDIA_CACHE / "dvd"
    subprocess.run([str(DVD_FIXTURE_MAKER), str(cache), "--bilingual"], check=True)
    shutil.copytree(cache / "BILINGUAL", Path(folder) / "BILINGUAL")
    shutil.copyfile(cache / "BILINGUAL.iso", Path(folder) / "BILINGUAL.iso")
    return Path(folder) / "BILINGUAL", Path(folder) / "BILINGUAL.iso"


def streams(path):
    found = subprocess.run(
        ["ffprobe", "-v", "error", "-show_entries",
         "format=format_name,duration:stream=codec_type,codec_name,width,height,channels:stream_tags=language",
         "-of", "json", str(path)],
        capture_output=True, text=True, timeout=60)
    assert found.returncode == 0, f"ffprobe cannot read {path.name}: {found.stderr.strip()}"
    return json.loads(found.stdout)


class DvdConversion(E2ETest):
    def test_two_titles_with_french_sound_from_the_folder_and_one_from_the_image(self):
        session = self.session("dvd-conversion")
        session.seed_defaults()
        folder, image = make_bilingual_dvd(session.sources)

        app = Vantrel(session)
        app.display.move(*POINTER_PARKING)
        empty_list = self.list_picture(app)
        app.load_dvd_folder(folder)
        self.choose_iphone_profile(app)
        session.wait_for_log("DVD has 3 titles")
        # The first title comes ticked as the longest; the user takes the other two instead.
        for title in (0, 1, 2):
            self.click_in_title_row(app, title, TITLE_CHECK)
        for title in (1, 2):
            self.choose_french(app, title)
        app.picture(app.main, "main-window-dvd-french-titles")

        first = self.convert(app, "progress-sheet-dvd")
        self.assertEqual(sorted(first), ["BILINGUAL_T2.mp4", "BILINGUAL_T3.mp4"])
        for name in first:
            self.expect_phone_video_with_french_sound(session.output / name)
        kept = {name: (session.output / name).read_bytes() for name in first}

        # The same disc as an image in a cleared list: its one ticked title, in French too.
        app.main.click(*CLEAR_ALL_BUTTON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: self.list_picture(app).rgb == empty_list.rgb, 15, "the list to be cleared")
        # From the keyboard: the path typed and Return in the panel, then Return on the sheet.
        app.load_dvd(image, DVD_IMAGE_TAB, DVD_IMAGE_BROWSE, shot_name="load-dvd-sheet-image", ok_key="Return")
        session.wait_for_log(f"-->user add iso:{image}")
        self.choose_iphone_profile(app, load=2, points=())
        # Nothing the sheet's Return left behind holds the row's buttons: its profile icon opens
        # the chooser at the first click.
        chosen = len(app.log_lines("-->profile:"))
        before = app.window_ids()
        app.main.click(LIST_ORIGIN[0] + DVD_ROW_PROFILE_ICON[0], LIST_ORIGIN[1] + DVD_ROW_PROFILE_ICON[1])
        chooser = app.new_window(before, "the chooser from the row's profile icon", min_width=600, timeout=10)
        chooser.focus()
        self.display.key("Return")  # Done, its profile kept
        app.gone(chooser, "the chooser to close after Done")
        session.wait_for_log("-->profile:", count=chosen + 1, timeout=10)
        self.choose_french(app, 0)
        app.picture(app.main, "main-window-dvd-image-french")
        second = self.convert(app, "progress-sheet-dvd-image")
        self.assertEqual(second, ["BILINGUAL_T1.mp4"])
        self.expect_phone_video_with_french_sound(session.output / second[0])
        for name, data in kept.items():
            self.assertEqual((session.output / name).read_bytes(), data, f"{name} was written again")
        self.expect_clean_exit(app, app.quit())

    def test_the_disc_as_one_image_and_a_title_as_an_mkv_backup_and_as_its_packs(self):
        session = self.session("dvd-backups")
        session.seed_defaults()
        folder, image = make_bilingual_dvd(session.sources)

        app = Vantrel(session)
        app.display.move(*POINTER_PARKING)
        empty_list = self.list_picture(app)
        app.load_dvd(image, DVD_IMAGE_TAB, DVD_IMAGE_BROWSE)
        self.choose_backup_profile(app, ISO_IMAGE_PROFILE, "DVD to ISO Image")
        session.wait_for_log("DVD has 3 titles")
        # The row stands for the whole disc: no titles to tick.
        app.picture(app.main, "main-window-dvd-iso-backup")
        self.assertEqual(self.convert(app, "progress-sheet-dvd-iso"), ["BILINGUAL.iso"])
        self.assertEqual((session.output / "BILINGUAL.iso").read_bytes(), image.read_bytes())

        app.main.click(*CLEAR_ALL_BUTTON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: self.list_picture(app).rgb == empty_list.rgb, 15, "the list to be cleared")
        app.load_dvd_folder(folder)
        self.choose_backup_profile(app, MKV_BACKUP_PROFILE, "DVD to MKV Backup", load=2)
        app.picture(app.main, "main-window-dvd-mkv-backup")
        self.assertEqual(self.convert(app, "progress-sheet-dvd-mkv"), ["BILINGUAL_T1.mkv"])
        found = streams(session.output / "BILINGUAL_T1.mkv")
        self.assertIn("matroska", found["format"]["format_name"])
        self.assertAlmostEqual(float(found["format"]["duration"]), 1.0, delta=0.25)
        self.assertEqual([(s["codec_name"], s.get("tags", {}).get("language")) for s in found["streams"]],
                         [("mpeg4", None), ("ac3", "eng"), ("mp2", "fre")])

        # The first title's packs as the disc holds them, its three titles sharing one title set.
        app.main.click(*CLEAR_ALL_BUTTON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: self.list_picture(app).rgb == empty_list.rgb, 15, "the list to be cleared")
        app.load_dvd_folder(folder)
        self.choose_backup_profile(app, FULL_TITLE_PROFILE, "Full Title Backup (MPEG)", load=3)
        self.assertEqual(self.convert(app, "progress-sheet-dvd-full-title"), ["BILINGUAL_T1.mpg"])
        dump = (session.output / "BILINGUAL_T1.mpg").read_bytes()
        self.assertTrue(dump and dump in (folder / "VIDEO_TS" / "VTS_01_1.VOB").read_bytes(),
                        "the dump is not the title's packs")
        self.assertAlmostEqual(float(streams(session.output / "BILINGUAL_T1.mpg")["format"]["duration"]),
                               1.0, delta=0.25)
        self.expect_clean_exit(app, app.quit())

    # --- steps

    def choose_backup_profile(self, app, cell, title, load=1):
        """In the chooser that follows the load-th load: the DVD Backup category at the end of the
        list, the profile's cell, then Done."""
        chosen = len(app.log_lines("-->profile:"))
        app.session.wait_for_log("Need to show profile list", count=load, timeout=60)
        chooser = app.new_window(set(), "the DVD chooser", min_width=600)
        # A later chooser opens on the category of the profile chosen last.
        picture = chooser.shot()
        for _ in range(15):
            chooser.click(*DVD_CATEGORY_LIST, button=5)
        if load == 1:
            picture = app.changed(chooser, picture, "the category list scrolled to its end").shot()
        chooser.click(*DVD_BACKUP_CATEGORY)
        if load == 1:
            app.changed(chooser, picture, "the DVD Backup profiles")
        picture = app.settled(chooser).shot()
        chooser.click(*cell)
        app.changed(chooser, picture, "the profile's selection")
        app.picture(chooser, f"dvd-chooser-{title.lower().replace(' ', '-')}")
        width = chooser.geometry()[2]
        chooser.click(width - DONE_FROM_TOP_RIGHT[0], DONE_FROM_TOP_RIGHT[1])
        app.gone(chooser, "the chooser to close after Done")
        app.session.wait_for_log("-->profile:", count=chosen + 1, timeout=10)
        self.assertIn(title, app.log_lines("-->profile:")[-1])


    def choose_iphone_profile(self, app, load=1, points=((APPLE_CATEGORY, "Apple's devices"),
                                                 (IPHONE_CATEGORY, "the iPhone profiles"),
                                                 (FIRST_PROFILE, "the profile's selection"))):
        """The chooser that follows the load-th load: the iPhone profile picked, or kept when
        `points` is empty (once chosen it is preselected), then Done."""
        chosen = len(app.log_lines("-->profile:"))
        app.session.wait_for_log("Need to show profile list", count=load, timeout=60)
        chooser = app.new_window(set(), "the DVD chooser", min_width=600)
        for point, what in points:
            picture = chooser.shot()
            chooser.click(*point)
            app.changed(chooser, picture, what)
        app.picture(chooser, "dvd-chooser-iphone")
        width = chooser.geometry()[2]
        chooser.click(width - DONE_FROM_TOP_RIGHT[0], DONE_FROM_TOP_RIGHT[1])
        app.gone(chooser, "the chooser to close after Done")
        app.session.wait_for_log("-->profile:", count=chosen + 1, timeout=10)
        self.assertIn(IPHONE_PROFILE_TITLE, app.log_lines("-->profile:")[-1])

    def click_in_title_row(self, app, title, point):
        picture = app.main.shot()
        top = LIST_ORIGIN[1] + DVD_ROW_HEIGHT + title * TITLE_ROW_HEIGHT
        app.main.click(LIST_ORIGIN[0] + point[0], top + point[1])
        app.display.move(*POINTER_PARKING)
        return app.changed(app.main, picture, f"title row {title + 1} to answer the click")

    def choose_french(self, app, title):
        """Opens the title's audio pop-up, points at its French item (the second) until it is
        highlighted and clicks it, as a person does: a menu takes no click before it has seen the
        pointer move. A menu that still dropped the click is opened again once, as a person would
        try again; a second miss fails the test."""
        top = LIST_ORIGIN[1] + DVD_ROW_HEIGHT + title * TITLE_ROW_HEIGHT
        face = (LIST_ORIGIN[0] + POPUP_FACE[0], top + POPUP_FACE[1], *POPUP_FACE[2:])
        english = app.main.shot().crop(*face)
        for attempt in range(2):
            before = app.window_ids()
            app.main.click(LIST_ORIGIN[0] + TITLE_AUDIO_POPUP[0], top + TITLE_AUDIO_POPUP[1])
            menu = app.new_window(before, f"the audio pop-up of title {title + 1}")
            picture = menu.shot()
            x, y, _, _ = menu.geometry()
            app.display.move(x + FRENCH_MENU_ITEM[0], y + FRENCH_MENU_ITEM[1])
            app.changed(menu, picture, "the French item to be highlighted")
            time.sleep(0.3)
            menu.click(*FRENCH_MENU_ITEM)
            app.gone(menu, "the audio pop-up to close")
            app.display.move(*POINTER_PARKING)
            try:
                wait_until(lambda: app.main.shot().crop(*face).rgb != english.rgb, 8,
                           f"the French sound shown in title row {title + 1}")
                return
            except Timeout:
                if attempt == 1:
                    raise
                print(f"title row {title + 1}: the pop-up dropped the click; trying again",
                      file=sys.stderr)

    def convert(self, app, shot_name):
        """Convert, a picture of the progress sheet while it runs, and the new outputs' names."""
        output = app.session.output
        before_names = {p.name for p in output.iterdir()}
        finished = len(app.log_lines("progressDidEnd"))
        before = app.window_ids()
        started = time.monotonic()
        app.click_convert()
        picture = self.progress_sheet_picture(app, before, finished)
        if picture:
            save_shot(picture, shot_name)
        else:
            print(f"{shot_name}: the batch ended before its sheet could be taken", file=sys.stderr)
        app.session.wait_for_log("progressDidEnd", count=finished + 1, timeout=180)
        app.no_alert_follows(DVD_ROW_PLAY_ICON)
        print(f"{shot_name}: converted in {time.monotonic() - started:.1f} s", file=sys.stderr)
        names = sorted(p.name for p in output.iterdir())
        # Nothing half-written beside the outputs, and no pass log or title folder left behind.
        self.assertFalse([n for n in names if n.startswith(".")], names)
        self.assertEqual([p for p in app.session.tmp.rglob("*") if not p.is_dir()], [])
        return [n for n in names if n not in before_names]

    def progress_sheet_picture(self, app, before, finished):
        """The screen while the progress sheet is up: one-second titles leave it up for a moment
        only, so the screen is taken as often as it can be and the look halfway is kept. None when
        the batch ended (its log says so) before the sheet was seen drawn, as on a busy machine."""
        looks = []

        def sheet_or_end():
            app.alive()
            window = next((w for w in app.others() if w.id not in before), None)
            return window or len(app.log_lines("progressDidEnd")) > finished

        window = wait_until(sheet_or_end, 60, "the progress sheet or the batch's end", interval=0.05)
        while window is not True and window.id in app.window_ids():
            picture = self.display.shot()
            try:
                drawn = picture.crop(*window.geometry()).distinct_colours() > 12
            except RuntimeError:  # closed meanwhile
                break
            if drawn:
                looks.append(picture)
        return looks[len(looks) // 2] if looks else None

    @staticmethod
    def list_picture(app):
        return app.main.shot().crop(*LIST_ORIGIN, *LIST_SIZE)

    def expect_phone_video_with_french_sound(self, path):
        found = streams(path)
        self.assertIn("mp4", found["format"]["format_name"], path.name)
        self.assertAlmostEqual(float(found["format"]["duration"]), 1.0, delta=0.25, msg=path.name)
        kinds = [s["codec_type"] for s in found["streams"]]
        self.assertEqual(kinds, ["video", "audio"], path.name)
        video, audio = found["streams"]
        self.assertEqual({k: video.get(k) for k in PHONE_VIDEO}, PHONE_VIDEO, path.name)
        self.assertEqual({k: audio.get(k) for k in PHONE_AUDIO}, PHONE_AUDIO, path.name)
        self.assertEqual(audio.get("tags", {}).get("language"), "fre", f"{path.name}: not the French track")
        # Made as any new file of the user's is, not for the program's owner alone.
        mask = os.umask(0)
        os.umask(mask)
        self.assertEqual(oct(path.stat().st_mode & 0o777), oct(0o666 & ~mask), path.name)


if __name__ == "__main__":
    sys.exit(run_cases(DvdConversion))
