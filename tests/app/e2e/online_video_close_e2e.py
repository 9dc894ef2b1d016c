#!/usr/bin/env python3
"""The online-video downloader closed while a download runs, round after round, on a private X
server against a web server on 127.0.0.1. The rounds take turns with an HLS stream (picture parts
and separate sound), a DASH stream (the same) and a direct file, and each stops its download at
another place: in the first part, in a middle one, or in the sound's last part, closed as soon as
the server has sent the stopped answer's first bytes or once they are on disk. Each time the
address sheet first tries an address whose server refuses the connection, then analyses the video
and takes it; the window manager's close asks whether to stop the downloads, OK closes the
downloader, and the program answers: it flips back to the main window, whose Download button
opens the downloader again. Nothing half-downloaded reaches the output folder, and the toolkit
never goes on with a question that the downloader's answer to it has deleted.
Usage: online_video_close_e2e.py [ROUNDS]"""

import os
import shutil
import socket
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_support import MEDIA_CACHE, program_asan_options, run_cases, save_shot, wait_until  # noqa: E402
import online_video_e2e as online  # noqa: E402
from vantrel_e2e import E2ETest, Vantrel  # noqa: E402

# Eight of each kind of video; a longer run takes the number from the command line.
ROUNDS = int(sys.argv.pop(1)) if len(sys.argv) > 1 else 24
STREAM_MAKER = Path(__file__).resolve().parents[2] / "fixtures" / "make-online-video-media.sh"
# The job list's first row, from the downloader's top left.
FIRST_ROW = (14, online.FIRST_ROW_TOP, 560, online.ROW_HEIGHT - 4)
# The address sheet's text field, from its top left.
ADDRESS_FIELD = (200, 60)
# The choice list's first three rows: the default choice shows highlighted in one of them.
CHOICES = (210, 167, 390, 54)
# The question's OK, left of its Cancel, from its bottom right corner.
OK_FROM_BOTTOM_RIGHT = (139, 24)
# Memory is filled when it is freed, by the sanitizer or by the C library: the toolkit's own code,
# which the sanitizer does not watch, then fails at once when it uses a deleted object, instead of
# once in a hundred runs when the memory happens to have been given out again.
FREED_MEMORY_FILLED = {"ASAN_OPTIONS": program_asan_options() + ":max_free_fill_size=65536:free_fill_byte=85",
                       "MALLOC_PERTURB_": "85"}

# Per kind: the address in the round's folder, and where its download stops, by round. The parts
# download in order, picture before sound, so the last place stops the job near its end.
KINDS = [
    ("hls/master.m3u8", [["hls/v120-0.ts", "hls/v240-0.ts"], ["hls/v120-1.ts", "hls/v240-1.ts"],
                         ["hls/audio-1.m4s"]]),
    ("dash/manifest.mpd", [["dash/chunk-stream0-00001.m4s", "dash/chunk-stream1-00001.m4s"],
                           ["dash/chunk-stream0-00002.m4s", "dash/chunk-stream1-00002.m4s"],
                           ["dash/chunk-stream2-00002.m4s"]]),
    ("clip.mp4", [["clip.mp4"]]),
]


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
        wait_until(lambda: online.shows(sheet.shot(), CHOICES, (61, 120, 217), 30), 60,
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

    def test_closing_during_downloads_of_every_kind(self):
        session = self.session("online-video-closing")
        output = session.home / "Videos" / "online"
        output.mkdir(parents=True)
        self.seed(session, output)
        streams = MEDIA_CACHE / "online-streams"
        subprocess.run([str(STREAM_MAKER), str(streams)], check=True, stdout=subprocess.DEVNULL, timeout=300)
        # Each round downloads from a folder of its own: no part of an earlier round is resumed.
        served = session.home / "served"
        for round_ in range(ROUNDS):
            folder = served / f"round-{round_}"
            for kind in ("hls", "dash"):
                shutil.copytree(streams / kind, folder / kind)
            shutil.copy(streams / "clip.mp4", folder / "clip.mp4")
        server = online.MediaServer(served)
        self.addCleanup(server.close)
        partials = session.home / online.PARTIAL_DOWNLOADS

        # A port that nothing listens on.
        with socket.socket() as closed:
            closed.bind(("127.0.0.1", 0))
            refused = f"http://127.0.0.1:{closed.getsockname()[1]}/media/refused.mp4"

        app = Vantrel(session, env=FREED_MEMORY_FILLED)
        for round_ in range(ROUNDS):
            address, places = KINDS[round_ % len(KINDS)]
            place = places[round_ // len(KINDS) % len(places)]
            folder = served / f"round-{round_}"
            stopping = {f"/media/round-{round_}/{path}" for path in place}
            cuts = {online.stall_cut((folder / path).read_bytes()) for path in place}
            # Opening it again is the program's answer after the last close.
            downloader = self.open_downloader(app)
            empty_row = downloader.shot().crop(*FIRST_ROW)
            self.add_after_a_refused_address(app, downloader, refused,
                                             server.url(f"round-{round_}/{address}"), round_)
            # The window takes the video a moment after the sheet closed.
            wait_until(lambda: downloader.shot().crop(*FIRST_ROW).rgb != empty_row.rgb, 20,
                       f"round {round_}: the video's row")
            server.stalling.update(stopping)
            before = {p.name for p in partials.iterdir()} if partials.is_dir() else set()

            def stopped_on_disk():
                return partials.is_dir() and any(p.name not in before and p.stat().st_size in cuts
                                                 for p in partials.iterdir())

            downloader.click(*online.DOWNLOADER["start"])
            if round_ // len(KINDS) % 2:
                wait_until(lambda: stopping & set(server.stalled), 60, f"round {round_}: the stopped answer")
            else:
                wait_until(stopped_on_disk, 60, f"round {round_}: the stopped answer's bytes on disk")
            if round_ == 0:
                save_shot(app.settled(downloader).shot(), "online-video-close-while-downloading")
            self.close_with_ok(app, downloader, round_)
            server.stalling.difference_update(stopping)

        downloader = self.open_downloader(app)
        save_shot(downloader.shot(), f"online-video-close-after-{ROUNDS}")
        self.assertEqual(list(output.iterdir()), [], "a stopped download reached the output folder")


if __name__ == "__main__":
    sys.exit(run_cases(ClosingDuringDownloads))
