#!/usr/bin/env python3
"""The screen recorder as a user drives it, on a private X server: a window of known coloured
quarters is recorded as a region at 10 frames a second, started from the region window's own
button, with its count-down and the frame around the region; the region window opens again on
that region; a click during the recording leaves its mark; a second, full-screen recording shows
no frame and takes the next free name; closing is refused while recording; a recordings folder
that cannot be written is refused before any count-down and nothing new is listed. Recording
onto a disc that fills says that nothing was kept when no picture fit, and else keeps a movie that
decodes whole. Every recording's packets decode in rising time from zero, as any player needs
them. Then the camera recorder, opened from the main window with a generated camera and
tone: its preview is mirrored, its meter lit, a recording of two seconds has picture and sound and
reaches the list.
Usage: screen_recorder_e2e.py"""

import datetime
import os
import plistlib
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_support import Window, program_asan_options, run_cases, save_shot, wait_until  # noqa: E402
from vantrel_e2e import E2ETest, Vantrel  # noqa: E402

HELPER = Path(os.environ.get("VANTREL_E2E_SCREEN_HELPER", ""))
SCREEN = (1280, 900)
# The toolbar's Camera and Record Screen buttons, from the main window's top left.
CAMERA, RECORD_SCREEN = (368, 50), (448, 50)
# The recorder window's controls, from its top left.
RECORDER = {"crop": (264, 322), "start": (324, 322), "settings": (444, 322), "fullscreen": (292, 265),
            "background": (200, 300)}
# The known window: its place and size on the screen (x, y from the top left).
REGION = (40, 60, 320, 240)
# The settings sheet's OK button from the sheet's top left.
SHEET_OK = (392, 320)
# The generated camera: blue left half, red right half, so a mirrored preview shows red on the left.
TEST_CAMERA = "color=c=red:s=320x240:r=15,drawbox=x=0:y=0:w=160:h=240:c=blue:t=fill"
TEST_TONE = "sine=frequency=440:sample_rate=44100"
# The camera recorder's controls and meter, and its settings sheet's OK, from their top lefts.
CAMERA_RECORDER = {"start": (404, 454), "settings": (524, 454), "preview left": (120, 160),
                   "preview right": (440, 160), "meter": (50, 325)}
CAMERA_SHEET_OK = (412, 170)


def helper(display, *args):
    return subprocess.Popen([str(HELPER), *map(str, args)], env={**os.environ, **display.env, "ASAN_OPTIONS": program_asan_options()})


def frames_of(path, width, height):
    """Every frame of a movie as RGB bytes."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-i", str(path), "-f", "rawvideo", "-pix_fmt",
                          "rgb24", "-"], capture_output=True, check=True, timeout=120).stdout
    size = width * height * 3
    return [raw[i:i + size] for i in range(0, len(raw) - size + 1, size)]


def picture_times(path):
    """When each picture of a movie's video shows, in seconds from its start."""
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pts_time",
                          "-of", "csv=p=0", str(path)], capture_output=True, text=True, check=True, timeout=120).stdout
    return [float(line.strip(",")) for line in out.split() if line.strip(",")]


def pixel(frame, width, x, y):
    i = (y * width + x) * 3
    return tuple(frame[i:i + 3])


def movie_facts(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=codec_name,width,height,nb_read_frames:format=format_name,duration",
                          "-of", "default=noprint_wrappers=1", str(path)],
                         capture_output=True, text=True, check=True, timeout=120).stdout
    return dict(line.split("=", 1) for line in out.splitlines() if "=" in line)


def timestamp_faults(path):
    """What a player stumbles on: in a stream, a packet that does not start at zero or decode after
    the one before, or a presentation time given twice; and anything the general engine's encoder
    program warns about when it reads the movie through."""
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "packet=stream_index,pts,dts", "-of",
                          "compact=p=0", str(path)], capture_output=True, text=True, check=True, timeout=60).stdout
    faults, last, shown = [], {}, {}
    for number, line in enumerate(out.splitlines()):
        packet = dict(field.split("=", 1) for field in line.split("|"))
        stream, pts, dts = packet["stream_index"], int(packet["pts"]), int(packet["dts"])
        if stream not in last and dts != 0:
            faults.append(f"stream {stream} starts at dts {dts}")
        elif stream in last and dts <= last[stream]:
            faults.append(f"packet {number} of stream {stream}: dts {dts} after {last[stream]}")
        if pts in shown.setdefault(stream, set()):
            faults.append(f"packet {number} of stream {stream}: pts {pts} again")
        last[stream] = dts
        shown[stream].add(pts)
    warnings = subprocess.run(["ffmpeg", "-v", "warning", "-nostdin", "-i", str(path), "-f", "null", "-"],
                              capture_output=True, text=True, timeout=120).stderr
    return faults + warnings.splitlines()


def near(colour, expected, tolerance=60):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


# The count-down's red, and the least and most of a colour level that counts as it.
COUNT_DOWN_RED = bytes(int(v >= 165) for v in range(256))
NO_GREEN_OR_BLUE = bytes(int(v <= 90) for v in range(256))
# Looks at the count-down further apart than this may miss a number that a busy machine drew late
# and so showed for less than its second; closer ones see each.
CLOSE_LOOKS = 0.5
# How often the count-down's window is asked for between looks at its pictures, in seconds.
WINDOW_ASKS = 0.2
# The count-down's numbers are near 60 pixels high; a part of one, less.
NUMERAL_HEIGHT = 45


def red_mask(image):
    """Which pixels of a picture are the count-down's red: a byte a pixel, 1 for red, else 0."""
    channels = [image.rgb[c::3].translate(table) for c, table in
                enumerate((COUNT_DOWN_RED, NO_GREEN_OR_BLUE, NO_GREEN_OR_BLUE))]
    red = int.from_bytes(channels[0], "big") & int.from_bytes(channels[1], "big") & int.from_bytes(channels[2], "big")
    return red.to_bytes(len(channels[0]), "big")


def numeral(mask, width):
    """Which of 3, 2 and 1 a red mask of the count-down shows; None for no number or a part of one
    (drawn while the look was taken). The 1's upper half keeps to the left of its foot's right
    end; the 2 stands on a straight stroke across its whole width, where the 3 ends in a curve."""
    rows = [mask[y:y + width] for y in range(0, len(mask), width)]
    inked = [(y, row.find(1), row.rfind(1)) for y, row in enumerate(rows) if 1 in row]
    if not inked or inked[-1][0] - inked[0][0] < NUMERAL_HEIGHT:
        return None
    top, bottom = inked[0][0], inked[-1][0]
    left, right = min(i[1] for i in inked), max(i[2] for i in inked)
    upper_right = [row[left + (right - left) * 3 // 4:right + 1] for row in rows[top:(top + bottom) // 2]]
    if not any(1 in part for part in upper_right):
        return 1
    return 2 if rows[bottom - 1][left:right + 1].count(1) > (right - left) * 0.8 else 3


def recording_names(moment):
    """The names a recording started at that moment gets: plain and with " (1)"."""
    hour = moment.hour % 12
    stamp = f"{moment:%Y-%m-%d} at {'AM' if moment.hour < 12 else 'PM'} {hour:02d}.{moment:%M.%S}"
    return [f"Kelo Screen Recorder {stamp}.mov", f"Kelo Screen Recorder {stamp} (1).mov"]


class ScreenRecorder(E2ETest):
    def seed(self, session, folder, camera_folder):
        session.seed_defaults()
        defaults = session.read_defaults()
        archive = plistlib.loads(defaults["kApplicationSetting002"])
        archive["$root"]["fields"]["screenRecordSetting"] = {
            "$class": "DNScreenRecorderSetting",
            "fields": {"sessionPresetIndex": 2, "maxFramerate": 10, "countDown": 3, "targetFolder": str(folder),
                       "captureMouse": True, "openRecordMovie": False, "addToConvertList": True},
        }
        archive["$root"]["fields"]["cameraSetting"] = {
            "$class": "NXCameraRecorderSetting",
            "fields": {"NXC_volume_preview": 0.5, "NXC_auto_add_list": True, "NXC_default_target_place": str(camera_folder),
                       "NXC_finish_and_open": False, "NXC_finish_and_show_finder": False},
        }
        defaults["kApplicationSetting002"] = plistlib.dumps(archive, fmt=plistlib.FMT_BINARY)
        session.defaults_path.write_bytes(plistlib.dumps(defaults, fmt=plistlib.FMT_XML))

    def nearly_full_disc(self, folder, free):
        """A small filesystem over the folder with only `free` bytes left, kept for the test's run:
        the folder as the program writes into it."""
        folder.mkdir(parents=True)
        disc = subprocess.Popen([str(HELPER), "disc", str(folder), str(free)], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, text=True)
        self.addCleanup(disc.wait, 30)
        self.addCleanup(disc.stdin.close)
        path = disc.stdout.readline().strip()
        if path.startswith("no disc"):
            self.skipTest(path)
        return Path(path)

    def test_a_recording_onto_a_full_disc_keeps_what_fit_or_says_it_was_lost(self):
        session = self.session("screen-recorder-full-disc")
        disc = self.nearly_full_disc(session.home / "Videos" / "recordings", 4096)
        self.seed(session, disc, session.home / "Videos" / "camera")
        app = Vantrel(session)
        quadrants = helper(self.display, "quadrants", *REGION)
        self.addCleanup(quadrants.kill)
        app.main.click(*RECORD_SCREEN)
        recorder = self.recorder_window(app)
        wait_until(lambda: app.window_ids() == {recorder.id}, 20, "the flip over to the recorder")
        # First no room for a single picture, then room for some: each recording ends by itself.
        for room, said, shot in ((0, "Nothing was recorded.", "lost"), (300_000, "stays in the movie", "kept")):
            filler = disc / "filler"
            os.truncate(filler, filler.stat().st_size - room)
            before = app.window_ids()
            recorder.click(*RECORDER["start"])
            alert = wait_until(lambda: [w for w in app.others() if w.id not in before and w.geometry()[2:] != (300, 200)],
                               120, f"the message about the full disc ({shot})")[0]
            app.settled(alert)
            save_shot(alert.shot(), f"screen-recorder-full-disc-{shot}")
            session.wait_for_log(said)
            movies = self.movies(disc)
            if room == 0:
                self.assertEqual(movies, [], "a movie without a picture was left")
            else:
                self.assertEqual(len(movies), 1)
                decoded = subprocess.run(["ffmpeg", "-v", "error", "-xerror", "-nostdin", "-i", str(movies[0]), "-f", "null",
                                          "-"], capture_output=True, text=True, timeout=120)
                self.assertEqual((decoded.returncode, decoded.stderr), (0, ""), "the kept movie does not decode whole")
                self.assertGreater(int(movie_facts(movies[0])["nb_read_frames"]), 1)
            alert.focus()
            self.display.key("Return")
            wait_until(lambda: alert.id not in app.window_ids(), 20, "the message to close")

    def recorder_window(self, app):
        def find():
            app.alive()
            found = [w for w in app.others() if "Screen Recorder" in w.name]
            return found[0] if found else None
        return wait_until(find, 30, "the screen recorder window")

    def window_of_size(self, app, size, present=True):
        def look():
            found = [w for w in app.others() if w.geometry()[2:] == size]
            return (found[0] if found else None) if present else not found
        return wait_until(look, 20, f"a window of {size} {'to show' if present else 'to go'}", interval=0.05)

    def refuse_close(self, app, recorder, state):
        """Asks the recorder to close as a window manager would: a message must say no."""
        before = app.window_ids()
        helper(self.display, "close", recorder.id).wait(10)
        alert = wait_until(lambda: [w for w in app.others() if w.id not in before and w.geometry()[2:] != (300, 200)],
                           20, f"the refusal to close while {state}")[0]
        app.settled(alert)
        save_shot(alert.shot(), f"screen-recorder-close-refused-{state}")
        alert.focus()
        self.display.key("Return")
        wait_until(lambda: alert.id not in app.window_ids(), 20, "the refusal to close")
        self.assertIn(recorder.id, app.window_ids(), f"the recorder closed while {state}")

    def start_count_down(self, app, start):
        """Starts with the click `start` and answers the count-down window as soon as it shows (one
        window search a look, so the moment is close to the real one)."""
        before = app.window_ids()
        start()

        def look():
            for wid in app.window_ids() - before:
                window = Window(self.display, wid)
                if window.geometry()[2:] == (300, 200):
                    return window
            return None
        return wait_until(look, 20, "the count-down", interval=0.02), time.monotonic()

    def watch_count_down(self, app, countdown, found_at, folder):
        """What the count-down shows until it closes, from quick looks at its part of the screen:
        each number as first seen, with the times of that look and of the last look before it that
        read a number (or of the window's finding: a busy machine may draw the window late); its
        close last, as 0. The window list is asked less often than the screen is looked at, for
        it costs far more: the looks since the last ask count once the window still shows then."""
        cx, cy, cw, ch = countdown.geometry()
        seen, last_number_at, looks, asked_at = [], found_at, [], time.monotonic()
        while True:
            shot = self.display.shot((cx, cy, cw, ch))
            looks.append((numeral(red_mask(shot), cw), time.monotonic(), shot))
            movie = self.movies(folder)
            if time.monotonic() - asked_at < WINDOW_ASKS and not movie:
                time.sleep(0.01)
                continue
            showing = countdown.id in app.window_ids()
            asked_at = time.monotonic()
            if not showing:
                seen.append((0, asked_at, last_number_at))
                return seen
            for number, looked, picture in looks:
                if number and (not seen or number != seen[-1][0]):
                    if not seen:
                        save_shot(picture, "screen-recorder-countdown")
                    seen.append((number, looked, last_number_at))
                if number:
                    last_number_at = looked
            looks = []
            # A movie may appear between a look at the windows and this one while the count-down's
            # close is still on its way to the X server; one that began during the count-down
            # has the count-down showing on for as long as its next number.
            if movie:
                wait_until(lambda: countdown.id not in app.window_ids(), 2,
                           "the count-down to close as its recording began (it began during the count-down)")

    def expect_whole_count_down(self, seen):
        """3, 2, 1 in that order, each once, then the close. A number may go unseen only where the
        looks before and after it were far enough apart for it to come and go unseen, as on a busy
        machine; else a number left out fails."""
        numbers = [number for number, _, _ in seen]
        self.assertGreater(len(numbers), 1, "the count-down showed no number")
        self.assertEqual(numbers, sorted(set(numbers), reverse=True), f"the count-down showed {numbers[:-1]}")
        for missed in sorted({3, 2, 1} - set(numbers), reverse=True):
            index, (after, seen_at, look_before) = next((i, entry) for i, entry in enumerate(seen) if entry[0] < missed)
            before = f"{seen[index - 1][0]}" if index else "the window's appearance"
            self.assertGreater(seen_at - look_before, CLOSE_LOOKS,
                               f"the count-down skipped {missed}: looks {seen_at - look_before:.2f} s apart saw "
                               f"{before} and then {after or 'the close'}")
            print(f"the count-down's {missed} went unseen between looks {seen_at - look_before:.2f} s apart",
                  file=sys.stderr)

    def assert_length(self, duration, surely_recorded, at_most_recorded):
        """A movie's length against the times its recording surely ran and at most ran: it may lead by
        one picture and the sound encoder's lead-in and padding, and lack what a busy machine
        delivered after the stop's short grace."""
        self.assertLessEqual(duration, at_most_recorded + 0.2, f"{duration:.2f} s from at most {at_most_recorded:.2f} s")
        self.assertGreaterEqual(duration, surely_recorded - 0.4, f"{duration:.2f} s from at least {surely_recorded:.2f} s")

    def movies(self, folder):
        return sorted(folder.glob("*.mov"))

    def test_screen_recorder(self):
        session = self.session("screen-recorder")
        folder = session.home / "Videos" / "recordings"
        folder.mkdir(parents=True)
        camera_folder = session.home / "Videos" / "camera"
        self.seed(session, folder, camera_folder)
        # The known window comes once the main window has been drawn: its counter, over that
        # window, would keep it from ever looking finished.
        app = Vantrel(session, env={"VANTREL_TEST_CAMERA": TEST_CAMERA, "VANTREL_TEST_SOUND_INPUT": TEST_TONE})
        quadrants = helper(self.display, "quadrants", *REGION)
        self.addCleanup(quadrants.kill)
        display = self.display

        app.main.click(*RECORD_SCREEN)
        # The live picture never settles: the window is ready once it shows the screen.
        recorder = self.recorder_window(app)
        # The flip ends with the recorder as the program's only window.
        wait_until(lambda: app.window_ids() == {recorder.id}, 20, "the flip over to the recorder")
        rx, ry, _, _ = recorder.geometry()
        def shows_the_red_quarter():
            shot = recorder.shot()
            return any(near(shot.pixel(px, py), (255, 0, 0), 40) for px in range(20, 460, 4) for py in range(20, 240, 4))
        wait_until(shows_the_red_quarter, 20, "the live picture in the recorder")
        save_shot(recorder.shot(), "screen-recorder")

        # The settings sheet, looked at and closed.
        before = app.window_ids()
        recorder.click(*RECORDER["settings"])
        sheet = wait_until(lambda: [w for w in app.others() if w.id not in before], 20, "the settings sheet")[0]
        app.settled(sheet)
        save_shot(sheet.shot(), "screen-recorder-settings")
        sheet.click(*SHEET_OK)
        wait_until(lambda: sheet.id not in app.window_ids(), 20, "the settings sheet to close")

        # The region: drawn over the known window in the region selector, whose Start Recording
        # button in the region's middle starts the count-down.
        background_idle = display.shot().pixel(rx + RECORDER["background"][0], ry + RECORDER["background"][1])
        recorder.click(*RECORDER["crop"])
        self.window_of_size(app, SCREEN)
        time.sleep(0.5)
        x, y, w, h = REGION
        display.drag((x, y), (x + w, y + h))
        time.sleep(0.3)

        # Count-down: 3, 2 and 1, each seen as it shows; the recording begins only once the
        # count-down has gone.
        countdown, found_at = self.start_count_down(app, lambda: display.click(x + w // 2, y + h // 2))
        seen = self.watch_count_down(app, countdown, found_at, folder)
        self.expect_whole_count_down(seen)
        self.window_of_size(app, SCREEN, present=False)
        last_miss = time.monotonic()
        while not self.movies(folder):
            app.alive()
            self.assertLess(time.monotonic() - last_miss, 60, "the recording never started")
            last_miss = time.monotonic()
            time.sleep(0.02)
        started_at = time.monotonic()
        self.assertEqual(len(self.movies(folder)), 1)
        self.assertIn(recorder.id, app.window_ids(), "the recorder closed while counting down")

        # The region is framed: the private X server blends no translucent windows, so the frame
        # is an outline around the region that hides nothing else.
        time.sleep(0.4)
        framed = display.shot()
        save_shot(framed, "screen-recorder-region-frame")
        background_framed = framed.pixel(rx + RECORDER["background"][0], ry + RECORDER["background"][1])
        self.assertTrue(near(background_framed, background_idle, 12), "the frame hides the recorder window")
        for edge in ((x - 2, y + h // 2), (x + w + 1, y + h // 2), (x + w // 2, y - 2), (x + w // 2, y + h + 1)):
            self.assertTrue(near(framed.pixel(*edge), (230, 25, 25), 40), f"no frame at {edge}: {framed.pixel(*edge)}")
        self.assertTrue(near(framed.pixel(x + w // 4, y + h // 4), (255, 0, 0), 20), "the frame covers the region")

        # A click during the recording leaves its mark in the bottom-left quarter.
        click = (x + w // 4, y + 3 * h // 4)
        display.move(*click)
        display.xdo("mousedown", 1)
        time.sleep(0.6)
        display.xdo("mouseup", 1)
        # Stopped once three seconds have passed: the movie's length is measured against when the
        # recording was seen to start and when the stop was sent.
        display.move(rx + RECORDER["start"][0], ry + RECORDER["start"][1])
        time.sleep(max(0, started_at + 3.0 - time.monotonic()))
        stopping = time.monotonic()
        display.xdo("click", 1)
        stopped = time.monotonic()
        movie = self.movies(folder)[0]
        wait_until(lambda: "Kelo Screen Recorder" in movie.name and movie_facts(movie).get("nb_read_frames"), 20,
                   "a readable movie")
        self.assertIn(recorder.id, app.window_ids(), "the recorder closed while recording")

        facts = movie_facts(movie)
        self.assertEqual((facts["codec_name"], int(facts["width"]), int(facts["height"])), ("h264", w, h))
        self.assertIn("mov", facts["format_name"])
        self.assertEqual(timestamp_faults(movie), [])
        duration = float(facts["duration"])
        self.assert_length(duration, stopping - started_at, stopped - last_miss)
        # Ten pictures a second: each in a tenth of its own, the last one ending the movie. A grab
        # that a busy machine made late may leave its tenth empty, and only that.
        tenths = [t * 10 for t in picture_times(movie)]
        self.assertTrue(all(abs(t - round(t)) < 0.05 for t in tenths), f"pictures off the tenths: {tenths}")
        self.assertEqual(len({round(t) for t in tenths}), len(tenths), f"two pictures in one tenth: {tenths}")
        self.assertAlmostEqual(duration * 10, round(tenths[-1]) + 1, delta=0.5, msg=f"{duration:.2f} s: {tenths}")
        self.assertGreaterEqual(len(tenths), duration * 10 / 2, f"most tenths are empty: {tenths}")
        frames = frames_of(movie, w, h)
        middle = frames[len(frames) // 2]
        quarters = {"top left": ((w // 4, h // 4), (255, 0, 0)), "top right": ((3 * w // 4, h // 4), (0, 200, 0)),
                    "bottom left": ((w // 4, h - 20), (0, 0, 255)),
                    "bottom right": ((3 * w // 4, 3 * h // 4), (255, 255, 255))}
        for name, ((px, py), colour) in quarters.items():
            self.assertTrue(near(pixel(middle, w, px, py), colour), f"{name}: {pixel(middle, w, px, py)}")
        counter = [b"".join(bytes(pixel(f, w, px, 16)) for px in range(w // 2 - 40, w // 2 + 40))
                   for f in (frames[0], frames[-1])]
        self.assertNotEqual(counter[0], counter[1], "the frame counter did not move in the recording")
        mx, my = click[0] - x, click[1] - y
        # Left of and above the pointer: the arrow itself hangs below and to the right of it.
        ring = [(mx + dx, my + dy) for dx, dy in ((-12, 0), (0, -12))]
        marked = [f for f in frames if all(near(pixel(f, w, px, py), (255, 220, 0), 70) for px, py in ring)]
        self.assertTrue(marked, "no frame shows the click")
        self.assertLess(len(marked), len(frames), "the mark stayed after the button was released")

        # The region window opens again on the region chosen before, its button in that region's
        # middle; Escape leaves it without a recording.
        recorder.click(*RECORDER["crop"])
        selector = self.window_of_size(app, SCREEN)
        time.sleep(0.5)
        again = display.shot()
        save_shot(again, "screen-recorder-region-again")
        button = (x + w // 2 - 50, y + h // 2 + 12)
        self.assertTrue(near(again.pixel(*button), (51, 51, 51), 20), f"no Start Recording button at {button}")
        selector.focus()
        display.key("Escape")
        self.window_of_size(app, SCREEN, present=False)

        # Full screen: no frame, and the next free name. Every name the recording could get in
        # the next seconds is taken twice over, so it ends in " (2)".
        recorder.click(*RECORDER["fullscreen"])
        now = datetime.datetime.now()
        for second in range(0, 12):
            for name in recording_names(now + datetime.timedelta(seconds=second)):
                (folder / name).write_bytes(b"")
        taken = set(self.movies(folder))
        countdown, _ = self.start_count_down(app, lambda: recorder.click(*RECORDER["start"]))
        self.refuse_close(app, recorder, "counting-down")
        wait_until(lambda: countdown.id not in app.window_ids(), 10, "the count-down to end")
        wait_until(lambda: set(self.movies(folder)) - taken, 10, "the full-screen recording to start")
        second_movie = (set(self.movies(folder)) - taken).pop()
        time.sleep(0.5)
        unframed = display.shot()
        background_unframed = unframed.pixel(rx + RECORDER["background"][0], ry + RECORDER["background"][1])
        self.assertTrue(near(background_unframed, background_idle, 12), "a full-screen recording shows a frame")
        self.assertFalse(near(unframed.pixel(x - 2, y + h // 2), (230, 25, 25), 40), "the region's frame is still shown")
        self.refuse_close(app, recorder, "recording")
        recorder.click(*RECORDER["start"])
        self.assertTrue(second_movie.name.endswith(" (2).mov"), second_movie.name)
        wait_until(lambda: movie_facts(second_movie).get("nb_read_frames"), 20, "the full-screen movie")
        facts = movie_facts(second_movie)
        self.assertEqual((int(facts["width"]), int(facts["height"])), SCREEN)
        self.assertEqual(timestamp_faults(second_movie), [])

        # A recordings folder that cannot be written: refused at once with a clear message, no
        # count-down, nothing new listed.
        folder.rename(folder.with_name("recordings-kept"))
        folder.write_text("not a folder")
        before = app.window_ids()
        recorder.click(*RECORDER["start"])
        alert = wait_until(lambda: [w for w in app.others() if w.id not in before], 20, "the message about the folder")[0]
        self.assertNotEqual(alert.geometry()[2:], (300, 200), "a count-down began for a folder that takes no files")
        app.settled(alert)
        save_shot(alert.shot(), "screen-recorder-unwritable-folder")
        session.wait_for_log("Not a directory")
        self.assertEqual(sorted(p.name for p in folder.with_name("recordings-kept").glob("*.mov") if p.stat().st_size),
                         sorted([movie.name, second_movie.name]))
        display.key("Return")
        wait_until(lambda: alert.id not in app.window_ids(), 20, "the message to close")

        # Leaving the recorder hands its last recording to the list.
        folder.unlink()
        folder.with_name("recordings-kept").rename(folder)
        helper(self.display, "close", recorder.id).wait(10)
        session.wait_for_log(f"create video node ok {second_movie}")
        app.alive()
        app.choose_mp4_profile()
        quadrants.kill()
        self.camera_recorder(app, session, camera_folder)

    def camera_recorder(self, app, session, folder):
        """The camera recorder from the main window: mirrored preview, lit meter, settings sheet, a
        recording of about two seconds with picture and sound, listed once the window closes."""
        wait_until(lambda: app.window_ids() == {app.main.id}, 20, "the flip back to the main window")
        app.main.click(*CAMERA)

        def find():
            app.alive()
            found = [w for w in app.others() if "Video Recorder" in w.name]
            return found[0] if found else None
        camera = wait_until(find, 30, "the camera recorder window")
        wait_until(lambda: app.window_ids() == {camera.id}, 20, "the flip over to the camera recorder")

        def mirrored_and_lit():
            shot = camera.shot()
            return (near(shot.pixel(*CAMERA_RECORDER["preview left"]), (255, 0, 0), 40)
                    and near(shot.pixel(*CAMERA_RECORDER["preview right"]), (0, 0, 255), 40)
                    and near(shot.pixel(*CAMERA_RECORDER["meter"]), (64, 204, 89), 40))
        wait_until(mirrored_and_lit, 20, "the mirrored preview and the lit meter")
        save_shot(camera.shot(), "camera-recorder")

        before = app.window_ids()
        camera.click(*CAMERA_RECORDER["settings"])
        sheet = wait_until(lambda: [w for w in app.others() if w.id not in before], 20, "the camera settings")[0]
        app.settled(sheet)
        save_shot(sheet.shot(), "camera-recorder-settings")
        sheet.click(*CAMERA_SHEET_OK)
        wait_until(lambda: sheet.id not in app.window_ids(), 20, "the camera settings to close")

        before_start = time.monotonic()
        camera.click(*CAMERA_RECORDER["start"])
        after_start = time.monotonic()
        save_shot(camera.shot(), "camera-recorder-recording")
        time.sleep(max(0, after_start + 2.0 - time.monotonic()))
        before_stop = time.monotonic()
        camera.click(*CAMERA_RECORDER["start"])
        after_stop = time.monotonic()
        movie = wait_until(lambda: sorted(folder.glob("Kelo Camera Recorder *.mov")), 20, "the camera recording")[0]
        out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type:format=duration", "-of",
                              "default=noprint_wrappers=1", str(movie)], capture_output=True, text=True, check=True,
                             timeout=60).stdout
        self.assertIn("codec_type=video", out)
        self.assertIn("codec_type=audio", out)
        self.assertEqual(timestamp_faults(movie), [])
        self.assert_length(float(out.split("duration=")[1].split()[0]), before_stop - after_start,
                           after_stop - before_start)

        helper(self.display, "close", camera.id).wait(10)
        session.wait_for_log(f"create video node ok {movie}")
        app.alive()


if __name__ == "__main__":
    sys.exit(run_cases(ScreenRecorder))
