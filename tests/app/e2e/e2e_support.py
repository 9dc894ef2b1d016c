"""What the end-to-end tests need to run the program as a user does: a private X server, real
input events through xdotool, screenshots, a home of its own, and patience on a loaded machine."""

import json
import os
import plistlib
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib
from pathlib import Path

BUNDLE = Path(os.environ.get("VANTREL_BUNDLE", "")).resolve()
PROGRAM = BUNDLE / "Contents" / "bin" / "vantrel"
DRAG_SOURCE = Path(os.environ.get("VANTREL_E2E_DRAG_SOURCE", ""))
FIXTURE_MAKER = Path(os.environ.get("VANTREL_E2E_FIXTURE_MAKER", ""))
DVD_FIXTURE_MAKER = Path(os.environ.get("VANTREL_E2E_DVD_FIXTURE_MAKER", ""))
LOCALE_MAKER = Path(os.environ.get("VANTREL_E2E_LOCALE_MAKER", ""))
LOCALES = Path(os.environ.get("VANTREL_E2E_LOCALES", "/tmp/vantrel-e2e-locales"))
MEDIA_CACHE = Path(os.environ.get("VANTREL_E2E_MEDIA", "/tmp/vantrel-e2e-media"))
SHOTS = Path(os.environ.get("VANTREL_E2E_SHOTS", "/tmp/vantrel-e2e-shots"))

# Debug builds with sanitizers start slowly, and CI runs the other suites beside these.
SLOW = float(os.environ.get("VANTREL_E2E_TIME_SCALE", "1"))

NOBODY = 65534


def program_asan_options():
    """The sanitizer options the suite runs with, less the strict string checks: the X keyboard
    library that Qt's X11 platform loads duplicates a string it does not end with a zero byte,
    which those checks report before the program's own code has run."""
    options = os.environ.get("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0").split(":")
    return ":".join(o for o in options if o and not o.startswith("strict_string_checks"))

class XdoFailure(RuntimeError):
    """xdotool ended with a failure; what it wrote to standard error is kept."""

    def __init__(self, message, stderr):
        super().__init__(message)
        self.stderr = stderr


class Timeout(AssertionError):
    pass


def wait_until(predicate, timeout, what, interval=0.2):
    """Polls predicate until it returns something true, which is returned."""
    deadline = time.monotonic() + timeout * SLOW
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"timed out after {timeout * SLOW:.0f} s waiting for {what}")
        time.sleep(interval)


def make_media():
    subprocess.run([str(FIXTURE_MAKER), str(MEDIA_CACHE)], check=True)
    return MEDIA_CACHE


def make_dvd(folder):
    """The tiny DVD's folder, made once into the media cache and copied into folder."""
    cache = MEDIA_CACHE / "dvd"
    subprocess.run([str(DVD_FIXTURE_MAKER), str(cache)], check=True)
    target = Path(folder) / "TINYDVD"
    shutil.copytree(cache / "TINYDVD", target)
    return target


def desktop_locale(name):
    """What a German or French desktop sets for the programs it starts (name "de_DE.UTF-8" or
    "fr_FR.UTF-8"): its locale for every category, from the folder the build makes them in
    (LOCPATH), as a fresh machine has none. A locale the C library cannot load would leave the
    program in "C", writing numbers with a point, and the run would prove nothing: it is raised."""
    subprocess.run([str(LOCALE_MAKER), str(LOCALES)], check=True)
    env = {"LOCPATH": str(LOCALES), "LANG": name}
    own = ("LC_", "LANG", "LOCPATH")
    check = "import locale; locale.setlocale(locale.LC_ALL, ''); print(locale.localeconv()['decimal_point'])"
    found = subprocess.run([sys.executable, "-c", check], capture_output=True, text=True, timeout=30,
                           env={**{k: v for k, v in os.environ.items() if not k.startswith(own)}, **env})
    if found.returncode != 0 or found.stdout.strip() != ",":
        said = (found.stderr.strip().splitlines() or [repr(found.stdout.strip())])[-1]
        raise AssertionError(f"the locale {name} is not usable from {LOCALES}: {said}")
    return env


# --- pictures


# The tallest caret a text field of the program draws, in pixels.
CARET_HEIGHT_LIMIT = 40


class Image:
    """An RGB picture: rows of bytes, three to a pixel."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def from_xwd(frame, region=None):
        """The picture in an XWD file open for reading, or the region (x, y, width, height) of it:
        only the rows of a region are read, so that a small one is a cheap look."""
        fields = struct.unpack(">25I", frame.read(100))
        header_size, _, pixmap_format, _, width, height = fields[:6]
        byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
        masks, ncolors = fields[14:17], fields[19]
        if pixmap_format != 2 or bits_per_pixel not in (24, 32):
            raise ValueError("only true-colour screenshots are read")
        x, y, w, h = region or (0, 0, width, height)
        x, y = max(0, x), max(0, y)
        w, h = max(0, min(w, width - x)), max(0, min(h, height - y))
        size = bits_per_pixel // 8
        frame.seek(header_size + ncolors * 12 + y * bytes_per_line)
        data = frame.read(h * bytes_per_line)
        shifts = [(m & -m).bit_length() - 1 for m in masks]
        rgb = bytearray(w * h * 3)
        for r in range(h):
            row = data[r * bytes_per_line + x * size : r * bytes_per_line + (x + w) * size]
            out = memoryview(rgb)[r * w * 3 : (r + 1) * w * 3]
            if byte_order == 0 and shifts == [16, 8, 0]:
                # The usual little-endian layout, blue first: copied bytewise.
                out[0::3], out[1::3], out[2::3] = row[2::size], row[1::size], row[0::size]
                continue
            for c in range(w):
                p = int.from_bytes(row[c * size : (c + 1) * size], "little" if byte_order == 0 else "big")
                out[c * 3 : c * 3 + 3] = bytes((p & m) >> s for m, s in zip(masks, shifts))
        return Image(w, h, bytes(rgb))

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i : i + 3])

    def crop(self, x, y, width, height):
        x, y = max(0, x), max(0, y)
        width, height = min(width, self.width - x), min(height, self.height - y)
        rows = []
        for r in range(height):
            start = ((y + r) * self.width + x) * 3
            rows.append(self.rgb[start : start + width * 3])
        return Image(width, height, b"".join(rows))

    def save_png(self, path):
        path = Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        line = self.width * 3
        raw = b"".join(b"\0" + self.rgb[r * line : (r + 1) * line] for r in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        body = chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
        path.write_bytes(b"\x89PNG\r\n\x1a\n" + body)
        return path

    def column_runs(self, y, is_ink):
        """The [start, end) spans of x on row y whose pixels is_ink accepts."""
        runs, start = [], None
        for x in range(self.width):
            ink = is_ink(self.pixel(x, y))
            if ink and start is None:
                start = x
            elif not ink and start is not None:
                runs.append((start, x))
                start = None
        if start is not None:
            runs.append((start, self.width))
        return runs

    def differs_beyond_a_caret(self, other):
        """Whether the pictures differ by more than a text field's blinking caret: a caret flips
        between two looks of a settled window, so a difference no wider than two columns and no
        taller than a line of text does not count."""
        if (self.width, self.height) != (other.width, other.height):
            return True
        if self.rgb == other.rgb:
            return False
        stride, columns, rows = self.width * 3, set(), 0
        for y in range(self.height):
            a, b = self.rgb[y * stride : (y + 1) * stride], other.rgb[y * stride : (y + 1) * stride]
            if a == b:
                continue
            rows += 1
            differing = [i for i in range(0, stride, 3) if a[i : i + 3] != b[i : i + 3]]
            columns.update((differing[0] // 3, differing[-1] // 3))
            if max(columns) - min(columns) > 1 or rows > CARET_HEIGHT_LIMIT:
                return True
        return False

    def distinct_colours(self):
        return len({self.rgb[i : i + 3] for i in range(0, len(self.rgb), 3)})


def dark(pixel, limit=110):
    return sum(pixel) < 3 * limit


# --- the X server and its windows


class Window:
    def __init__(self, display, wid):
        self.display, self.id = display, wid

    @property
    def name(self):
        return self.display.xdo_quiet("getwindowname", self.id) or ""

    @property
    def pid(self):
        text = self.display.xdo_quiet("getwindowpid", self.id)
        return int(text) if text and text.isdigit() else None

    def geometry(self):
        """(x, y, width, height) on the screen."""
        out = self.display.xdo("getwindowgeometry", "--shell", self.id)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def focus(self):
        # Without a window manager nobody hands out the keyboard focus: take it, then wait for it.
        self.display.xdo_quiet("windowraise", self.id)
        self.display.xdo_quiet("windowfocus", "--sync", self.id)
        wait_until(self.has_focus, 10, f"focus on {self.name!r}")

    def has_focus(self):
        return self.display.xdo_quiet("getwindowfocus") == str(self.id)

    def click(self, x, y, button=1):
        """Clicks at (x, y) inside the window."""
        wx, wy, _, _ = self.geometry()
        self.display.click(wx + x, wy + y, button)

    def shot(self):
        x, y, w, h = self.geometry()
        return self.display.shot().crop(x, y, w, h)

    def __repr__(self):
        return f"Window({self.id}, {self.name!r})"


class Display:
    """A private Xvfb; the number is picked by the server itself, so parallel tests never clash.
    Screenshots read the server's frame buffer file: asking the server for the root window's
    picture returns black where a window lies wholly over another."""

    def __init__(self, width=1280, height=900):
        self.frame_folder = tempfile.mkdtemp(prefix="vantrel-e2e-screen-")
        self.log_path = Path(self.frame_folder) / "Xvfb.log"
        self.size = (width, height)
        self.server = None
        # A server that reports its number yet refuses the first client has been seen once in CI;
        # such a server is replaced, and its log goes into the error if none comes up.
        for _ in range(3):
            if self.start_server():
                return
        raise RuntimeError(f"Xvfb did not start:\n{self.log()}")

    def start_server(self):
        if self.server is not None:
            self.stop_server()
        read_end, write_end = os.pipe()
        with open(self.log_path, "ab") as log:
            self.server = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{self.size[0]}x{self.size[1]}x24",
                 "-ac", "-nolisten", "tcp", "-fbdir", self.frame_folder],
                pass_fds=(write_end,),
                stdout=log,
                stderr=log,
            )
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            return False
        self.name = f":{number}"
        self.env = {"DISPLAY": self.name}
        try:
            wait_until(self.answers, 10, f"the X server {self.name} to take clients", interval=0.1)
        except Timeout:
            return False
        return True

    def answers(self):
        """Whether a client can connect now."""
        if self.server.poll() is not None:
            raise Timeout(f"the X server {self.name} ended ({self.server.returncode})")
        return self.takes_clients()

    def log(self):
        try:
            return self.log_path.read_text(errors="replace")[-3000:]
        except OSError:
            return ""

    def state(self):
        """What to say about the server when a client could not reach it."""
        if self.server.poll() is not None:
            return f"the X server {self.name} has ended ({self.server.returncode}); its log:\n{self.log()}"
        reachable = "takes clients" if self.takes_clients() else "refuses clients"
        return f"the X server {self.name} runs and {reachable}; its log:\n{self.log()}"

    def stop_server(self):
        self.server.terminate()
        try:
            self.server.wait(10)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()

    def close(self):
        self.stop_server()
        shutil.rmtree(self.frame_folder, ignore_errors=True)

    def xdo(self, *args):
        try:
            result = subprocess.run(["xdotool", *map(str, args)], env={**os.environ, **self.env},
                                    capture_output=True, text=True, timeout=30)
        except subprocess.TimeoutExpired:
            raise RuntimeError(f"xdotool {' '.join(map(str, args))}: no answer in 30 s")
        if result.returncode != 0:
            raise XdoFailure(f"xdotool {' '.join(map(str, args))}: {result.stderr.strip()}", result.stderr)
        return result.stdout.strip()

    def xdo_quiet(self, *args):
        """xdotool's answer, or None when it found nothing or the window it was given is gone, as
        windows may go at any moment; any other failure is raised."""
        try:
            return self.xdo(*args)
        except XdoFailure as failure:
            if not failure.stderr.strip() or "BadWindow" in failure.stderr:
                return None
            raise

    def takes_clients(self):
        """Whether a client can connect to the server now."""
        try:
            self.xdo("getdisplaygeometry")
            return True
        except XdoFailure:
            return False

    def windows(self, pid=None):
        """The visible top-level windows, all of them or one process's."""
        criteria = ["--pid", pid] if pid is not None else ["--name", "."]
        out = self.xdo_quiet("search", "--all", "--onlyvisible", *criteria) or ""
        return [Window(self, wid) for wid in out.split()]

    def shot(self, region=None):
        """The screen, or the region (x, y, width, height) of it."""
        with open(Path(self.frame_folder) / "Xvfb_screen0", "rb") as frame:
            return Image.from_xwd(frame, region)

    def move(self, x, y):
        # xdotool's --sync waits for the pointer to leave where it is: over a window, a move to the
        # place it already has would hang for many seconds (clicks repeated on one spot did).
        where = dict(line.split("=", 1) for line in self.xdo("getmouselocation", "--shell").splitlines())
        if (int(where["X"]), int(where["Y"])) != (x, y):
            self.xdo("mousemove", "--sync", x, y)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xdo("click", button)

    def key(self, *keys):
        self.xdo("key", "--delay", 60, *keys)

    def type(self, text):
        self.xdo("type", "--delay", 30, text)

    def drag(self, start, end, steps=20):
        """Presses at start, moves to end in steps with the button held, and releases there."""
        self.move(*start)
        self.xdo("mousedown", 1)
        try:
            for i in range(1, steps + 1):
                self.move(*(a + (b - a) * i // steps for a, b in zip(start, end)))
                time.sleep(0.05)
            time.sleep(0.3)  # the target answers the last position before the drop
        finally:
            self.xdo("mouseup", 1)


# --- the program in a home of its own


class Session:
    """A user's home, folders and the running program; `user` NOBODY runs it as an ordinary user.
    The program runs in English on an American desktop, or in the desktop `locale` that names
    (desktop_locale)."""

    def __init__(self, display, name, user=None, locale=None):
        self.display, self.name, self.user = display, name, user
        self.locale = desktop_locale(locale) if locale else {"LANG": "en_US.UTF-8"}
        self.root = Path(tempfile.mkdtemp(prefix=f"vantrel-e2e-{name}-"))
        self.home = self.root / "home"
        self.sources = self.home / "Videos" / "sources"
        self.output = self.home / "Videos" / "converted"
        self.config = self.home / ".config"
        self.data = self.home / ".local" / "share"
        self.runtime = self.root / "run"
        self.tmp = self.root / "tmp"
        folders = (self.sources, self.output, self.config, self.data, self.home / ".cache", self.runtime, self.tmp)
        for folder in folders:
            folder.mkdir(parents=True, exist_ok=True)
        self.runtime.chmod(0o700)
        # The sanitizer reads its suppressions as the program's user, who may not enter the
        # checkout (one in a folder only root may enter): it gets a copy in the session's folder.
        self.suppressions = self.root / "lsan.supp"
        shutil.copyfile(Path(__file__).resolve().parent / "lsan.supp", self.suppressions)
        self.suppressions.chmod(0o644)
        self.processes = []
        self.log_path = self.data / "Quillora" / "Vantrel" / "Vantrel.log"
        self.defaults_path = self.config / "Quillora" / "Vantrel.plist"

    @property
    def env(self):
        own = ("XDG_", "LC_", "LANG", "LOCPATH", "VANTREL_", "QT_")
        env = {k: v for k, v in os.environ.items() if not k.startswith(own)}
        env.update(self.display.env)
        env.update(
            HOME=str(self.home),
            XDG_CONFIG_HOME=str(self.config),
            XDG_DATA_HOME=str(self.data),
            XDG_CACHE_HOME=str(self.home / ".cache"),
            XDG_RUNTIME_DIR=str(self.runtime),
            TMPDIR=str(self.tmp),
            QT_QPA_PLATFORM="xcb",
            # Nothing in a test may open a browser or a file manager.
            BROWSER="true",
            ASAN_OPTIONS=program_asan_options(),
            LSAN_OPTIONS=f"suppressions={self.suppressions}",
        )
        env.update(self.locale)
        return env

    def add_source(self, cached_name, name):
        target = self.sources / name
        shutil.copyfile(MEDIA_CACHE / cached_name, target)
        return target

    def seed_defaults(self, language=None, output=None):
        """Writes the user defaults as the program keeps them: the settings archive under
        kApplicationSetting002, marked as written by this version so no first-run page opens."""
        with open(BUNDLE / "Contents" / "Info.plist", "rb") as info:
            version = plistlib.load(info)["CFBundleShortVersionString"]
        app_setting = {
            "$class": "DNAppSetting",
            "fields": {
                "video_output_folder": str(output or self.output),
                "audioLanguage": "English",
                "snapshotDirectory": str(self.home),
                "shutdown_when_done": False,
                "open_folder_when_done": False,
                "add_2_itunes_lib": False,
                "update_check_mode": 4,
            },
        }
        setting = {"$class": "DNSetting", "fields": {"runningVersion": version, "appSetting": app_setting}}
        archive = {"$version": 1, "$root": setting}
        defaults = self.read_defaults()
        defaults["kApplicationSetting002"] = plistlib.dumps(archive, fmt=plistlib.FMT_BINARY)
        if language:
            defaults["kAppCustomizeLanguage"] = language
        self.defaults_path.parent.mkdir(parents=True, exist_ok=True)
        self.defaults_path.write_bytes(plistlib.dumps(defaults, fmt=plistlib.FMT_XML))

    def read_defaults(self):
        """The stored settings; none before the first are written. A damaged or unreadable file is
        raised, not taken for an empty one."""
        try:
            with open(self.defaults_path, "rb") as stored:
                return plistlib.load(stored)
        except FileNotFoundError:
            return {}

    def give_to_user(self):
        """Hands the session's folders to the ordinary user the program will run as (never a
        linked bundle, whose files are the build tree's own); a program run as the tests' own user
        owns them already."""
        if self.user is None:
            return
        bundle = self.root / BUNDLE.name
        for path in [self.root, *self.root.rglob("*")]:
            if path != bundle and bundle not in path.parents:
                os.lchown(path, NOBODY, NOBODY)

    def as_user(self, argv):
        if self.user is None:
            return argv
        return ["setpriv", f"--reuid={self.user}", f"--regid={self.user}", "--clear-groups", *argv]

    def program(self):
        """The program, where the user can reach it: a build tree under a private folder (a
        checkout in root's home, say) is linked into the session's own."""
        if self.user is None or subprocess.run(self.as_user(["test", "-x", str(PROGRAM)])).returncode == 0:
            return PROGRAM
        bundle = self.root / BUNDLE.name
        if not bundle.exists():
            try:
                shutil.copytree(BUNDLE, bundle, symlinks=True, copy_function=os.link)
            except OSError:
                shutil.rmtree(bundle, ignore_errors=True)
                shutil.copytree(BUNDLE, bundle, symlinks=True)
        return bundle / PROGRAM.relative_to(BUNDLE)

    def command(self, files, wrapper=()):
        return [*wrapper, *self.as_user([str(self.program()), *map(str, files)])]

    def start(self, files=(), wrapper=(), env=None):
        index = len(self.processes)
        out = open(self.root / f"program-{index}.out", "wb")
        process = subprocess.Popen(self.command(files, wrapper), env={**self.env, **(env or {})}, stdout=out,
                                   stderr=subprocess.STDOUT, cwd=self.home, start_new_session=True)
        process.output_path = out.name
        out.close()
        self.processes.append(process)
        return process

    def adopt(self, pid):
        """A copy of the program that another process started (the relauncher's)."""
        process = Adopted(pid, self.processes[0].output_path)
        self.processes.append(process)
        return process

    def run_once(self, files, timeout=60):
        """A launch that must end by itself (the second copy handing its files over)."""
        process = self.start(files)
        try:
            process.wait(timeout * SLOW)
        except subprocess.TimeoutExpired:
            raise Timeout(f"a second launch with {files} did not end within {timeout * SLOW:.0f} s")
        return process.returncode, Path(process.output_path).read_text(errors="replace")

    def main_window(self, process, timeout=90):
        def find():
            if process.poll() is not None:
                raise AssertionError(
                    f"the program ended ({process.returncode}) before showing its window:\n{self.output_of(process)}"
                    f"\n{self.display.state()}")
            found = [w for w in self.display.windows(pid=process.pid) if w.geometry()[2] >= 800]
            return found[0] if found else None

        return wait_until(find, timeout, "the main window")

    def windows(self, process):
        return self.display.windows(pid=process.pid)

    def output_of(self, process):
        return Path(process.output_path).read_text(errors="replace")[-4000:]

    def log(self):
        try:
            return self.log_path.read_text(errors="replace")
        except FileNotFoundError:
            return ""

    def wait_for_log(self, text, count=1, timeout=60):
        return wait_until(lambda: self.log().count(text) >= count, timeout, f"{count} x {text!r} in the log")

    def close(self, keep=False):
        for process in self.processes:
            if process.poll() is None:
                # The program's engines run in its process group.
                if isinstance(process, subprocess.Popen):
                    os.killpg(process.pid, signal.SIGKILL)
                else:
                    process.kill()
                process.wait()
        if not keep:
            shutil.rmtree(self.root, ignore_errors=True)


class Adopted:
    """A process that is not our child: it can be watched and ended, but its exit status is not ours
    to read (returncode stays None)."""

    def __init__(self, pid, output_path):
        self.pid, self.output_path, self.returncode = pid, output_path, None

    def poll(self):
        try:
            state = Path(f"/proc/{self.pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
        except (FileNotFoundError, IndexError):
            return 0
        return 0 if state in ("Z", "X") else None

    def wait(self, timeout=None):
        try:
            wait_until(self.ended, (timeout or 3600) / SLOW, f"process {self.pid} to end")
        except Timeout:
            raise subprocess.TimeoutExpired(str(self.pid), timeout)
        return None

    def ended(self):
        return self.poll() is not None

    def send_signal(self, sig):
        try:
            os.kill(self.pid, sig)
        except ProcessLookupError:
            pass

    def kill(self):
        self.send_signal(signal.SIGKILL)


def process_group(pgid):
    """The processes still in the group (a program started in a session of its own keeps its
    engines in it), with their command lines."""
    found = {}
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(")", 1)[1].split()
            if int(fields[2]) == pgid and fields[0] not in ("Z", "X"):
                found[int(stat.parent.name)] = (stat.parent / "cmdline").read_bytes().replace(b"\0", b" ").decode(
                    errors="replace")
        except (FileNotFoundError, ProcessLookupError, IndexError, ValueError):
            pass
    return found


def save_shot(image, name):
    """Keeps a picture in the build tree for people to look at."""
    return image.save_png(SHOTS / f"{name}.png")


def probe(path):
    """What ffprobe finds in an output: its container, the frames it counts in each video stream,
    and what decoding the whole file reports (nothing, when it decodes cleanly)."""
    found = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-show_entries",
         "format=format_name:stream=codec_type,nb_read_frames", "-of", "json", str(path)],
        capture_output=True,
        text=True,
        timeout=120,
    )
    decoded = subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-i", str(path), "-f", "null", "-"],
                             capture_output=True, text=True, timeout=120)
    if found.returncode != 0:
        return {"container": None, "video_frames": [], "problems": found.stderr.strip()}
    info = json.loads(found.stdout)
    return {
        "container": info.get("format", {}).get("format_name"),
        "video_frames": [int(stream.get("nb_read_frames", 0))
                         for stream in info.get("streams", []) if stream.get("codec_type") == "video"],
        "problems": decoded.stderr.strip(),
    }


# --- running the cases


SKIPPED_EXIT_CODE = 77  # the tests' SKIP_RETURN_CODE: CTest reports them as skipped


def run_cases(case_class):
    """Runs the cases of one class and answers the exit status: a run whose cases passed with some
    skipped ends with SKIPPED_EXIT_CODE. Each skipped case is printed with its reason and appended
    to the file that VANTREL_SKIPPED_LOG names, where scripts/test collects them."""
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(case_class)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if not result.skipped:
        return 0
    lines = [f"{test.id()}\t{' '.join(str(reason).split())}\n" for test, reason in result.skipped]
    for line in lines:
        print(f"skipped case: {line}", end="")
    log = os.environ.get("VANTREL_SKIPPED_LOG")
    if log:
        with open(log, "a") as out:
            for line in lines:
                out.write(line)
                out.flush()
    return SKIPPED_EXIT_CODE
