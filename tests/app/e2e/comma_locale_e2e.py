#!/usr/bin/env python3
"""The three previews on a desktop that writes numbers with a decimal comma, German or French, the
interface in its language: in one run of the program the main window's preview plays a file, the
video editor's two previews show it and play, and the downloader's preview plays a video from a
server on 127.0.0.1. Each plays: its picture changes and its position goes on. Screenshots of
each are kept, named for the locale.
Usage: comma_locale_e2e.py de_DE.UTF-8|fr_FR.UTF-8"""

import os
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_support import MEDIA_CACHE, Timeout, program_asan_options, run_cases, save_shot, wait_until  # noqa: E402
from online_video_e2e import DOWNLOADER, HELPER, PREVIEW, Downloader, MediaServer, make_clip, shows  # noqa: E402
from preview_e2e import PLAY_BUTTON, TIME_LEFT_LABEL, MainWindowPreview, players_of  # noqa: E402
from vantrel_e2e import POINTER_PARKING, E2ETest, Vantrel  # noqa: E402
from video_editor_e2e import EFFECT_VIEW, FIRST_ROW_BLANK, EditorSheet  # noqa: E402

LOCALE = sys.argv[1] if len(sys.argv) > 1 else "de_DE.UTF-8"
LANGUAGE = LOCALE[:2]
DOWNLOADER_TITLES = {"de": "Online-Video-Downloader", "fr": "Téléchargeur de vidéos en ligne"}
# The editor sheet's source preview, left of its effect preview, and the time played under them,
# from the sheet's top left.
ORIGINAL_VIEW = (20, *EFFECT_VIEW[1:])
EDITOR_PLAYED_TIME = (20, 378, 80, 16)
# The downloader preview's played time, below its picture, from the downloader's top left.
DOWNLOADER_PLAYED_TIME = (604, 256, 70, 16)


# What the program logs when a preview cannot play: an alert, the editor's message, a player's end.
FAILURE_SIGNS = ("Alert: ", "-->video editor: ", "player ended with")


class CommaLocalePreviews(MainWindowPreview, EditorSheet, Downloader, E2ETest):
    def unhindered(self, app):
        """Raises what the program said if a preview could not play; true otherwise."""
        app.alive()
        said = [line for line in app.session.log().splitlines() if any(sign in line for sign in FAILURE_SIGNS)]
        if said:
            raise AssertionError(f"a preview did not play: {said[0].split(']: ', 1)[-1]}")
        return True

    def appears(self, app, appeared, what):
        wait_until(lambda: self.unhindered(app) and appeared(), 30, what)

    def plays(self, app, look, what):
        """Waits for the picture that look() gives to change, as a playing preview's does."""
        first = look()
        wait_until(lambda: self.unhindered(app) and look().rgb != first.rgb, 15, f"{what} to play")

    def position_goes_on(self, app, window, label, what):
        """Waits for the label that shows the position to change, as it does once a second."""
        first = window.shot().crop(*label)
        wait_until(lambda: self.unhindered(app) and window.shot().crop(*label).rgb != first.rgb, 15,
                   f"the position of {what} to go on")

    def play_first_row(self, app, downloader):
        """Chooses the downloader's first row and presses Play until its player starts: on a busy
        machine the row may come into the list only after the first click."""
        for attempt in range(3):
            downloader.click(*DOWNLOADER["first_row"])
            downloader.click(*DOWNLOADER["play"])
            app.display.move(*POINTER_PARKING)
            try:
                wait_until(lambda: self.unhindered(app) and players_of(app.pid), 10, "the downloader's player")
                return
            except Timeout:
                if attempt == 2:
                    raise

    def test_the_three_previews_play(self):
        session = self.session(f"comma-previews-{LANGUAGE}", locale=LOCALE)
        online = session.home / "Videos" / "online"
        online.mkdir(parents=True)
        self.seed(session, online)
        served = make_clip(MEDIA_CACHE / "online")
        server = MediaServer(served.parent)
        self.addCleanup(server.close)
        clip = session.add_source("app-two-minutes.mkv", "zwei.mkv")
        app = Vantrel(session, [str(clip)])
        app.choose_mp4_profile()

        # The main window's preview, from its Play button.
        # The row's buttons have longer names in German and French: clicked clear of them.
        self.start_playing(app, FIRST_ROW_BLANK, lambda: self.unhindered(app))
        self.plays(app, lambda: self.preview(app), "the main window's preview")
        self.position_goes_on(app, app.main, TIME_LEFT_LABEL, "the main window's preview")
        save_shot(app.main.shot(), f"comma-{LANGUAGE}-main-window-preview")
        app.main.click(*PLAY_BUTTON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: not players_of(app.pid), 15, "the main window's player to end after Stop")

        # The video editor's two previews, from a double click on the row.
        app.main.click(*FIRST_ROW_BLANK)
        try:
            sheet = self.open_sheet(app, lambda: app.display.xdo("click", "--repeat", 2, "--delay", 80, 1),
                                    "the editor sheet after a double click")
        except Timeout:
            self.unhindered(app)  # what the sheet said, if it did
            raise
        app.display.move(*POINTER_PARKING)
        for name, view in (("source", ORIGINAL_VIEW), ("effect", EFFECT_VIEW)):
            self.appears(app, lambda: self.shows_colour(sheet.shot().crop(*view)), f"the editor's {name} picture")
            self.plays(app, lambda: sheet.shot().crop(*view), f"the editor's {name} preview")
        self.position_goes_on(app, sheet, EDITOR_PLAYED_TIME, "the editor's previews")
        save_shot(sheet.shot(), f"comma-{LANGUAGE}-video-editor")
        self.done(app, sheet)

        # The downloader's preview, of a video analysed from the server and not downloaded.
        downloader = self.open_downloader(app, DOWNLOADER_TITLES[LANGUAGE])
        self.add_video(app, downloader, server.url(served.name), shot=f"comma-{LANGUAGE}-address-sheet")
        self.play_first_row(app, downloader)
        self.appears(app, lambda: shows(downloader.shot(), PREVIEW, (255, 255, 0), 50),
                     "the downloader's first picture")
        self.plays(app, lambda: downloader.shot().crop(*PREVIEW), "the downloader's preview")
        self.position_goes_on(app, downloader, DOWNLOADER_PLAYED_TIME, "the downloader's preview")
        save_shot(downloader.shot(), f"comma-{LANGUAGE}-downloader-preview")
        subprocess.run([str(HELPER), "close", str(downloader.id)], env={**os.environ, **self.display.env,
                       "ASAN_OPTIONS": program_asan_options()}, check=True, timeout=20)
        wait_until(lambda: app.window_ids() == {app.main.id}, 30, "the flip back to the main window")
        self.unhindered(app)
        self.expect_clean_exit(app, app.quit())


if __name__ == "__main__":
    sys.exit(run_cases(CommaLocalePreviews))
