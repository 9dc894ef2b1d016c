#!/usr/bin/env python3
"""The online-video downloader closed while a download runs, twenty times in a row, on a private X
server against a web server on 127.0.0.1. Each time the address sheet first tries an address whose
server refuses the connection, then adds a video whose download stalls part-way; the window
manager's close asks whether to stop the downloads, OK closes the downloader, and the program
answers: it flips back to the main window, whose Download button opens the downloader again.
Nothing half-downloaded reaches the output folder.
Usage: online_video_close_e2e.py"""

import os
import socket
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_support import MEDIA_CACHE, program_asan_options, run_cases, save_shot, wait_until  # noqa: E402
import online_video_e2e as online  # noqa: E402
from vantrel_e2e import E2ETest, Vantrel  # noqa: E402

ROUNDS = 20
# The job list's first row, from the downloader's top left.
FIRST_ROW = (14, online.FIRST_ROW_TOP, 560, online.ROW_HEIGHT - 4)
# The address sheet's text field, from its top left.
ADDRESS_FIELD = (200, 60)
# The question's OK, left of its Cancel, from its bottom right corner.
OK_FROM_BOTTOM_RIGHT = (139, 24)


class ClosingDuringDownloads(E2ETest):
    # The downloader's ways, without the other program's tests.
    seed = online.OnlineVideo.seed
    downloader_window = online.OnlineVideo.downloader_window
    analyse_in_sheet = online.OnlineVideo.analyse_in_sheet
    open_downloader = online.OnlineVideo.open_downloader

    def add_after_a_refused_address(self, app, downloader, refused, address, round_):
        """In one showing of the address sheet: an address whose server refuses the connection,
        whose reason shows, then the video's address, analysed and taken with OK."""
        sheet = self.analyse_in_sheet(app, downloader, refused)
        wait_until(lambda: online.shows(sheet.shot(), online.SHEET_MESSAGE, (204, 25, 25)), 60,
                   f"round {round_}: the refused address's reason")
        sheet.click(*ADDRESS_FIELD)
        self.display.key("ctrl+a")
        self.display.type(address)
        sheet.click(*online.SHEET["analyse"])
        wait_until(lambda: online.shows(sheet.shot(), online.FIRST_CHOICE, (61, 120, 217), 30), 60,
                   f"round {round_}: the analysed choice")
        sheet.click(*online.SHEET["ok"])
        app.gone(sheet, f"round {round_}: the address sheet to close")

    def close_with_ok(self, app, downloader, round_):
        before = app.window_ids()
        subprocess.run([str(online.HELPER), "close", str(downloader.id)], env={**os.environ, **self.display.env,
                       "ASAN_OPTIONS": program_asan_options()}, check=True, timeout=20)
        question = app.new_window(before, f"round {round_}: the question whether to stop the downloads")
        if round_ == 0:
            save_shot(question.shot(), "online-video-close-question")
        _, _, width, height = question.geometry()
        question.click(width - OK_FROM_BOTTOM_RIGHT[0], height - OK_FROM_BOTTOM_RIGHT[1])
        wait_until(lambda: app.alive() and app.window_ids() == {app.main.id}, 30,
                   f"round {round_}: the flip back to the main window")

    def test_closing_during_a_download_twenty_times(self):
        session = self.session("online-video-closing")
        output = session.home / "Videos" / "online"
        output.mkdir(parents=True)
        self.seed(session, output)
        clip = online.make_clip(MEDIA_CACHE / "online")
        names = [f"running-{round_}.mp4" for round_ in range(ROUNDS)]
        for name in names:
            (clip.parent / name).write_bytes(clip.read_bytes())
        server = online.MediaServer(clip.parent)
        self.addCleanup(server.close)
        partials = session.home / online.PARTIAL_DOWNLOADS
        cut = online.stall_cut(clip.read_bytes())

        def stalled():
            return {p.name for p in partials.iterdir() if p.stat().st_size == cut} if partials.is_dir() else set()

        # A port that nothing listens on.
        with socket.socket() as closed:
            closed.bind(("127.0.0.1", 0))
            refused = f"http://127.0.0.1:{closed.getsockname()[1]}/media/refused.mp4"

        app = Vantrel(session)
        for round_, name in enumerate(names):
            # Opening it again is the program's answer after the last close.
            downloader = self.open_downloader(app)
            empty_row = downloader.shot().crop(*FIRST_ROW)
            self.add_after_a_refused_address(app, downloader, refused, server.url(name), round_)
            # The window takes the video a moment after the sheet closed.
            wait_until(lambda: downloader.shot().crop(*FIRST_ROW).rgb != empty_row.rgb, 20,
                       f"round {round_}: the video's row")
            server.stalling.add(f"/media/{name}")
            before = stalled()
            downloader.click(*online.DOWNLOADER["start"])
            wait_until(lambda: stalled() - before, 60, f"round {round_}: the download's first bytes")
            if round_ == 0:
                save_shot(app.settled(downloader).shot(), "online-video-close-while-downloading")
            self.close_with_ok(app, downloader, round_)

        downloader = self.open_downloader(app)
        save_shot(downloader.shot(), "online-video-close-after-twenty")
        self.assertEqual(list(output.iterdir()), [], "a stopped download reached the output folder")


if __name__ == "__main__":
    sys.exit(run_cases(ClosingDuringDownloads))
