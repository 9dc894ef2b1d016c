#!/usr/bin/env python3
"""Preferences and the update check as a user meets them, on a private X server with xdotool: a
folder chosen in Preferences shows in the main window and takes the next conversion; the update
list on a server of the test's own on 127.0.0.1, named in the settings, opens the wizard at launch
with a newer version, and Check for Updates shows the failure when the server loses the list.
Damaged property lists, as a settings file and as the served update list, stop nothing.
Usage: preferences_e2e.py preferences|updates|damaged_lists"""

import base64
import http.server
import plistlib
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from e2e_support import run_cases, wait_until  # noqa: E402
from vantrel_e2e import E2ETest, Vantrel  # noqa: E402

# In the Preferences sheet, from its top right: the output folder's Choose button; Done from its
# bottom right.
OUTPUT_CHOOSE_FROM_TOP_RIGHT = (146, 33)
DONE_FROM_BOTTOM_RIGHT = (60, 34)
# The toolbar's Updates button from the main window's top right; in the wizard, Close from its
# bottom right.
UPDATES_BUTTON_FROM_TOP_RIGHT = (128, 50)
CLOSE_FROM_BOTTOM_RIGHT = (68, 36)


class UpdateListServer:
    """Serves /vantrel.plist on 127.0.0.1 from `body`; None answers 404."""

    def __init__(self, body):
        self.body = body
        self.requests = []
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                owner.requests.append((self.path, dict(self.headers)))
                if self.path != "/vantrel.plist" or owner.body is None:
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Type", "application/xml")
                self.send_header("Content-Length", str(len(owner.body)))
                self.end_headers()
                self.wfile.write(owner.body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    @property
    def url(self):
        return f"http://127.0.0.1:{self.server.server_address[1]}/vantrel.plist"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


# A binary property list that once ended the program: a set holding a dictionary whose key has a NUL.
DAMAGED_LIST = base64.b64decode(
    "YnBsaXN0MDDOAQMFCgwOEAIEBgsNDxFVYnl0ZXNEAAEC/1Vjb3VudBP/////////1lRsaXN0ogcIUWHWAQMKDA4QCQQLDQ8R"
    "RAABAv9UcgEAYQAAAuHpAGYA6QAgicaYkVJvbglUcmF0UUDr+CM9ZYUeuFR3aGVuM0G/GGaAEAQACBcdIig2OTM7SFFRUVFR"
    "UVFRUVFRUVFRTVJhZGVqc3gAAAAAAAABAQAAAAAAAAASAAAAAAAAAAAAAAAAAAAAgQ==")


def update_list(version):
    return plistlib.dumps({"LastestVersion": version, "DownloadURLReg": "https://www.quillora.test/get"})


def wizard_from_toolbar(app, server, fetches, shot):
    """Clicks Updates in the toolbar; the wizard is shown once it has made the `fetches`th request."""
    before = app.window_ids()
    _, _, main_width, _ = app.main.geometry()
    app.main.click(main_width - UPDATES_BUTTON_FROM_TOP_RIGHT[0], UPDATES_BUTTON_FROM_TOP_RIGHT[1])
    wizard = app.new_window(before, "the update wizard from the toolbar")
    wait_until(lambda: len(server.requests) >= fetches, 30, "the wizard's fetch")
    time.sleep(1.5)  # its result view follows the bar
    app.picture(wizard, shot)
    return wizard


def close_wizard(app, wizard, what):
    _, _, width, height = wizard.geometry()
    wizard.click(width - CLOSE_FROM_BOTTOM_RIGHT[0], height - CLOSE_FROM_BOTTOM_RIGHT[1])
    app.gone(wizard, what)


def app_setting_fields(session):
    defaults = session.read_defaults()
    archive = plistlib.loads(defaults["kApplicationSetting002"])
    return defaults, archive, archive["$root"]["fields"]["appSetting"]["fields"]


def seed(session, update_mode=None, update_list_url=None):
    session.seed_defaults()
    defaults, archive, fields = app_setting_fields(session)
    if update_mode is not None:
        fields["update_check_mode"] = update_mode
    defaults["kApplicationSetting002"] = plistlib.dumps(archive, fmt=plistlib.FMT_BINARY)
    if update_list_url:
        defaults["DNUpdateListAddress"] = update_list_url
    session.defaults_path.write_bytes(plistlib.dumps(defaults, fmt=plistlib.FMT_XML))


class Preferences(E2ETest):
    def test_a_folder_chosen_in_preferences_shows_and_takes_the_next_conversion(self):
        session = self.session("preferences")
        seed(session)
        chosen = session.home / "Videos" / "Chosen in Preferences"
        chosen.mkdir(parents=True)
        source = session.add_source("app-clip.mp4", "holiday.mp4")
        app = Vantrel(session, [source])
        session.wait_for_log(f"create video node ok {source}")
        app.choose_mp4_profile()
        main_before = app.main.shot()

        before = app.window_ids()
        app.main.focus()
        self.display.key("ctrl+comma")
        sheet = app.new_window(before, "the Preferences sheet")
        app.picture(sheet, "preferences-sheet-en")
        _, _, width, height = sheet.geometry()
        sheet_before = sheet.shot()
        app.type_into_panel(
            lambda: sheet.click(width - OUTPUT_CHOOSE_FROM_TOP_RIGHT[0], OUTPUT_CHOOSE_FROM_TOP_RIGHT[1]),
            chosen, "the folder panel")
        session.wait_for_log(f"Output folder: {chosen}")
        app.changed(sheet, sheet_before, "the sheet to show the chosen folder")
        sheet.click(width - DONE_FROM_BOTTOM_RIGHT[0], height - DONE_FROM_BOTTOM_RIGHT[1])
        app.gone(sheet, "the Preferences sheet to close after Done")
        app.changed(app.main, main_before, "the main window to show the chosen folder")
        app.picture(app.main, "main-window-chosen-folder-en")

        before = app.window_ids()
        app.click_convert()
        progress = app.new_window(before, "the progress sheet")
        app.gone(progress, "the conversion to end", timeout=180)
        session.wait_for_log("Video Encode Did Finished")
        app.no_alert_follows()
        self.assertEqual(sorted(p.name for p in chosen.iterdir()), ["holiday.mp4"])
        self.assertEqual(list(session.output.iterdir()), [], "nothing went to the old folder")
        self.expect_playable_mp4(chosen / "holiday.mp4")

        self.expect_clean_exit(app, app.quit())
        _, _, fields = app_setting_fields(session)
        self.assertEqual(fields["video_output_folder"], str(chosen), "the choice is kept for the next start")


class Updates(E2ETest):
    def test_a_newer_version_opens_the_wizard_at_launch_and_a_lost_list_shows_the_failure(self):
        server = UpdateListServer(update_list("999.0"))
        self.addCleanup(server.close)
        session = self.session("updates")
        seed(session, update_mode=0, update_list_url=server.url)

        app = Vantrel(session)
        wizard = app.new_window({app.main.id}, "the update wizard opened by the launch-time check", timeout=60)
        # The wizard fetches once more itself; its result view follows the bar.
        wait_until(lambda: len(server.requests) >= 2, 30, "the wizard's own fetch")
        time.sleep(1.5)
        app.picture(wizard, "update-wizard-result-en")
        for path, headers in server.requests:
            self.assertEqual(path, "/vantrel.plist")
            self.assertFalse({"Cookie", "User-Agent", "Authorization"} & set(headers), headers)
        close_wizard(app, wizard, "the wizard to close")
        defaults = session.read_defaults()
        self.assertIn("global_check_update_time", defaults)

        server.body = None
        wizard = wizard_from_toolbar(app, server, 3, "update-wizard-failure-en")
        session.wait_for_log("The update check failed")
        close_wizard(app, wizard, "the wizard to close after the failure")

        self.expect_clean_exit(app, app.quit())


class DamagedLists(E2ETest):
    def test_a_damaged_settings_file_and_update_list_stop_nothing(self):
        # The settings file: set aside byte for byte, the window opens on defaults.
        session = self.session("damaged-settings")
        session.defaults_path.parent.mkdir(parents=True, exist_ok=True)
        session.defaults_path.write_bytes(DAMAGED_LIST)
        app = Vantrel(session)
        aside = session.defaults_path.with_name(session.defaults_path.name + ".damaged")
        self.assertEqual(aside.read_bytes(), DAMAGED_LIST)
        app.picture(app.main, "main-window-after-damaged-settings")
        self.expect_clean_exit(app, app.quit())
        self.assertIsInstance(session.read_defaults(), dict, "fresh settings were written at quit")

        # The update list: the launch-time check finds nothing and says nothing; a later check runs.
        server = UpdateListServer(DAMAGED_LIST)
        self.addCleanup(server.close)
        session = self.session("damaged-update-list")
        seed(session, update_mode=0, update_list_url=server.url)
        app = Vantrel(session)
        wait_until(lambda: len(server.requests) >= 1, 60, "the launch-time check's fetch")
        session.wait_for_log("The launch-time update check failed")
        self.assertEqual(app.others(), [], "the launch-time check showed a window")

        # The wizard from the toolbar comes after the answer was handled: it is the only window.
        wizard = wizard_from_toolbar(app, server, 2, "update-wizard-damaged-list-en")
        self.assertEqual([w.id for w in app.others()], [wizard.id], "the launch-time check showed a window")
        close_wizard(app, wizard, "the wizard to close")
        self.expect_clean_exit(app, app.quit())


if __name__ == "__main__":
    cases = {"preferences": Preferences, "updates": Updates, "damaged_lists": DamagedLists}
    sys.exit(run_cases(cases[sys.argv[1]]))
