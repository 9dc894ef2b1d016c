#!/usr/bin/env python3
"""Preview playback in the running program: a file from the command line played from the preview's
button, paused, sought with the slider, a snapshot taken into the snapshot folder, played full screen
with its control bar and brought back by the bar's control and by Escape, playing on, stopped and
played again from the row's play icon; a DVD's title played from the DVD row's icon; a file that was deleted after
it was added refused with a message. Paused, a seek in a file with key frames far apart shows the
place sought with the time labels following, and a snapshot then is of that place while the player
stays paused.
Each time only the player processes the program started run, and none is left once playback ends.
Screenshots of the playing preview are kept for a look.
Usage: preview_e2e.py preview"""

import struct
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_support import make_dvd, run_cases, save_shot, wait_until  # noqa: E402
from vantrel_e2e import (  # noqa: E402
    DVD_ROW_PLAY_ICON,
    LIST_ORIGIN,
    POINTER_PARKING,
    ROW_PLAY_ICON,
    DvdRows,
    E2ETest,
    Vantrel,
)

# Places in the main window, from its top left.
FIRST_ROW_BLANK = (LIST_ORIGIN[0] + 420, LIST_ORIGIN[1] + 95)
PREVIEW_AREA = (644, 119, 320, 180)
PLAY_BUTTON = (656, 365)
PAUSE_BUTTON = (686, 365)
SNAPSHOT_BUTTON = (727, 365)
SLIDER_MIDDLE = (790, 330)
# The inside of the position slider's track, one row through its middle.
SLIDER_TRACK = (702, 330, 177, 1)
CLIP_SECONDS = 120  # app-two-minutes.mkv
# Where that clip's pictures show the seconds counter: (x, y, width, height).
COUNTER_AREA = (212, 86, 84, 68)
FULL_SCREEN_BUTTON = (800, 365)
# The time left, right of the position slider (clear of its knob).
TIME_LEFT_LABEL = (886, 322, 80, 16)
# The sparse clip's grey level per second of its time, as the preview and a snapshot show it.
GREY_PER_SECOND = 20 * 255 / 219
SPARSE_CLIP_SECONDS = 10
# On the full-screen bar, from the screen's bottom left.
BAR_PAUSE_BUTTON = (13, 7)
BAR_LEAVE_BUTTON = (34, 7)


def players_of(pid):
    """The player processes that the program started."""
    listing = subprocess.run(["ps", "--ppid", str(pid), "-o", "pid=,comm="], capture_output=True, text=True).stdout
    return [int(line.split()[0]) for line in listing.splitlines() if line.split()[1:] == ["QVPlayer"]]


def seconds_shown(image):
    """The time of the sparse clip that a picture of it shows, read from its grey."""
    rgb = image.rgb
    return sum(rgb[0::3]) / (len(rgb) // 3) / GREY_PER_SECOND


def snapshot_seconds(path):
    grey = subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-i", str(path), "-f", "rawvideo", "-pix_fmt", "gray",
                           "-"], capture_output=True, check=True, timeout=60).stdout
    return sum(grey) / len(grey) / GREY_PER_SECOND


def counter_part(path, every_second=False):
    """The part of the two-minute clip's pictures that shows the seconds counter, as grey bytes: of
    a picture file, or of a picture from the middle of each second of the clip."""
    x, y, width, height = COUNTER_AREA
    pick = "select=eq(mod(n\\,25)\\,12)," if every_second else ""
    return subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-i", str(path), "-vf",
                           f"{pick}crop={width}:{height}:{x}:{y}", "-vsync", "0", "-f", "rawvideo", "-pix_fmt",
                           "gray", "-"], capture_output=True, check=True, timeout=120).stdout


def counter_seconds(picture, clip):
    """The second of the two-minute clip that a picture of it shows: its counter compared with the
    clip's own, read from the middle of each second."""
    size = COUNTER_AREA[2] * COUNTER_AREA[3]
    counter = counter_part(picture)
    counters = counter_part(clip, every_second=True)
    seconds = [counters[i:i + size] for i in range(0, len(counters) - size + 1, size)]
    assert len(seconds) == CLIP_SECONDS, f"{len(seconds)} seconds read from {clip}"
    return min(range(len(seconds)), key=lambda s: sum(abs(a - b) for a, b in zip(seconds[s], counter)))


def png_size(path):
    header = Path(path).read_bytes()[:24]
    assert header[1:4] == b"PNG", f"{path} is no PNG"
    return struct.unpack(">II", header[16:24])


class MainWindowPreview:
    """What the main window's preview shows, for the cases that play in it."""

    def preview(self, app):
        return app.main.shot().crop(*PREVIEW_AREA)

    def start_playing(self, app, row=FIRST_ROW_BLANK, unhindered=lambda: True):
        """Selects the first row with a click at `row` and presses Play; waits for the player and
        the first picture it shows, calling unhindered() each time (to fail at once on what it
        sees)."""
        app.main.click(*row)
        app.display.move(*POINTER_PARKING)
        still = self.preview(app).rgb
        app.main.click(*PLAY_BUTTON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: unhindered() and len(players_of(app.pid)) == 1, 30, "the player to start")
        wait_until(lambda: unhindered() and self.preview(app).rgb != still, 30, "the first frame in the preview")

    def moving(self, app):
        first = self.preview(app).rgb
        time.sleep(1.2)
        return self.preview(app).rgb != first

    @staticmethod
    def position_fill(app):
        """How far the position slider's fill reaches into its track, in pixels from the left: up to
        the first pixel of the empty track's colour (that of its right end)."""
        track = app.main.shot().crop(*SLIDER_TRACK)
        empty = track.pixel(SLIDER_TRACK[2] - 1, 0)
        for x in range(SLIDER_TRACK[2]):
            if sum(abs(a - b) for a, b in zip(track.pixel(x, 0), empty)) < 24:
                return x
        return SLIDER_TRACK[2]


class Preview(MainWindowPreview, E2ETest):
    def shows_test_picture(self, app):
        """Whether the preview shows the test picture's yellow bar (a DVD's still has none)."""
        rgb = self.preview(app).rgb
        return any(rgb[i] > 200 and rgb[i + 1] > 200 and rgb[i + 2] < 60 for i in range(0, len(rgb), 3))

    def sparse_picture(self, app):
        """The middle of the preview, inside the picture."""
        x, y, width, height = PREVIEW_AREA
        return app.main.shot().crop(x + width // 2 - 50, y + height // 2 - 50, 100, 100)

    def full_screen(self, app):
        """Goes full screen from the preview's button: the window that covers the screen."""
        before = app.window_ids()
        app.main.click(*FULL_SCREEN_BUTTON)
        width = app.display.size[0]

        def appeared():
            app.alive()
            found = [w for w in app.others() if w.id not in before and w.geometry()[2] >= width]
            return found[-1] if found else None

        # Not app.new_window: a playing picture never settles.
        full = wait_until(appeared, 30, "the full-screen window")
        self.assertEqual(full.geometry(), (0, 0, *app.display.size))
        first = full.shot().rgb
        wait_until(lambda: full.shot().rgb != first, 10, "the picture to play on full screen")
        return full

    @staticmethod
    def click_play_icon(app, place):
        """Clicks a row's play icon once it shows under the pointer."""
        app.point_at_play_icon(place)
        app.main.click(*place)

    @staticmethod
    def bar_shows(full):
        """Whether the bar's pause button shows in the black band left of the picture."""
        height = full.geometry()[3]
        x, y = BAR_PAUSE_BUTTON
        button = full.shot().crop(x - 5, height - y - 5, 10, 10)
        return any(sum(button.pixel(i, j)) > 600 for i in range(10) for j in range(10))

    def back_in_the_window(self, app, full, how):
        app.gone(full, f"the full-screen window to close on {how}")
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: self.moving(app), 10, f"the preview to play on in the window after {how}")

    def test_a_file_plays_pauses_seeks_and_gives_a_snapshot(self):
        session = self.session("preview")
        clip = session.add_source("app-two-minutes.mkv", "two.mkv")
        app = Vantrel(session, [str(clip)])
        app.choose_mp4_profile()
        self.start_playing(app)
        self.assertTrue(self.moving(app), "the preview does not play")
        save_shot(app.main.shot(), "preview-playing")

        app.main.click(*PAUSE_BUTTON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: not self.moving(app), 30, "the preview to stand still after Pause")
        self.assertFalse(self.moving(app), "the preview plays on while paused")
        app.main.click(*PAUSE_BUTTON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: self.moving(app), 10, "the preview to go on")

        # Seeking to the middle of the two minutes: the slider follows the player's own position
        # once a second, so a fill that stays in the middle and grows there is where the player went.
        # Playing on, the fill gains no more than the time since it was read (and the slider's own
        # second): a gain beyond that of half the way to the place clicked is the jump.
        before = self.position_fill(app)
        read_at = time.monotonic()
        self.assertLess(before, SLIDER_TRACK[2] // 4, "the slider is not near the start before the seek")
        app.main.click(*SLIDER_MIDDLE)
        app.display.move(*POINTER_PARKING)
        middle = SLIDER_TRACK[2] * 2 // 5
        clicked = SLIDER_MIDDLE[0] - SLIDER_TRACK[0]

        def jumped():
            fill = self.position_fill(app)
            played = (time.monotonic() - read_at + 1) * SLIDER_TRACK[2] / CLIP_SECONDS
            return fill if fill - before - played >= (clicked - before) / 2 else None

        sought = wait_until(jumped, 30, "the slider to jump to the sought middle")
        wait_until(lambda: self.position_fill(app) > sought, 30, "the playback to go on from the middle")
        self.assertGreater(self.position_fill(app), middle, "the player went back from the sought middle")
        save_shot(app.main.shot(), "preview-sought")
        # The slider moves under the click by itself: what the player shows tells where it went.
        app.main.click(*SNAPSHOT_BUTTON)
        shot = session.home / "Pictures" / "shot0001.png"
        wait_until(shot.exists, 15, "the snapshot in the snapshot folder")
        wait_until(lambda: png_size(shot) == (320, 240), 5, "the whole snapshot")
        shown = counter_seconds(shot, clip)
        sought_seconds = clicked / SLIDER_TRACK[2] * CLIP_SECONDS
        self.assertGreaterEqual(shown, sought_seconds - 2, "the player did not go to the place sought")
        self.assertLess(shown, sought_seconds + 30, "the player went past the place sought")

        # Full screen: the bar comes with the mouse; its control and Escape bring the preview back.
        full = self.full_screen(app)
        self.assertFalse(self.bar_shows(full), "the bar shows before the mouse moved")
        for step in range(4):
            app.display.move(600 + 10 * step, 400)
        wait_until(lambda: self.bar_shows(full), 10, "the control bar")
        save_shot(full.shot(), "preview-full-screen")
        height = full.geometry()[3]
        full.click(BAR_LEAVE_BUTTON[0], height - BAR_LEAVE_BUTTON[1])
        self.back_in_the_window(app, full, "the bar's control")
        save_shot(app.main.shot(), "preview-back-from-full-screen")
        full = self.full_screen(app)
        full.focus()
        app.display.key("Escape")
        self.back_in_the_window(app, full, "Escape")
        self.assertEqual(len(players_of(app.pid)), 1)

        # Stop: the player ends, the still comes back.
        player = players_of(app.pid)[0]
        app.main.click(*PLAY_BUTTON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: not players_of(app.pid), 15, "the player to end after Stop")
        self.assertFalse(Path(f"/proc/{player}").exists())

        # The row's play icon shows while the pointer is over the thumbnail.
        self.click_play_icon(app, ROW_PLAY_ICON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: len(players_of(app.pid)) == 1, 30, "the player to start from the row's icon")
        wait_until(lambda: self.moving(app), 30, "the preview to play from the row's icon")
        self.expect_clean_exit(app, app.quit())

    def test_a_seek_while_paused_shows_the_place_sought_and_stays_paused(self):
        session = self.session("preview-paused-seek")
        clip = session.add_source("app-sparse-keys.mkv", "sparse.mkv")
        app = Vantrel(session, [str(clip)])
        app.choose_mp4_profile()
        self.start_playing(app)
        app.main.click(*PAUSE_BUTTON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: not self.moving(app), 30, "the preview to stand still after Pause")
        time_left = app.main.shot().crop(*TIME_LEFT_LABEL).rgb

        app.main.click(*SLIDER_MIDDLE)
        app.display.move(*POINTER_PARKING)
        sought = (SLIDER_MIDDLE[0] - SLIDER_TRACK[0]) / SLIDER_TRACK[2] * SPARSE_CLIP_SECONDS
        wait_until(lambda: abs(seconds_shown(self.sparse_picture(app)) - sought) < 0.5, 30,
                   f"the picture at {sought:.1f} s, between the key frames")
        # Still paused there: the labels of a player that went on and ended change as well.
        wait_until(lambda: app.main.shot().crop(*TIME_LEFT_LABEL).rgb != time_left
                   and abs(seconds_shown(self.sparse_picture(app)) - sought) < 0.5, 10,
                   "the time labels to follow the seek")
        save_shot(app.main.shot(), "preview-paused-seek")
        app.main.click(*SNAPSHOT_BUTTON)
        app.display.move(*POINTER_PARKING)
        shot = session.home / "Pictures" / "shot0001.png"
        wait_until(shot.exists, 15, "the snapshot in the snapshot folder")
        wait_until(lambda: png_size(shot) == (320, 240), 5, "the whole snapshot")
        self.assertAlmostEqual(snapshot_seconds(shot), sought, delta=0.5)
        # A player that went on would play the rest of the clip to its end by then, and the
        # preview would fall back to idle.
        player = players_of(app.pid)
        time.sleep(SPARSE_CLIP_SECONDS - sought + 2)
        self.assertEqual(players_of(app.pid), player, "the player ended while paused")
        self.assertAlmostEqual(seconds_shown(self.sparse_picture(app)), sought, delta=0.5)
        self.expect_clean_exit(app, app.quit())

    def test_a_dvd_title_plays_from_the_dvd_rows_icon(self):
        session = self.session("preview-dvd")
        session.seed_defaults()
        dvd = make_dvd(session.sources)
        app = Vantrel(session)
        app.load_dvd_folder(dvd)
        DvdRows.choose_full_title_profile(self, app)
        session.wait_for_log("DVD has 3 titles")
        self.click_play_icon(app, DVD_ROW_PLAY_ICON)
        app.display.move(*POINTER_PARKING)
        wait_until(lambda: len(players_of(app.pid)) == 1, 30, "the player to start on the DVD")
        wait_until(lambda: self.shows_test_picture(app), 30, "the title's first frame in the preview", interval=0.05)
        save_shot(app.main.shot(), "preview-dvd-playing")
        # The 3 s title plays to its end and its player ends with it.
        wait_until(lambda: not players_of(app.pid), 30, "the player to end with the title")
        self.expect_clean_exit(app, app.quit())

    def test_a_file_deleted_after_it_was_added_is_refused_with_a_message(self):
        session = self.session("preview-deleted")
        clip = session.add_source("app-clip.mp4", "gone.mp4")
        app = Vantrel(session, [str(clip)])
        app.choose_mp4_profile()
        app.main.click(*FIRST_ROW_BLANK)
        clip.unlink()
        before = app.window_ids()
        app.main.click(*PLAY_BUTTON)
        alert = app.alert(before, "the alert on the unplayable file")
        save_shot(alert.shot(), "preview-deleted-alert")
        self.assertEqual(players_of(app.pid), [])
        app.dismiss(alert)
        self.expect_clean_exit(app, app.quit())


if __name__ == "__main__":
    cases = {"preview": Preview}
    sys.exit(run_cases(cases[sys.argv[1]]))
