#!/usr/bin/env python3
"""About, the media information window (closed from the keyboard) and the profile settings panel
as a user reaches them in the built program: real windows on a private X server, mouse and keys
from xdotool, a stand-in mail program on PATH, and a conversion with the size and bitrate set in
the panel checked with ffprobe.
Usage: vantrel_e2e_panels.py panels"""

import json
import os
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_support import run_cases, save_shot, wait_until  # noqa: E402
from vantrel_e2e import E2ETest, LIST_ORIGIN, Vantrel  # noqa: E402

# The private X server's screen.
SCREEN = (1280, 900)
# The toolbar's Contact button (the About sheet), counted from the window's right edge.
CONTACT_FROM_TOP_RIGHT = (49, 50)
# In the About sheet, from its top left: the support link.
ABOUT_SUPPORT_LINK_Y = 128
# The first row's profile icon: its right half edits the profile (from the row's top left).
PROFILE_EDIT_IN_ROW = (557, 43)
# The first row's Info button (from the row's top left).
INFO_IN_ROW = (141, 96)
# Controls of the settings panel in English, from its top left.
SETTINGS = {"customize": (416, 172), "width": (172, 172), "model": (212, 268), "bitrate": (335, 268),
            "ok": (491, 505)}


def probe_video(path):
    found = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=width,height,bit_rate", "-of", "json", str(path)],
                           capture_output=True, text=True, timeout=60, check=True)
    return json.loads(found.stdout)["streams"][0]


class Panels(E2ETest):
    def test_about_information_and_settings_panel(self):
        session = self.session("panels")
        session.seed_defaults()
        source = session.add_source("app-clip.mp4", "harbour.mp4")
        # A mail program that takes nothing: the sheet must say so. It writes down what it got.
        mail_bin = session.root / "mail-bin"
        mail_bin.mkdir()
        record = session.root / "mail-argv"
        stand_in = mail_bin / "xdg-email"
        stand_in.write_text(f"#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '{record}'\nexit 3\n")
        stand_in.chmod(0o755)
        app = Vantrel(session, [source], env={"PATH": f"{mail_bin}:{os.environ['PATH']}"})
        session.wait_for_log(f"create video node ok {source}")
        app.choose_mp4_profile()

        # About from the toolbar: name and version; Contact reaches the mail program with the
        # address as its last argument, and the sheet tells that nothing took the message.
        before = app.window_ids()
        width = app.main.geometry()[2]
        app.main.click(width - CONTACT_FROM_TOP_RIGHT[0], CONTACT_FROM_TOP_RIGHT[1])
        about = app.new_window(before, "the About sheet")
        app.picture(about, "about-en")
        picture = about.shot()
        _, _, about_width, _ = about.geometry()
        about.click(about_width // 2, ABOUT_SUPPORT_LINK_Y)
        wait_until(lambda: record.exists(), 20, "the mail program to be started")
        arguments = record.read_bytes().split(b"\0")[:-1]
        self.assertEqual(arguments[-1], b"support@quillora.com")
        self.assertEqual(arguments[:2], [b"--utf8", b"--subject"])
        self.assertRegex(arguments[2].decode(), r"^Vantrel \[1090\] \([0-9.]+\)$")
        self.assertEqual(arguments[3:], [b"--body", b"", b"support@quillora.com"])
        app.changed(about, picture, "the sheet to tell that no mail program started")
        app.picture(about, "about-no-mail-en")
        about.focus()
        self.display.key("Return")
        app.gone(about, "the About sheet to close on Return")

        # The information window from the row's Info button.
        before = app.window_ids()
        app.main.click(LIST_ORIGIN[0] + INFO_IN_ROW[0], LIST_ORIGIN[1] + INFO_IN_ROW[1])
        info = app.new_window(before, "the information window")
        self.assertEqual(info.name, "harbour.mp4")
        # No room beside the main window on this screen: the window goes to the screen's middle.
        ix, iy, iw, ih = info.geometry()
        mx, _, mw, _ = app.main.geometry()
        self.assertTrue(mx < iw and SCREEN[0] - (mx + mw) < iw, "a case with room beside it")
        self.assertEqual((ix, iy), ((SCREEN[0] - iw) // 2, (SCREEN[1] - ih) // 2))
        app.picture(info, "media-info-en")
        self.assertTrue(app.main.has_focus() or not info.has_focus(), "the window took the keyboard")
        # Given the keyboard, it closes on Escape, and shown again, on Ctrl+W.
        for key in ("Escape", "ctrl+w"):
            if key != "Escape":
                before = app.window_ids()
                app.main.click(LIST_ORIGIN[0] + INFO_IN_ROW[0], LIST_ORIGIN[1] + INFO_IN_ROW[1])
                info = app.new_window(before, "the information window once more")
            info.focus()
            self.display.key(key)
            app.gone(info, f"the information window to close on {key}")

        # The settings panel from the row's profile icon: a custom 1280 x 720 and a constant
        # 2000 kbit/s, then a conversion.
        before = app.window_ids()
        app.main.click(LIST_ORIGIN[0] + PROFILE_EDIT_IN_ROW[0], LIST_ORIGIN[1] + PROFILE_EDIT_IN_ROW[1])
        panel = app.new_window(before, "the settings panel")
        app.picture(panel, "settings-panel-en")

        def click(name):
            panel.click(*SETTINGS[name])

        click("customize")
        click("width")
        self.display.key("ctrl+a")
        self.display.type("1280")
        self.display.key("Tab")
        self.display.key("ctrl+a")
        self.display.type("720")
        self.display.key("Tab")
        picture = panel.shot()
        before_menu = app.window_ids()
        click("model")
        menu = app.new_window(before_menu, "the bitrate model menu")
        # Its second item, "Constant Bitrate".
        _, _, menu_width, menu_height = menu.geometry()
        menu.click(menu_width // 2, menu_height * 3 // 4)
        app.gone(menu, "the menu to close")
        click("bitrate")
        self.display.key("ctrl+a")
        self.display.type("2000")
        self.display.key("Tab")
        app.changed(panel, picture, "the panel to show the custom size and bitrate")
        app.picture(panel, "settings-panel-custom-en")
        click("ok")
        app.gone(panel, "the settings panel to close on OK")

        before = app.window_ids()
        app.click_convert()
        progress = app.new_window(before, "the progress sheet")
        app.gone(progress, "the conversion to end", timeout=180)
        session.wait_for_log("Video Encode Did Finished")
        output = session.output / "harbour.mp4"
        self.assertTrue(output.exists(), sorted(p.name for p in session.output.iterdir()))
        video = probe_video(output)
        # The 4:3 source fills the 720 lines of the 1280 x 720 frame.
        self.assertEqual((video["width"], video["height"]), (960, 720))
        self.assertAlmostEqual(int(video["bit_rate"]) / 1000, 2000, delta=600)
        save_shot(self.display.shot(), "panels-done-en")
        self.expect_clean_exit(app, app.quit())


if __name__ == "__main__":
    sys.exit(run_cases({"panels": Panels}[sys.argv[1]]))
