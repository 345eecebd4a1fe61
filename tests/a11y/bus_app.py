"""Helpers for suites that drive the real application through the accessibility
bus inside run_under_bus.sh: one running application and its accessible tree,
bounded waits that name what they waited for, and the loop that runs a
suite's cases, each with its own application in its own empty folder.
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

    def __init__(self, bin_dir, folder, args=(), extra_env=None, prefix=()):
        """prefix: a command that runs the application (e.g. under umockdev); the application
        is then found on the bus by its process group."""
        env = dict(os.environ)
        env.update(extra_env or {})
        self.log = open(os.path.join(folder, "halvard.log"), "w")
        self.process = subprocess.Popen([*prefix, os.path.join(bin_dir, "halvard"), *args], cwd=folder, env=env,
                                        stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True)
        self.folder = folder
        self.root = wait_for("the application on the accessibility bus", self._find_root, APP_START_SECONDS)

    def _find_root(self):
        if self.process.poll() is not None:
            raise Failure(f"the application ended early with status {self.process.returncode}")
        desktop = pyatspi.Registry.getDesktop(0)
        for application in desktop:
            if application is not None and self._ours(application.get_process_id()):
                return application
        return None

    def _ours(self, pid):
        if pid == self.process.pid:
            return True
        try:
            return os.getpgid(pid) == self.process.pid  # started in a session of its own
        except OSError:
            return False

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


def press_key(name):
    """A key press and release as the desktop delivers it (X test extension, through the registry)."""
    keysym = {"Down": 0xff54, "Up": 0xff52, "Return": 0xff0d}[name]
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    time.sleep(0.2)


def press_chord(chord):
    """Keys held together ("ctrl+s"), through the X test extension as a keyboard types them;
    the registry's key events cannot hold a modifier down."""
    subprocess.run(["xdotool", "key", chord], check=True, timeout=STEP_SECONDS)
    time.sleep(0.2)


def focus_window(title):
    """Gives the window the keyboard focus, as a window manager does for a window it maps
    (the private X server runs none)."""
    subprocess.run(["xdotool", "search", "--name", title, "windowfocus", "--sync"], check=True,
                   timeout=STEP_SECONDS, stdout=subprocess.DEVNULL)


def cases_of(namespace):
    """The functions named case_* of a suite's module, by the name after the prefix."""
    return {name[len("case_"):]: fn for name, fn in namespace.items() if name.startswith("case_")}


def run(cases, names, start_app):
    """Runs each named case on an application start_app(folder) starts in a fresh folder."""
    failures = []
    for name in names:
        folder = tempfile.mkdtemp(prefix=f"halvard-a11y-{name}-")
        app = None
        started = time.monotonic()
        try:
            app = start_app(folder)
            cases[name](app)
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


def run_suite(usage, cases, names, bin_dir, start_app):
    """A suite's main: the named cases (all without names), each on its own application."""
    # Stopped from outside (a time-out): still stop the running application, which
    # lives in a session of its own.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    names = names or list(cases)
    unknown = [n for n in names if n not in cases]
    if unknown:
        print(f"unknown cases {unknown}; known: {list(cases)}\n{usage}", file=sys.stderr)
        return 2
    if not os.access(os.path.join(bin_dir, "halvard"), os.X_OK):
        print(f"no halvard executable in {bin_dir}", file=sys.stderr)
        return 1
    return run(cases, names, start_app)
