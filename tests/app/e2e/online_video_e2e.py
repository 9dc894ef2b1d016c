#!/usr/bin/env python3
"""The online-video downloader as a user drives it, on a private X server against a web server on
127.0.0.1: the main window's Download button flips over to the downloader; an address that leads
nowhere says why in the address sheet; a video's address is analysed, its default choice taken and
downloaded whole, and its row ends Finished; an address that stops answering after its analysis
ends Failed with the reason on its row; the finished one plays in the preview from the web; closing
the downloader flips back and puts the finished download in the conversion list, and the main
window comes back where it was however often it goes. A download cut by the program's death goes
on in the next run from the bytes it had, and ends whole.
Usage: online_video_e2e.py"""

import hashlib
import os
import plistlib
import select
import signal
import socket
import subprocess
import sys
import threading
import time
from email.utils import formatdate
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_support import MEDIA_CACHE, program_asan_options, run_cases, save_shot, wait_until  # noqa: E402
from vantrel_e2e import LIST_ORIGIN, LIST_SIZE, E2ETest, Vantrel  # noqa: E402

HELPER = Path(os.environ.get("VANTREL_E2E_SCREEN_HELPER", ""))
# The toolbar's Download button, from the main window's top left.
DOWNLOAD_BUTTON = (287, 50)
# The downloader's controls, from its top left.
DOWNLOADER = {"add": (87, 30), "start": (245, 30), "collect": (20, 498), "play": (618, 298),
              "first_row": (105, 100)}
# The preview's picture, from the downloader's top left.
PREVIEW = (608, 62, 216, 160)
# The first row of the job list, from the downloader's top left: its state text and the line
# under the address where a failed job says why.
FIRST_ROW_TOP = 59
ROW_HEIGHT = 85
STATE_TEXT = (400, 62, 130, 16)
SKIP_BUTTON = (570, 18)  # from the row's top
FAILURE_TEXT = (117, 32, 380, 28)
# The address sheet's controls, from its top left; the first choice row and the message line.
SHEET = {"analyse": (552, 60), "ok": (552, 370)}
OPTIONS_BUTTON = (778, 30)
OPTIONS_DONE = (497, 244)  # from the options sheet's top left
FIRST_CHOICE = (210, 149 + 18, 390, 18)
# Where the downloader keeps parts while they download, in the session's home.
PARTIAL_DOWNLOADS = Path(".cache/Quillora/Vantrel/Partial Downloads")
SHEET_MESSAGE = (44, 88, 560, 54)


def near(colour, expected, tolerance=60):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def shows(picture, box, colour, tolerance=60):
    x, y, w, h = box
    return any(near(picture.pixel(px, py), colour, tolerance) for px in range(x, x + w) for py in range(y, y + h))


# What the server says its files are, by their endings; video/mp4 for the rest.
CONTENT_TYPES = {".m3u8": "application/vnd.apple.mpegurl", ".mpd": "application/dash+xml", ".ts": "video/mp2t",
                 ".m4s": "video/iso.segment"}


class MediaServer:
    """Serves files of a folder under /media/, with byte ranges of the content that If-Range names,
    an ETag and a Last-Modified date; paths put in `gone` answer 404; the next whole answer of a
    path put in `stalling` stops after 40 % until the client goes, and the path goes into `stalled`
    once those bytes are sent."""

    def __init__(self, folder):
        self.gone = set()
        self.stalling = set()
        self.stalled = []
        self.requests = []
        self.ranges = []
        server = self

        class Handler(BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                server.requests.append(self.path)
                path = folder / self.path.removeprefix("/media/")
                if not self.path.startswith("/media/") or self.path in server.gone or not path.is_file():
                    self.send_error(404)
                    return
                data = path.read_bytes()
                start, end, status = 0, len(data) - 1, 200
                validators = ['"%s"' % hashlib.md5(data).hexdigest(), formatdate(path.stat().st_mtime, usegmt=True)]
                wanted = self.headers.get("Range", "")
                if self.headers.get("If-Range", validators[0]) not in validators:
                    wanted = ""
                if wanted:
                    server.ranges.append((self.path, wanted))
                if self.path in server.stalling and not wanted:
                    server.stalling.discard(self.path)
                    self.stall(data)
                    return
                if wanted.startswith("bytes="):
                    first, _, last = wanted[6:].partition("-")
                    start = int(first or 0)
                    end = min(int(last), end) if last else end
                    status = 206
                if start > end:
                    self.send_error(416)
                    return
                self.send_response(status)
                self.send_header("Content-Type", CONTENT_TYPES.get(path.suffix, "video/mp4"))
                self.send_header("ETag", validators[0])
                self.send_header("Last-Modified", validators[1])
                self.send_header("Content-Length", str(end - start + 1))
                if status == 206:
                    self.send_header("Content-Range", f"bytes {start}-{end}/{len(data)}")
                self.end_headers()
                self.wfile.write(data[start:end + 1])

            def stall(self, data):
                self.send_response(200)
                self.send_header("Content-Type", "video/mp4")
                self.send_header("ETag", '"%s"' % hashlib.md5(data).hexdigest())
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data[:stall_cut(data)])
                self.wfile.flush()
                server.stalled.append(self.path)
                deadline = time.time() + 60
                while time.time() < deadline:
                    readable, _, _ = select.select([self.connection], [], [], 0.2)
                    if readable and not self.connection.recv(1, socket.MSG_PEEK):
                        break
                self.close_connection = True

        self.httpd = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, name):
        return f"http://127.0.0.1:{self.httpd.server_address[1]}/media/{name}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join()


def stall_cut(data):
    return len(data) * 40 // 100


def make_clip(folder):
    """Four seconds of 160x120 picture with sound, made once per build tree."""
    clip = folder / "clip-4s.mp4"
    if not clip.exists():
        folder.mkdir(parents=True, exist_ok=True)
        partial = folder / "clip.partial.mp4"
        subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=15",
                        "-f", "lavfi", "-i", "sine=frequency=440", "-t", "4", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                        "-c:a", "aac", "-shortest", str(partial)], check=True, timeout=120)
        partial.rename(clip)
    return clip


class Downloader:
    """The downloader as a user reaches it: seeded settings, the window from the main window's
    Download button (titled in the interface language), videos added through the address sheet."""

    def seed(self, session, folder):
        session.seed_defaults()
        defaults = session.read_defaults()
        archive = plistlib.loads(defaults["kApplicationSetting002"])
        archive["$root"]["fields"]["downloadOption"] = {
            "$class": "NXVideoDownloadSetting",
            "fields": {"NXV_favFormat": "mp4", "NXV_favResolution": "480P", "NXV_downloadTarget": str(folder),
                       "NXV_proxyAddress": "", "NXV_proxyPort": "8080", "NXV_isFinishedOpenTarget": False,
                       "NXV_isFinishedShutdown": False, "NXV_isSpeedLimited": False, "NXV_isProxyEnabled": False,
                       "NXV_isAdd2ListOrCopy2iTunes": False, "donotShowQuitWarningAgain": False,
                       "NXV_youtubeDownloadVolume": 20.0},
        }
        defaults["kApplicationSetting002"] = plistlib.dumps(archive, fmt=plistlib.FMT_BINARY)
        session.defaults_path.write_bytes(plistlib.dumps(defaults, fmt=plistlib.FMT_XML))

    def downloader_window(self, app, title="Online Video Downloader"):
        def find():
            app.alive()
            found = [w for w in app.others() if title in w.name]
            return found[0] if found else None
        window = wait_until(find, 30, "the downloader window")
        # The flip ends with the downloader as the program's only window.
        wait_until(lambda: app.window_ids() == {window.id}, 20, "the flip over to the downloader")
        return app.settled(window)

    def analyse_in_sheet(self, app, downloader, address):
        """Opens the address sheet, types the address and presses Analyse; answers the sheet."""
        before = app.window_ids()
        downloader.click(*DOWNLOADER["add"])
        sheet = app.new_window(before, "the address sheet", min_width=600)
        self.display.type(address)
        sheet.click(*SHEET["analyse"])
        return sheet

    def add_video(self, app, downloader, address, shot=None):
        sheet = self.analyse_in_sheet(app, downloader, address)
        # The default choice shows ticked and highlighted once the analysis is done.
        wait_until(lambda: shows(sheet.shot(), FIRST_CHOICE, (61, 120, 217), 30), 60, "the analysed choice")
        app.settled(sheet)
        if shot:
            save_shot(sheet.shot(), shot)
        sheet.click(*SHEET["ok"])
        app.gone(sheet, "the address sheet to close")

    def open_downloader(self, app, title="Online Video Downloader"):
        app.main.click(*DOWNLOAD_BUTTON)
        return self.downloader_window(app, title)

    def row_box(self, row, box):
        x, y, w, h = box
        return (x, FIRST_ROW_TOP + row * ROW_HEIGHT + y, w, h)


class OnlineVideo(Downloader, E2ETest):
    def test_the_main_window_comes_back_where_it_was_from_the_downloader(self):
        session = self.session("online-video-round-trips")
        output = session.home / "Videos" / "online"
        output.mkdir(parents=True)
        self.seed(session, output)
        app = Vantrel(session)
        where = app.main.geometry()
        for trip in range(1, 5):
            downloader = self.open_downloader(app)
            subprocess.run([str(HELPER), "close", str(downloader.id)], env={**os.environ, **self.display.env,
                           "ASAN_OPTIONS": program_asan_options()}, check=True, timeout=20)
            wait_until(lambda: app.window_ids() == {app.main.id}, 30, "the flip back to the main window")
            app.settled(app.main)
            self.assertEqual(app.main.geometry(), where, f"the main window moved after trip {trip}")
        save_shot(self.display.shot(), "online-video-main-window-after-round-trips")
        self.expect_clean_exit(app, app.quit())

    def test_download_from_the_main_window_to_the_conversion_list(self):
        session = self.session("online-video")
        output = session.home / "Videos" / "online"
        output.mkdir(parents=True)
        self.seed(session, output)
        clip = make_clip(MEDIA_CACHE / "online")
        server = MediaServer(clip.parent)
        self.addCleanup(server.close)
        (clip.parent / "vanishing.mp4").write_bytes(clip.read_bytes())
        app = Vantrel(session)
        empty_list = app.settled(app.main).shot().crop(*LIST_ORIGIN, *LIST_SIZE)

        app.main.click(*DOWNLOAD_BUTTON)
        downloader = self.downloader_window(app)
        save_shot(downloader.shot(), "online-video-downloader-empty")
        downloader.click(*DOWNLOADER["collect"])

        # An address with nothing behind it: the sheet says so and offers nothing to take.
        sheet = self.analyse_in_sheet(app, downloader, server.url("nothing-here.mp4"))
        wait_until(lambda: shows(sheet.shot(), SHEET_MESSAGE, (204, 25, 25)), 60, "the reason in the address sheet")
        app.settled(sheet)
        save_shot(sheet.shot(), "online-video-address-sheet-failed")
        self.display.key("Escape")
        app.gone(sheet, "the address sheet to close")

        self.add_video(app, downloader, server.url(clip.name), shot="online-video-address-sheet")
        self.add_video(app, downloader, server.url("vanishing.mp4"))
        # The second video's server stops answering before the download starts.
        server.gone.add("/media/vanishing.mp4")
        app.settled(downloader)
        save_shot(downloader.shot(), "online-video-downloader-ready")
        downloader.click(*DOWNLOADER["start"])

        green, red = (0, 140, 25), (217, 25, 25)
        wait_until(lambda: shows(downloader.shot(), self.row_box(0, STATE_TEXT), green), 60, "the first row's Finished")
        wait_until(lambda: shows(downloader.shot(), self.row_box(1, STATE_TEXT), red), 60, "the second row's Failed")
        picture = app.settled(downloader).shot()
        self.assertTrue(shows(picture, self.row_box(1, FAILURE_TEXT), red), "the failed row does not say why")
        save_shot(picture, "online-video-downloader-finished-and-failed")

        files = sorted(p.name for p in output.iterdir())
        self.assertEqual(len(files), 1, f"the output folder holds {files}")
        downloaded = output / files[0]
        self.assertEqual(hashlib.sha256(downloaded.read_bytes()).hexdigest(),
                         hashlib.sha256(clip.read_bytes()).hexdigest(), "the download differs from its source")
        self.assertIn("404", session.log(), "the failure's reason is not in the log")

        # The finished video plays in the preview, from the server: the analysis and the download
        # asked for it before, so only what is asked once Play is pressed counts.
        downloader.click(*DOWNLOADER["first_row"])
        asked_before_play = len(server.requests)
        downloader.click(*DOWNLOADER["play"])
        yellow = (255, 255, 0)
        wait_until(lambda: shows(downloader.shot(), PREVIEW, yellow, 50), 30, "the video in the preview")
        save_shot(downloader.shot(), "online-video-downloader-preview")
        self.assertIn(f"/media/{clip.name}", server.requests[asked_before_play:],
                      "the preview did not read from the server")

        # Closed as a window manager closes it: the main window comes back with the download listed.
        subprocess.run([str(HELPER), "close", str(downloader.id)], env={**os.environ, **self.display.env,
                       "ASAN_OPTIONS": program_asan_options()}, check=True, timeout=20)
        wait_until(lambda: app.window_ids() == {app.main.id}, 30, "the flip back to the main window")
        self.assertFalse(shows(empty_list, (0, 0, 120, 120), yellow, 50), "the list showed a picture before")
        # The list's first row shows the downloaded video's picture (a profile chooser may follow).
        wait_until(lambda: shows(app.main.shot().crop(*LIST_ORIGIN, *LIST_SIZE), (0, 0, 120, 120), yellow, 50), 30,
                   "the download in the conversion list")
        save_shot(self.display.shot(), "online-video-main-window-with-download")

    def test_a_download_cut_by_the_programs_death_goes_on_in_the_next_run(self):
        session = self.session("online-video-resume")
        output = session.home / "Videos" / "online"
        output.mkdir(parents=True)
        self.seed(session, output)
        clip = make_clip(MEDIA_CACHE / "online")
        for name in ("skipped.mp4", "cut.mp4", "later.mp4"):
            (clip.parent / name).write_bytes(clip.read_bytes())
        server = MediaServer(clip.parent)
        self.addCleanup(server.close)
        app = Vantrel(session)
        downloader = self.open_downloader(app)
        for name in ("skipped.mp4", "cut.mp4", "later.mp4"):
            self.add_video(app, downloader, server.url(name))
        # Skipped before its turn; the second video's answer stops after 40 %; the third waits.
        downloader.click(SKIP_BUTTON[0], FIRST_ROW_TOP + SKIP_BUTTON[1])
        red = (217, 25, 25)
        wait_until(lambda: shows(downloader.shot(), self.row_box(0, STATE_TEXT), red), 20, "the first row's Skipped")
        server.stalling.add("/media/cut.mp4")
        downloader.click(*DOWNLOADER["start"])
        partials = session.home / PARTIAL_DOWNLOADS
        cut = stall_cut(clip.read_bytes())
        wait_until(lambda: partials.is_dir() and [p for p in partials.iterdir() if p.stat().st_size == cut], 60,
                   "the cut download's bytes in the Downloads folder")
        save_shot(app.settled(downloader).shot(), "online-video-downloader-skipped-downloading-ready")

        # The program dies mid-file; nothing shows in the output folder.
        os.killpg(app.process.pid, signal.SIGKILL)
        app.process.wait(30)
        self.assertEqual(list(output.iterdir()), [], "a cut download shows in the output folder")

        again = Vantrel(session)
        downloader = self.open_downloader(again)
        self.add_video(again, downloader, server.url("cut.mp4"))
        # The options sheet, as the new run shows it.
        before = again.window_ids()
        downloader.click(*OPTIONS_BUTTON)
        options = again.new_window(before, "the options sheet")
        save_shot(options.shot(), "online-video-options-sheet")
        options.click(*OPTIONS_DONE)
        again.gone(options, "the options sheet to close")
        downloader.click(*DOWNLOADER["start"])
        green = (0, 140, 25)
        wait_until(lambda: shows(downloader.shot(), self.row_box(0, STATE_TEXT), green), 60, "the row's Finished")
        self.assertIn(("/media/cut.mp4", f"bytes={cut}-"), server.ranges, "the download started over")
        files = sorted(p.name for p in output.iterdir())
        self.assertEqual(files, ["cut.mp4"])
        self.assertEqual((output / "cut.mp4").read_bytes(), clip.read_bytes(), "the resumed download differs")
        self.assertEqual([p.name for p in partials.iterdir()], [], "the partial file was left behind")


if __name__ == "__main__":
    sys.exit(run_cases(OnlineVideo))
