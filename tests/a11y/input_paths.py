"""Drives the real application through the accessibility bus and the keyboard,
the way a screen reader, an on-screen keyboard or a desktop test tool does,
and checks that what the window shows is what the pages act on.

Run inside run_under_bus.sh (a private X server, D-Bus session and
accessibility bus):  input_paths.py BIN_DIR [CASE...]
Each case starts its own application in its own empty folder with the
simulated sensor (the finger is down at once) and stops it afterwards.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

import pyatspi

APP_START_SECONDS = 30
STEP_SECONDS = 15
# A radio is looked up by its name whatever role it is given, so that a wrong
# role does not hide what the case is about.
RADIO = ("radio button", "check box")


class Failure(Exception):
    pass


def wait_for(what, probe, seconds=STEP_SECONDS):
    """Polls probe until it returns something true; fails naming what was awaited."""
    deadline = time.monotonic() + seconds
    last_error = None
    while time.monotonic() < deadline:
        try:
            value = probe()
            if value:
                return value
        except Exception as error:  # the tree changes while it is read
            last_error = error
        time.sleep(0.1)
    detail = f" (last error: {last_error})" if last_error else ""
    raise Failure(f"gave up after {seconds} s waiting for {what}{detail}")


def states(accessible):
    return accessible.getState()


def showing(accessible):
    return states(accessible).contains(pyatspi.STATE_SHOWING)


def action(accessible, name):
    """Runs the accessible's action of that name (as a screen reader's or a test tool's 'press' does)."""
    actions = accessible.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if name not in names:
        raise Failure(f"'{accessible.name}' offers no '{name}' action, only {names}")
    actions.doAction(names.index(name))


class App:
    """One running application and its accessible tree."""

    def __init__(self, bin_dir, folder, extra_env=None):
        env = dict(os.environ)
        env.update({
            "HALVARD_SIM_PLACEMENT_MS": "0",
            "HALVARD_SIM_CONTROL": "off",
            "HALVARD_SIM_SEED": "7",
        })
        env.update(extra_env or {})
        self.log = open(os.path.join(folder, "halvard.log"), "w")
        self.process = subprocess.Popen([os.path.join(bin_dir, "halvard")], cwd=folder, env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        self.folder = folder
        self.root = wait_for("the application on the accessibility bus", self._find_root, APP_START_SECONDS)

    def _find_root(self):
        if self.process.poll() is not None:
            raise Failure(f"the application ended early with status {self.process.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for application in desktop:
            if application is not None and application.get_process_id() == self.process.pid:
                return application
        return None

    def exit(self):
        """Ends the application as the engineer does, with the page's Exit button; it must end cleanly."""
        if self.process.poll() is not None:
            raise Failure(f"the application ended by itself with status {self.process.returncode}")
        action(self.find("push button", "Exit"), "Press")
        try:
            status = self.process.wait(STEP_SECONDS)
        except subprocess.TimeoutExpired:
            raise Failure(f"the application did not end within {STEP_SECONDS} s of Exit") from None
        if status != 0:
            raise Failure(f"the application ended with status {status} after Exit")

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(5)
        self.log.close()

    def find(self, role, name, only_showing=True):
        """The one accessible with that role (or one of those roles) and name, showing unless asked otherwise."""
        roles = (role,) if isinstance(role, str) else role
        def probe():
            found = pyatspi.findAllDescendants(
                self.root, lambda o: o.getRoleName() in roles and o.name == name and
                (not only_showing or showing(o)))
            return found[0] if len(found) == 1 else None
        return wait_for(f"one {' or '.join(roles)} named '{name}'", probe)

    def all(self, role, name):
        return pyatspi.findAllDescendants(self.root, lambda o: o.getRoleName() == role and o.name == name)

    def log_text(self):
        log = self.find("text", "Output log")
        text = log.queryText()
        return text.getText(0, text.characterCount)

    def wait_log(self, what, predicate, seconds=STEP_SECONDS):
        try:
            return wait_for(what, lambda: predicate(self.log_text()), seconds)
        except Failure as failure:
            raise Failure(f"{failure}; the log ends with:\n{self.log_text()[-400:]}") from None

    def set_text(self, name, text):
        edit = self.find("text", name)
        edit.queryEditableText().setTextContents(text)
        wait_for(f"'{name}' to show '{text}'", lambda: self.text_of(name) == text)

    def text_of(self, name):
        text = self.find("text", name).queryText()
        return text.getText(0, text.characterCount)

    def start(self, page_radio=None):
        """Passes the start-up dialog with OK, after choosing page_radio through the bus."""
        if page_radio:
            radio = self.find(RADIO, page_radio)
            action(radio, "Toggle")
            wait_for(f"'{page_radio}' to be shown checked", lambda: states(radio).contains(pyatspi.STATE_CHECKED))
        action(self.find("push button", "OK"), "Press")
        wait_for("a device page's log", lambda: self.log_text().strip())


def tab(app, name):
    return app.find("page tab", name, only_showing=False)


def selected_tabs(app):
    tabs = pyatspi.findAllDescendants(app.root, lambda o: o.getRoleName() == "page tab")
    return [t.name for t in tabs if states(t).contains(pyatspi.STATE_SELECTED)]


def page_logs(app):
    return app.all("text", "Output log")


# ---- the cases: each is one path a user takes --------------------------------------------

def case_start_on_kv560_through_the_bus(app):
    app.start(page_radio="KV560")
    ht420 = app.find(RADIO, "HT420", only_showing=False)
    if states(ht420).contains(pyatspi.STATE_CHECKED):
        raise Failure("both radios were shown checked after choosing KV560")
    wait_for("the KV560 tab to be the selected one", lambda: selected_tabs(app) == ["KV560"])
    # The window sets up only the page it opens on; the KV560 page selects the model of version 3.2.
    if len(page_logs(app)) != 1:
        raise Failure(f"{len(page_logs(app))} pages were set up, expected only the KV560 page")
    app.wait_log("the KV560 sensor's version in the log", lambda log: "SDK Version = 3 . 2" in log)


def case_down_arrow_at_start_up_opens_kv560(app):
    ht420 = app.find(RADIO, "HT420")
    ht420.queryComponent().grabFocus()
    wait_for("the HT420 radio to have the focus", lambda: states(ht420).contains(pyatspi.STATE_FOCUSED))
    press_key("Down")
    kv560 = app.find(RADIO, "KV560")
    wait_for("the Down arrow to check KV560", lambda: states(kv560).contains(pyatspi.STATE_CHECKED))
    if states(ht420).contains(pyatspi.STATE_CHECKED):
        raise Failure("HT420 stayed checked beside KV560")
    press_key("Return")
    wait_for("the KV560 tab to be the selected one", lambda: selected_tabs(app) == ["KV560"])
    app.wait_log("the KV560 sensor's version in the log", lambda log: "SDK Version = 3 . 2" in log)


def case_steup_value_500_keeps_the_loop_going_until_abort(app):
    app.start()
    app.set_text("Steup_Value", "500")
    action(app.find("push button", "GetImage"), "Press")
    app.wait_log("the capture loop to repeat (iter= 5)", lambda log: "iter= 5" in log)
    action(app.find("push button", "Abort"), "Press")
    get_image = app.find("push button", "GetImage")
    wait_for("GetImage to be enabled again once the loop ended",
             lambda: states(get_image).contains(pyatspi.STATE_ENABLED))
    settled = app.log_text()
    time.sleep(0.5)
    if app.log_text() != settled:
        raise Failure("the log still grows after Abort ended the loop")


def case_save_image_and_finger_id_through_the_bus_name_the_bitmap(app):
    app.start()
    # FingerID through insertText, as an on-screen keyboard types into the field.
    finger = app.find("text", "FingerID")
    finger.queryEditableText().setTextContents("")
    finger.queryEditableText().insertText(0, "258", 3)
    wait_for("FingerID to show 258", lambda: app.text_of("FingerID") == "258")
    save = app.find("check box", "Save Image")
    action(save, "Toggle")
    wait_for("'Save Image' to be shown checked", lambda: states(save).contains(pyatspi.STATE_CHECKED))
    action(app.find("push button", "GetImage"), "Press")
    app.wait_log("one capture", lambda log: "iter= 0" in log)
    saved = os.path.join(app.folder, "0258.bmp")
    wait_for("the capture to be saved as 0258.bmp", lambda: os.path.exists(saved) and os.path.getsize(saved) > 0)
    others = sorted(f for f in os.listdir(app.folder) if f.endswith(".bmp") and f != "0258.bmp")
    if others:
        raise Failure(f"also saved {others}")


def case_tab_chosen_through_the_bus_sets_up_its_page(app):
    app.start()
    attunement = tab(app, "KV560 Attunement")
    action(attunement, "Press")
    wait_for("the Attunement tab to be the selected one", lambda: selected_tabs(app) == ["KV560 Attunement"])
    wait_for("the Attunement page to be set up beside the HT420 page", lambda: len(page_logs(app)) == 2)
    app.wait_log("the Attunement page's log", lambda log: "SDK Version" in log)


CASES = {name[len("case_"):]: fn for name, fn in globals().items() if name.startswith("case_")}


def press_key(name):
    """A key press and release as the desktop delivers it (X test extension, through the registry)."""
    keysym = {"Down": 0xff54, "Up": 0xff52, "Return": 0xff0d}[name]
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    time.sleep(0.2)


def run(bin_dir, names):
    failures = []
    for name in names:
        folder = tempfile.mkdtemp(prefix=f"halvard-a11y-{name}-")
        app = None
        started = time.monotonic()
        try:
            app = App(bin_dir, folder)
            CASES[name](app)
            app.exit()
            print(f"PASS {name} ({time.monotonic() - started:.1f} s)", flush=True)
        except Exception as error:
            failures.append(name)
            detail = str(error) if isinstance(error, Failure) else traceback.format_exc()
            print(f"FAIL {name}: {detail}", flush=True)
            log = os.path.join(folder, "halvard.log")
            if os.path.exists(log):
                with open(log) as output:
                    tail = output.read()[-2000:]
                if tail.strip():
                    print(f"  application output:\n{tail}", flush=True)
        finally:
            if app is not None:
                app.stop()
            shutil.rmtree(folder, ignore_errors=True)
    print(f"{len(names) - len(failures)} of {len(names)} cases passed", flush=True)
    return 1 if failures else 0


def main(argv):
    # Stopped from outside (a time-out): still stop the running application, which
    # lives in a session of its own.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    names = argv[2:] or list(CASES)
    unknown = [n for n in names if n not in CASES]
    if unknown:
        print(f"unknown cases {unknown}; known: {list(CASES)}", file=sys.stderr)
        return 2
    bin_dir = os.path.abspath(argv[1])
    if not os.access(os.path.join(bin_dir, "halvard"), os.X_OK):
        print(f"no halvard executable in {bin_dir}", file=sys.stderr)
        return 1
    return run(bin_dir, names)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
