#!/usr/bin/env python3
"""The program as a user runs it: real windows on a private X server, mouse and keys from xdotool,
files from the command line, the Add panel, a drag from another program and a second launch,
a batch stopped and started again, conversions checked with ffprobe, the language switch with its
relaunch (the file panel in German too), bad input run as an ordinary user, and a DVD's rows in the
list, and files chosen in its place.
Usage: vantrel_e2e.py conversion|language|bad_input|dvd_rows|files_over_a_disc"""

import os
import subprocess
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_support import (  # noqa: E402
    DRAG_SOURCE,
    NOBODY,
    SLOW,
    Display,
    Session,
    Timeout,
    XdoFailure,
    dark,
    make_dvd,
    make_media,
    probe,
    process_group,
    run_cases,
    save_shot,
    wait_until,
)

# Places in the main window, from its top left or bottom right corner.
FILE_MENU = (20, 9)
# The progress sheet's Stop button, from the sheet's bottom right corner.
STOP_FROM_BOTTOM_RIGHT = (65, 30)
MENU_BAR_HEIGHT = 18
CONVERT_BUTTON_FROM_BOTTOM_RIGHT = (142, 36)
LIST_POINT = (300, 420)
# Places in the profile chooser, from its top left corner; Done from its top right.
COMMON_VIDEO_CATEGORY = (104, 385)
MP4_FORMAT = (60, 65)
DONE_FROM_TOP_RIGHT = (66, 451)
# An alert's right-most button, from the alert's bottom right corner.
ALERT_BUTTON_FROM_BOTTOM_RIGHT = (52, 24)
# The conflict question's Continue, left of its Cancel, from the alert's bottom right corner.
CONTINUE_FROM_BOTTOM_RIGHT = (145, 24)
# A corner of the screen that no window covers.
POINTER_PARKING = (1279, 899)
# Where the drag source sits: below the main window's right end.
DRAG_SOURCE_AT = (1100, 810)
# The toolbar's Add DVD button; in the Load DVD sheet, its folder tab and that tab's Browse button
# from the sheet's top left, OK from its bottom right.
ADD_DVD_BUTTON = (207, 50)
DVD_FOLDER_TAB = (175, 30)
DVD_FOLDER_BROWSE = (455, 125)
SHEET_OK_FROM_BOTTOM_RIGHT = (65, 33)
# The toolbar's Clear All button.
CLEAR_ALL_BUTTON = (691, 50)
# The DVD chooser's category list ends with the backups: scrolled down, they are its last row.
DVD_CATEGORY_LIST = (95, 250)
DVD_BACKUP_CATEGORY = (95, 413)
FULL_TITLE_PROFILE = (450, 166)
# The media list's top left in the main window; a DVD row's disclosure and remove buttons from
# the row's top left, and the heights of a DVD row and of a title row.
LIST_ORIGIN = (8, 109)
DVD_DISCLOSURE = (25, 42)
DVD_REMOVE = (588, 65)
DVD_MERGE_SWITCH = (246, 68)
DVD_ROW_HEIGHT, TITLE_ROW_HEIGHT, FILE_ROW_HEIGHT = 85, 30, 115
LIST_SIZE = (600, 490)
# A row's play icon, shown while the pointer is over its thumbnail: the first file row's and the
# first DVD row's, from the main window's top left.
ROW_PLAY_ICON = (52, 151)
DVD_ROW_PLAY_ICON = (102, 151)


class Vantrel:
    """One running copy of the program and what its user sees of it."""

    def __init__(self, session, files=(), wrapper=(), env=None, process=None):
        self.session, self.display = session, session.display
        self.process = process or session.start(files, wrapper=wrapper, env=env)
        try:
            self.main = session.main_window(self.process)
        except AssertionError:
            # Once in CI a program could not reach a server that had just taken a client: that is
            # the machine's fault, not the program's, so the launch is tried once more.
            if process or "could not connect to display" not in session.output_of(self.process) \
                    or not self.display.answers():
                raise
            print(f"the program could not reach {self.display.name}; starting it again", file=sys.stderr)
            self.process = session.start(files, wrapper=wrapper, env=env)
            self.main = session.main_window(self.process)
        self.settled(self.main)

    @property
    def pid(self):
        return self.process.pid

    def window_ids(self):
        return {w.id for w in self.session.windows(self.process)}

    def others(self):
        return [w for w in self.session.windows(self.process) if w.id != self.main.id]

    def alive(self):
        if self.process.poll() is not None:
            output = self.session.output_of(self.process)
            raise AssertionError(f"the program ended ({self.process.returncode}):\n{output}")
        return True

    def settled(self, window, timeout=30):
        """Waits until the window is drawn (more than a blank fill) and two looks agree on its
        place, size and picture, but for a blinking caret: sheets and alerts size themselves after
        they appear, and a caret blinking at the pace of the looks would never let two agree."""
        last = [None]

        def ready():
            self.alive()
            look = (window.geometry(), window.shot())
            same = last[0] is not None and look[0] == last[0][0] and not look[1].differs_beyond_a_caret(last[0][1])
            last[0] = look
            return same and look[1].distinct_colours() > 12

        wait_until(ready, timeout, f"{window!r} to be drawn", interval=0.3)
        return window

    def new_window(self, before, what, min_width=0, timeout=30):
        def appeared():
            self.alive()
            found = [w for w in self.others() if w.id not in before and w.geometry()[2] >= min_width]
            return found[-1] if found else None

        return self.settled(wait_until(appeared, timeout, what))

    def gone(self, window, what, timeout=30):
        wait_until(lambda: self.alive() and window.id not in self.window_ids(), timeout, what)

    def type_into_panel(self, open_panel, path, what):
        """Opens a file or folder panel, types the path into it and waits for Return to close it."""
        before = self.window_ids()
        open_panel()
        panel = self.new_window(before, what)
        panel.focus()
        self.display.type(str(path))
        self.display.key("Return")
        self.gone(panel, f"{what} to close")

    def changed(self, window, before, what, timeout=15):
        wait_until(lambda: self.alive() and window.shot().differs_beyond_a_caret(before), timeout, what)
        return self.settled(window)

    def picture(self, window, name):
        """Saves the window's picture with the pointer out of the way."""
        self.display.move(*POINTER_PARKING)
        save_shot(self.settled(window).shot(), name)

    def no_alert_follows(self, play_icon=ROW_PLAY_ICON):
        """After a batch: its sheet closes and no alert takes its place. An alert comes in the turn
        that ends the batch: the row's play icon under the pointer, drawn in a later one, shows that
        turn is over."""
        wait_until(lambda: self.alive() and not self.others(), 30, "the progress sheet to close")
        self.point_at_play_icon(play_icon)
        self.display.move(*POINTER_PARKING)
        assert not self.others(), f"an alert or sheet after a clean batch: {self.others()}"

    def point_at_play_icon(self, place):
        """Moves the pointer over a row's thumbnail and waits for its play icon to show there, or
        for another window, which takes the pointer from the main window."""
        x, y = place

        def look():
            return self.main.shot().crop(x - 6, y - 6, 12, 12).rgb

        self.display.move(*POINTER_PARKING)
        without = look() if self.settled(self.main) else None
        mx, my, _, _ = self.main.geometry()
        self.display.move(mx + x, my + y)
        wait_until(lambda: look() != without or self.others(), 10, "the row's play icon under the pointer")

    def log_lines(self, text):
        return [line for line in self.session.log().splitlines() if text in line]

    # --- what the user does

    def choose_mp4_profile(self, shot_name=None, offer=1):
        """The chooser that follows the first load (the offer-th of the run): Common Video, MP4,
        then Done; with a shot name, a picture of the MP4 profiles (their summaries and the
        Recommended mark) on the way."""
        chosen = len(self.log_lines("-->profile:"))
        self.session.wait_for_log("Need to show profile list", count=offer, timeout=60)
        chooser = self.new_window(set(), "the profile chooser", min_width=600)
        picture = chooser.shot()
        chooser.click(*COMMON_VIDEO_CATEGORY)
        picture = self.changed(chooser, picture, "the formats of the category").shot()
        chooser.click(*MP4_FORMAT)
        self.changed(chooser, picture, "the MP4 profiles")
        if shot_name:
            self.picture(chooser, shot_name)
        width = chooser.geometry()[2]
        chooser.click(width - DONE_FROM_TOP_RIGHT[0], DONE_FROM_TOP_RIGHT[1])
        self.gone(chooser, "the chooser to close after Done")
        self.session.wait_for_log("-->profile:", count=chosen + 1, timeout=10)

    def load_dvd_folder(self, folder):
        """Add DVD, the VIDEO_TS Folder tab, Browse, the folder typed into the panel, then OK."""
        self.load_dvd(folder, DVD_FOLDER_TAB, DVD_FOLDER_BROWSE)

    def load_dvd(self, path, tab, browse, shot_name=None, ok_key=None):
        """Add DVD, the sheet's tab, its Browse, the path typed into the panel, then OK: clicked, or
        pressed by its key (Return) on the sheet."""
        loaded = len(self.log_lines("add DVD Node to user interface."))
        before = self.window_ids()
        self.main.click(*ADD_DVD_BUTTON)
        sheet = self.new_window(before, "the Load DVD sheet")
        picture = sheet.shot()
        sheet.click(*tab)
        picture = self.changed(sheet, picture, "the sheet's tab").shot()
        self.type_into_panel(lambda: sheet.click(*browse), path, "the Load DVD sheet's panel")
        self.changed(sheet, picture, "the chosen path in the sheet")
        if shot_name:
            self.picture(sheet, shot_name)
        if ok_key:
            # No window manager runs here: the sheet itself must have taken the keyboard back.
            self.display.key(ok_key)
        else:
            _, _, w, h = sheet.geometry()
            sheet.click(w - SHEET_OK_FROM_BOTTOM_RIGHT[0], h - SHEET_OK_FROM_BOTTOM_RIGHT[1])
        self.session.wait_for_log("add DVD Node to user interface.", count=loaded + 1, timeout=90)

    def add_through_panel(self, folder, names):
        """File > Add Video Files... by its shortcut; the paths are typed into the file panel."""
        before = self.window_ids()
        self.main.focus()
        self.display.key("ctrl+o")
        self.choose_in_panel(before, folder, names)

    def choose_in_panel(self, before, folder, names):
        """The names typed into the Add Video Files panel, the first window not in before."""
        panel = self.new_window(before, "the Add Video Files panel")
        panel.focus()
        self.display.type(f"{folder}/")
        picture = panel.shot()
        self.display.key("Return")
        # The panel lists the folder before it takes names from it.
        self.changed(panel, picture, "the panel to show the folder")
        self.display.type(" ".join(f'"{name}"' for name in names))
        self.display.key("Return")
        self.gone(panel, "the file panel to close")

    def drop(self, path):
        """Drags the file from another program onto the list, holding the button all the way."""
        source = subprocess.Popen([str(DRAG_SOURCE), str(path), *map(str, DRAG_SOURCE_AT)],
                                  env=self.session.env, stdout=subprocess.PIPE, text=True)
        try:
            assert source.stdout.readline().strip() == "ready", "the drag source did not start"
            windows = wait_until(lambda: self.display.windows(pid=source.pid), 20, "the drag source window")
            x, y, w, h = windows[0].geometry()
            mx, my, _, _ = self.main.geometry()
            self.display.drag((x + w // 2, y + h // 2), (mx + LIST_POINT[0], my + LIST_POINT[1]))
            line = source.stdout.readline().strip()
            assert line == "drag finished: accepted", f"the list did not take the drop: {line!r}"
            # The list asks the source for the file names after the drop: the source lives until then.
            self.session.wait_for_log(f"start video load file {path}")
        finally:
            source.terminate()
            source.wait(10)

    def click_convert(self):
        x, y, w, h = self.main.geometry()
        self.main.click(w - CONVERT_BUTTON_FROM_BOTTOM_RIGHT[0], h - CONVERT_BUTTON_FROM_BOTTOM_RIGHT[1])

    def open_menu_bar(self):
        """Opens the first menu of the bar; the others are reached with the arrow keys."""
        before = self.window_ids()
        self.main.focus()
        self.main.click(*FILE_MENU)
        return self.new_window(before, "the File menu")

    def alert(self, before, what):
        """A new window that stays: sheets such as the loader's come and go before an alert."""
        while True:
            window = self.new_window(before, what)
            time.sleep(0.7)
            if window.id in self.window_ids():
                return self.settled(window)

    def dismiss(self, window):
        """Clicks the alert's one button, at its bottom right."""
        _, _, w, h = window.geometry()
        window.click(w - ALERT_BUTTON_FROM_BOTTOM_RIGHT[0], h - ALERT_BUTTON_FROM_BOTTOM_RIGHT[1])
        self.gone(window, "the alert to close")

    def quit(self, timeout=60):
        """File > Quit by its shortcut; the exit status is returned."""
        self.main.focus()
        self.display.key("ctrl+q")
        try:
            self.process.wait(timeout * SLOW)
        except subprocess.TimeoutExpired:
            raise Timeout("the program did not end after Quit")
        return self.process.returncode


class E2ETest(unittest.TestCase):
    def setUp(self):
        make_media()
        self.display = Display()
        self.addCleanup(self.display.close)

    def session(self, name, user=None, locale=None):
        session = Session(self.display, name, user, locale)
        self.addCleanup(lambda: session.close(keep=self.failed()))
        self.addCleanup(lambda: self.failed() and self.keep_evidence(session))
        return session

    def failed(self):
        outcome = getattr(self, "_outcome", None)
        result = getattr(outcome, "result", None)
        return bool(result and (result.failures or result.errors))

    def keep_evidence(self, session):
        save_shot(self.display.shot(), f"failed-{self.id().split('.')[-1]}")
        print(f"\nkept the home of the failed run: {session.root}", file=sys.stderr)
        print(f"its log ends:\n{session.log()[-3000:]}", file=sys.stderr)

    def expect_playable_mp4(self, path):
        found = probe(path)
        self.assertTrue(found["container"] and "mp4" in found["container"], f"{path.name}: {found}")
        self.assertEqual(len(found["video_frames"]), 1, f"{path.name}: {found}")
        self.assertGreater(found["video_frames"][0], 0, f"{path.name}: {found}")
        self.assertEqual(found["problems"], "", f"{path.name} does not decode cleanly")

    def expect_clean_exit(self, app, status):
        self.assertEqual(status, 0, f"the program ended with {status}:\n{app.session.output_of(app.process)}")


class Conversion(E2ETest):
    def test_files_from_every_way_in_are_converted(self):
        session = self.session("conversion")
        session.seed_defaults()
        on_command_line = session.add_source("app-clip.mp4", "command line.mp4")
        from_panel = [session.add_source("app-clip.mp4", "panel one.mp4"),
                      session.add_source("app-clip.mkv", "panel-two.mkv")]
        dropped = session.add_source("app-clip.mp4", "dropped ü.mp4")
        handed_over = session.add_source("app-clip.mkv", "handed over.mkv")

        # The converter reads its input at the pace it plays, so that there is a moment to stop it.
        paced = session.root / "paced-ffmpeg"
        # While the flag file is there, the engine reads at a tenth of the clip's pace, so that the
        # first file of the stopped batch cannot end before its Stop is taken, however slow the
        # machine is.
        slow_flag = session.root / "paced-ffmpeg.slow"
        paced.write_text('#!/bin/sh\nif [ -e "$0.slow" ]; then exec ffmpeg -readrate 0.1 "$@"; fi\n'
                         'exec ffmpeg -re "$@"\n')
        paced.chmod(0o755)
        app = Vantrel(session, [on_command_line], env={"VANTREL_FFMPEG": str(paced)})
        session.wait_for_log(f"create video node ok {on_command_line}")
        app.choose_mp4_profile(shot_name="profile-chooser-en")

        app.add_through_panel(session.sources, [p.name for p in from_panel])
        for path in from_panel:
            session.wait_for_log(f"create video node ok {path}")

        app.drop(dropped)
        session.wait_for_log(f"create video node ok {dropped}")

        started = time.monotonic()
        status, output = session.run_once([handed_over])
        self.assertEqual(status, 0, f"the second launch failed:\n{output}")
        self.assertLess(time.monotonic() - started, 20 * SLOW, "the second launch did not hand over at once")
        session.wait_for_log(f"create video node ok {handed_over}")
        # The loading sheet closes just after the node is made; on a slow machine it may still be up.
        wait_until(lambda: app.alive() and not app.others(), 15, "the loading sheet to close, and no other window")
        self.assertEqual(len(app.log_lines("create video node ok")), 5)
        app.picture(app.main, "main-window-en")

        # A first batch, stopped with the sheet's Stop button once its first file converts: the
        # mouse is on the button, which shows its highlight, when the sheet closes under it.
        before = app.window_ids()
        outputs_begun = session.log().count("Output #0")
        slow_flag.touch()
        app.click_convert()
        progress = app.new_window(before, "the progress sheet")
        save_shot(self.display.shot(), "progress-sheet-en")
        session.wait_for_log("Output #0", count=outputs_begun + 1, timeout=60)
        # Stop is enabled once the engine's start has reached the sheet: it is clicked until the
        # sheet closes, and never once the sheet has gone.
        _, _, w, h = progress.geometry()
        deadline = time.monotonic() + 60
        while progress.id in app.window_ids():
            progress.click(w - STOP_FROM_BOTTOM_RIGHT[0], h - STOP_FROM_BOTTOM_RIGHT[1])
            try:
                app.gone(progress, "the stopped batch's sheet to close", timeout=2)
            except Timeout:
                if time.monotonic() > deadline:
                    raise
        session.wait_for_log("was stopped.")
        slow_flag.unlink()
        self.assertEqual(list(session.output.iterdir()), [], "a stopped batch leaves no output")
        app.no_alert_follows()

        # The batch again: its sheet opens fresh, the Stop button in its own face, not the
        # highlight the mouse left on it.
        before = app.window_ids()
        app.click_convert()
        progress = app.new_window(before, "the progress sheet, a second time")
        sheet = progress.shot()
        save_shot(sheet, "progress-sheet-after-a-stop")
        stop = sheet.crop(sheet.width - STOP_FROM_BOTTOM_RIGHT[0] - 40, sheet.height - STOP_FROM_BOTTOM_RIGHT[1] - 12,
                          80, 24)
        highlight = [p for p in (stop.pixel(x, y) for y in range(stop.height) for x in range(stop.width))
                     if p[0] > 180 and p[1] < 120 and p[2] < 120]
        self.assertLess(len(highlight), 20, "the Stop button still shows the highlight of the last batch")
        app.gone(progress, "the conversion to end", timeout=180)
        session.wait_for_log("Video Encode Did Finished", count=6)

        app.no_alert_follows()
        outputs = sorted(p.name for p in session.output.iterdir())
        expected = sorted(Path(p).stem + ".mp4" for p in [on_command_line, *from_panel, dropped, handed_over])
        self.assertEqual(outputs, expected)
        for name in outputs:
            self.expect_playable_mp4(session.output / name)

        self.quit_from_the_progress_sheet(app, session)

    def quit_from_the_progress_sheet(self, app, session):
        """A batch that is still converting a long source: Ctrl+Q while its sheet is up asks, and
        Quit ends the program with no engine and no unfinished output left, the settings written."""
        long = session.add_source("app-two-minutes.mkv", "long.mkv")
        status, output = session.run_once([long])
        self.assertEqual(status, 0, output)
        session.wait_for_log(f"create video node ok {long}")
        wait_until(lambda: app.alive() and not app.others(), 15, "the loading sheet to close")
        converted = list(session.output.iterdir())
        settings_before = session.defaults_path.stat().st_mtime_ns

        before = app.window_ids()
        app.click_convert()
        progress = app.new_window(before, "the progress sheet")
        engines = wait_until(lambda: {pid: line for pid, line in process_group(app.pid).items()
                                      if str(long) in line}, 120, "the engine converting the long source")
        # The menus stay open to the user; what would change the list shows disabled.
        menu = app.open_menu_bar()
        save_shot(menu.shot(), "file-menu-while-converting-en")
        self.display.key("Escape")
        app.gone(menu, "the File menu to close")
        # Ctrl+Q on the window behind the sheet, as after a click on it.
        before = app.window_ids()
        app.main.focus()
        self.display.key("ctrl+q")
        question = app.alert(before, "the question whether to quit while converting")
        save_shot(self.display.shot(), "quit-while-converting-en")
        self.assertIn(progress.id, app.window_ids(), "the batch ended before the question was answered")
        question.focus()
        self.display.key("Return")  # Quit, the default button
        try:
            app.process.wait(60 * SLOW)
        except subprocess.TimeoutExpired:
            raise Timeout("the program did not end after Quit from the progress sheet")
        self.expect_clean_exit(app, app.process.returncode)

        self.assertEqual(process_group(app.pid), {}, f"left running: {engines}")
        # The list still holds the first batch's sources, which convert again before the long one.
        again = sorted(set(session.output.iterdir()) - set(converted))
        self.assertFalse([p for p in again if p.stem.startswith("long")], f"an unfinished output was left: {again}")
        for path in again:
            self.expect_playable_mp4(path)
        self.assertGreater(session.defaults_path.stat().st_mtime_ns, settings_before, "the settings were not written")
        self.assertIs(session.read_defaults().get("keyKeloConvertDidSafeTerminate_0.0"), False)


class Language(E2ETest):
    def test_german_after_the_restart_and_japanese_from_the_desktop(self):
        session = self.session("language")
        session.seed_defaults()
        app = Vantrel(session)
        english_bar = app.main.shot().crop(0, 0, 300, MENU_BAR_HEIGHT)

        before = app.window_ids()
        app.open_menu_bar()
        # File, Edit, Help; Help's last item is Language; its list is Default, English, 日本語, Deutsch.
        self.display.key("Right", "Right", "Up", "Right")
        self.display.key("Down", "Down", "Down", "Return")
        alert = app.alert(before, "the restart question")
        save_shot(alert.shot(), "restart-question-en")
        alert.focus()
        self.display.key("Return")  # OK, the default button, restarts
        self.expect_clean_exit(app, app.process.wait(60 * SLOW))
        self.assertEqual(session.read_defaults().get("kAppCustomizeLanguage"), "de")

        pid = wait_until(lambda: self.new_main_window(app.pid), 90, "the relaunched program's window")
        german = Vantrel(session, process=session.adopt(pid))
        # The language list is written by the new copy as it starts in the saved language.
        self.assertEqual(session.read_defaults().get("AppleLanguages"), ["de"])
        german_bar = german.main.shot().crop(0, 0, 300, MENU_BAR_HEIGHT)
        self.assertNotEqual(german_bar.rgb, english_bar.rgb, "the menu bar still shows the English titles")
        self.assertGreater(self.first_title_width(german_bar), self.first_title_width(english_bar),
                           "Datei is wider than File")
        german.picture(german.main, "main-window-de")

        # The file panel speaks German, is named for what it does and opens in the Videos folder:
        # a folder typed relative to it is found there.
        holiday = session.add_source("app-clip.mp4", "Urlaub.mp4")
        before = german.window_ids()
        german.main.focus()
        self.display.key("ctrl+o")
        panel = german.new_window(before, "the Add Video Files panel")
        self.assertEqual(panel.name, "Videodateien hinzufügen")
        german.picture(panel, "file-dialog-de")
        panel.focus()
        self.display.type("sources/")
        picture = panel.shot()
        self.display.key("Return")
        german.changed(panel, picture, "the panel to show the sources folder")
        self.display.type(f'"{holiday.name}"')
        self.display.key("Return")
        german.gone(panel, "the file panel to close")
        session.wait_for_log(f"create video node ok {holiday}")
        german.choose_mp4_profile()
        german.quit()  # the relauncher's child: its exit status is not ours to read

        # The desktop's language decides once the saved choice is the default again.
        session.seed_defaults(language="Default")
        clip = session.add_source("app-clip.mp4", "ビデオ.mp4")
        japanese = Vantrel(session, [clip], env={"LANG": "ja_JP.UTF-8"})
        japanese.choose_mp4_profile(shot_name="profile-chooser-ja")
        self.assertEqual(session.read_defaults().get("AppleLanguages"), None)
        japanese.picture(japanese.main, "main-window-ja")
        self.expect_clean_exit(japanese, japanese.quit())

    def new_main_window(self, old_pid):
        """The process of a main window that another process than old_pid shows. The old copy's
        windows and the new one's passing ones may go between the search and a look at them."""
        for window in self.display.windows():
            pid = window.pid
            try:
                if pid and pid != old_pid and window.geometry()[2] >= 800:
                    return pid
            except XdoFailure as failure:
                if "BadWindow" not in failure.stderr:
                    raise
        return None

    @staticmethod
    def first_title_width(bar):
        runs = bar.column_runs(MENU_BAR_HEIGHT // 2, dark)
        # Letters of one title are a few pixels apart; titles are further apart.
        start, end = runs[0]
        for run_start, run_end in runs[1:]:
            if run_start - end > 6:
                break
            end = run_end
        return end - start


class DvdRows(E2ETest):
    def test_a_dvd_shows_its_titles_folds_and_is_removed(self):
        session = self.session("dvd-rows")
        session.seed_defaults()
        dvd = make_dvd(session.sources)
        app = Vantrel(session)
        app.display.move(*POINTER_PARKING)
        empty = self.list_picture(app)

        app.load_dvd_folder(dvd)
        self.choose_full_title_profile(app)
        session.wait_for_log("DVD has 3 titles")
        unfolded = self.list_picture(app)
        self.assertEqual(self.rows_shown(unfolded), 3, "the DVD row's three titles are not shown")
        app.picture(app.main, "main-window-dvd-titles")
        # Under a profile that writes a file of each title the merge switch is greyed; it says why
        # while the pointer rests on it, as a toolbar button says what it does.
        self.expect_tool_tip(app, DVD_MERGE_SWITCH, "dvd-row-greyed-merge-switch-tip")

        for titles in (0, 3):
            before = self.list_picture(app)
            self.click_in_list(app, DVD_DISCLOSURE)
            app.display.move(*POINTER_PARKING)
            wait_until(lambda: self.rows_shown(self.list_picture(app)) == titles, 15,
                       f"{titles} title rows after the disclosure click")
            self.assertNotEqual(before.rgb, self.list_picture(app).rgb)
        self.assertTrue(self.has_ink(self.list_picture(app), 0, DVD_ROW_HEIGHT), "the DVD row is gone")

        # The remove button shows only while the pointer is over the row.
        mx, my, _, _ = app.main.geometry()
        app.display.move(mx + LIST_ORIGIN[0] + DVD_REMOVE[0] - 200, my + LIST_ORIGIN[1] + DVD_ROW_HEIGHT // 2)
        self.click_in_list(app, DVD_REMOVE)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: self.list_picture(app).rgb == empty.rgb, 15, "the empty-list picture")
        self.expect_clean_exit(app, app.quit())

    def expect_tool_tip(self, app, point, shot_name):
        """A tool tip opens by the pointer resting on the point of the list, wide enough for a
        sentence, and goes when the pointer leaves."""
        mx, my, _, _ = app.main.geometry()
        x, y = mx + LIST_ORIGIN[0] + point[0], my + LIST_ORIGIN[1] + point[1]
        before = app.window_ids()
        app.display.move(x, y)
        tip = app.new_window(before, "a tool tip under the resting pointer")
        tx, ty, width, _ = tip.geometry()
        self.assertLess(abs(tx - x), 40, f"the tip at {tx},{ty} is not by the pointer at {x},{y}")
        self.assertLess(abs(ty - y), 60, f"the tip at {tx},{ty} is not by the pointer at {x},{y}")
        self.assertGreater(width, 300, "the tip is too narrow to say why")
        save_shot(app.display.shot(), shot_name)
        app.display.move(*POINTER_PARKING)
        app.gone(tip, "the tool tip to go with the pointer")

    def choose_full_title_profile(self, app):
        chosen = len(app.log_lines("-->profile:"))
        app.session.wait_for_log("Need to show profile list", timeout=60)
        chooser = app.new_window(set(), "the profile chooser", min_width=600)
        picture = chooser.shot()
        for _ in range(15):
            chooser.click(*DVD_CATEGORY_LIST, button=5)
        picture = app.changed(chooser, picture, "the category list scrolled to its end").shot()
        chooser.click(*DVD_BACKUP_CATEGORY)
        picture = app.changed(chooser, picture, "the DVD Backup profiles").shot()
        chooser.click(*FULL_TITLE_PROFILE)
        app.changed(chooser, picture, "the profile's selection")
        width = chooser.geometry()[2]
        chooser.click(width - DONE_FROM_TOP_RIGHT[0], DONE_FROM_TOP_RIGHT[1])
        app.gone(chooser, "the chooser to close after Done")
        app.session.wait_for_log("-->profile:", count=chosen + 1, timeout=10)

    @staticmethod
    def list_picture(app):
        return app.settled(app.main).shot().crop(*LIST_ORIGIN, *LIST_SIZE)

    @staticmethod
    def click_in_list(app, point):
        app.main.click(LIST_ORIGIN[0] + point[0], LIST_ORIGIN[1] + point[1])

    @staticmethod
    def has_ink(picture, top, height):
        """Whether the band of the list holds anything but its white background."""
        band = picture.crop(0, top, picture.width, height)
        return any(band.rgb[i : i + 3] != b"\xff\xff\xff" for i in range(0, len(band.rgb), 3))

    def rows_shown(self, picture):
        """How many title-row bands below the DVD row hold something."""
        rows = 0
        while self.has_ink(picture, DVD_ROW_HEIGHT + rows * TITLE_ROW_HEIGHT, TITLE_ROW_HEIGHT):
            rows += 1
        return rows


class FilesOverADisc(E2ETest):
    """Files chosen in the place of a listed DVD, after the conflict question."""

    def test_files_chosen_after_the_conflict_question_all_get_their_rows(self):
        session = self.session("dvd-then-files")
        session.seed_defaults()
        dvd = make_dvd(session.sources)
        files = [session.add_source("app-clip.mp4", f"{name}.mp4") for name in ("one", "two", "three")]
        app = Vantrel(session)
        app.display.move(*POINTER_PARKING)
        empty = DvdRows.list_picture(app)
        app.load_dvd_folder(dvd)
        DvdRows.choose_full_title_profile(self, app)
        session.wait_for_log("DVD has 3 titles")

        # Add Video Files: the question, Continue, then three files at once in the panel.
        before = app.window_ids()
        app.main.focus()
        app.display.key("ctrl+o")
        question = app.alert(before, "the conflict question")
        _, _, w, h = question.geometry()
        question.click(w - CONTINUE_FROM_BOTTOM_RIGHT[0], h - CONTINUE_FROM_BOTTOM_RIGHT[1])
        app.gone(question, "the question to close")
        app.choose_in_panel(before, session.sources, [f.name for f in files])
        # Offered again: the list was emptied for the files. It shows its categories from the top,
        # not scrolled as the disc's choice left it, so MP4 is where a person finds it.
        app.choose_mp4_profile(offer=2)
        self.assertIn("MP4 Video", app.log_lines("-->profile:")[-1])
        listed = wait_until(lambda: (picture := DvdRows.list_picture(app)) and self.file_rows_shown(picture) == 3
                            and picture, 15, "a row for each of the three files")
        save_shot(listed, "main-window-files-after-the-conflict")

        app.main.click(*CLEAR_ALL_BUTTON)
        app.display.move(*POINTER_PARKING)
        # A row kept from a node that left the list would stay drawn over the empty list's picture.
        wait_until(lambda: DvdRows.list_picture(app).rgb == empty.rgb, 15,
                   "the empty-list picture after Clear All")
        self.expect_clean_exit(app, app.quit())

    @staticmethod
    def file_rows_shown(picture):
        """How many file-row bands from the list's top hold something."""
        rows = 0
        while rows * FILE_ROW_HEIGHT < picture.height and DvdRows.has_ink(picture, rows * FILE_ROW_HEIGHT,
                                                                          FILE_ROW_HEIGHT):
            rows += 1
        return rows


class BadInput(E2ETest):
    """Run as an ordinary user, whom file modes stop: nobody when the tests run as root, whom they
    do not stop, else the user running them."""

    def user_session(self, name):
        session = self.session(name, user=NOBODY if os.geteuid() == 0 else None)
        session.seed_defaults()
        return session

    def expect_alert(self, app, before, what, log_text, shot_name):
        """The log line comes first, then the alert, which is dismissed."""
        app.session.wait_for_log(log_text, timeout=60)
        alert = app.alert(before, what)
        save_shot(alert.shot(), shot_name)
        app.dismiss(alert)

    def test_unreadable_sources_and_unusable_output_folders_are_told_and_lose_nothing(self):
        session = self.user_session("bad-input")
        good = session.add_source("app-clip.mp4", "good.mp4")
        text = session.sources / "notes.mp4"
        text.write_text("a shopping list, not a video\n")
        locked = session.add_source("app-clip.mp4", "locked.mp4")
        session.give_to_user()
        locked.chmod(0)

        app = Vantrel(session, [good])
        app.choose_mp4_profile()

        before = app.window_ids()
        status, output = session.run_once([text, locked])
        self.assertEqual(status, 0, output)
        # Each with the reason the alert gives it: a file that cannot be read is not taken for one
        # that is no video.
        self.expect_alert(app, before, "the alert naming the files not added",
                          f"passed over {locked}: cannot be read (permission denied)", "bad-sources-alert")
        self.assertTrue(app.log_lines(f"passed over {text}: is not a media file the program can read"),
                        f"the text file is not reported as such: {app.log_lines('passed over')}")
        added = app.log_lines("create video node ok")
        self.assertEqual(len(added), 1, added)
        self.assertIn(str(good), added[0])

        session.output.chmod(0o555)
        before = app.window_ids()
        app.click_convert()
        self.expect_alert(app, before, "the alert on the read-only output folder", "cannot be written",
                          "read-only-output-alert")
        self.assertEqual(list(session.output.iterdir()), [])

        session.output.rmdir()
        before = app.window_ids()
        app.click_convert()
        self.expect_alert(app, before, "the alert on the removed output folder", "Invalid Output Directory",
                          "missing-output-alert")
        self.assertFalse(session.output.exists(), "the output folder came back by itself")

        # The list is as it was: once the folder is back, the one good source converts.
        session.output.mkdir()
        if session.user is not None:
            os.chown(session.output, session.user, session.user)
        before = app.window_ids()
        app.click_convert()
        progress = app.new_window(before, "the progress sheet")
        app.gone(progress, "the conversion to end", timeout=120)
        app.no_alert_follows()
        self.assertEqual([p.name for p in session.output.iterdir()], ["good.mp4"])
        self.expect_playable_mp4(session.output / "good.mp4")
        self.expect_clean_exit(app, app.quit())

    def test_a_full_disk_fails_the_item_and_leaves_no_partial_output(self):
        session = self.user_session("full-disk")
        good = session.add_source("app-clip.mp4", "good.mp4")
        wrapper, as_user = self.tiny_disk_wrapper(session.output)
        if as_user:
            session.give_to_user()
        else:
            session.user = None

        app = Vantrel(session, [good], wrapper=wrapper)
        app.choose_mp4_profile()
        seen = Path(f"/proc/{app.pid}/root") / str(session.output).lstrip("/")
        self.assertEqual(sorted(p.name for p in seen.iterdir()), ["filler"], "the small disk is not in place")

        before = app.window_ids()
        app.click_convert()
        self.expect_alert(app, before, "the alert on the failed item", "was removed", "full-disk-alert")
        self.assertEqual(sorted(p.name for p in seen.iterdir()), ["filler"], "a partial output was left")
        self.assertEqual(app.others(), [])

        # The item stayed in the list: with room made, it converts.
        (seen / "filler").unlink()
        before = app.window_ids()
        app.click_convert()
        session.wait_for_log("progressDidEnd", count=2, timeout=120)
        app.no_alert_follows()
        self.assertEqual(sorted(p.name for p in seen.iterdir()), ["good.mp4"])
        self.expect_playable_mp4(seen / "good.mp4")
        self.expect_clean_exit(app, app.quit())

    def tiny_disk_wrapper(self, folder):
        """A 1 MB disk over the folder, nearly full, in a mount namespace of the program's own: as
        root when the machine lets us, else as the root of a user namespace (which the ordinary
        user cannot be inside it)."""
        script = ('mount -t tmpfs -o size=1m,mode=0777 tmpfs "$0" && head -c 1000k /dev/zero > "$0/filler"'
                  ' && exec "$@"')
        for namespace, as_user in ((["unshare", "-m"], True), (["unshare", "-r", "-m"], False)):
            trial = subprocess.run([*namespace, "--", "sh", "-c", script, str(folder), "true"],
                                   capture_output=True, text=True)
            if trial.returncode == 0:
                return [*namespace, "--", "sh", "-c", script, str(folder)], as_user
        self.skipTest(f"no way to mount a small disk here: {trial.stderr.strip()}")


if __name__ == "__main__":
    cases = {"conversion": Conversion, "language": Language, "bad_input": BadInput, "dvd_rows": DvdRows,
             "files_over_a_disc": FilesOverADisc}
    sys.exit(run_cases(cases[sys.argv[1]]))
