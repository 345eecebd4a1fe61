"""Collects a set of impressions in the real window, through the accessibility
bus and X input, with the simulated sensor: 5 fingers x 4 impressions, each
finger laid on the sensor through the simulator's control, one poor capture
refused and taken again, the collection stopped half way, the dialog closed
and opened again, and the collection continued to its end; then evaluated
in the Evaluate window it offers, whose figures are halvard-eval's.

Run inside run_under_bus.sh:  collect_impressions.py BIN_DIR
"""
import csv
import os
import struct
import subprocess
import sys
import time

import pyatspi

from bus_app import App, Failure, action, focus_window, press_chord, run_suite, showing, states, wait_for
from evaluate_window import check_figures_as_printed, close_window, evaluate_in_window

TITLE = "Collect Impressions"
MAIN_WINDOW = "Corvane Fingerprint Sensor USB Device UnitTest Tool"
FINGERS, IMPRESSIONS, FIRST = 5, 4, 101
LOWEST_QUALITY = 40


class Collection:
    """The dialog of one application and the folder it collects into."""

    def __init__(self, app, bin_dir):
        self.app = app
        self.bin_dir = bin_dir
        self.folder = os.path.join(app.folder, "reader-a")

    def sim(self, *command):
        """A command to the simulated sensor, as an engineer types it in a terminal."""
        subprocess.run([os.path.join(self.bin_dir, "halvard-simctl"), "-p", str(self.app.process.pid), *command],
                       check=True, timeout=10, stdout=subprocess.DEVNULL)

    def open(self):
        """File > Collect Impressions... from the keyboard."""
        focus_window(MAIN_WINDOW)
        press_chord("ctrl+i")
        self.dialog = wait_for("the Collect Impressions dialog", lambda: next(
            (w for w in self.app.root if w.getRoleName() == "dialog" and w.name == TITLE and showing(w)), None))

    def close(self):
        focus_window(TITLE)
        press_chord("Escape")
        wait_for("the dialog to close", lambda: not showing(self.dialog))

    def find(self, role, name):
        return self.app.find(role, name)

    def label(self, prefix):
        """The text of the dialog's label that starts with prefix (labels are named as they read)."""
        found = pyatspi.findAllDescendants(
            self.dialog, lambda o: o.getRoleName() == "label" and o.name.startswith(prefix) and showing(o))
        return found[0].name if len(found) == 1 else None

    def history(self):
        history = self.find("list", "History")
        return [history.getChildAtIndex(i).name for i in range(history.childCount)]

    def set_value(self, name, value):
        spin = self.find("spin button", name)
        spin.queryValue().currentValue = value
        wait_for(f"'{name}' to read {value}", lambda: spin.queryValue().currentValue == value)

    def enabled(self, name):
        return states(self.find("push button", name)).contains(pyatspi.STATE_ENABLED)

    def kept(self):
        return sorted(f for f in os.listdir(self.folder) if f.endswith(".png")) if os.path.isdir(self.folder) else []

    def complete(self):
        return pyatspi.findAllDescendants(
            self.dialog, lambda o: o.getRoleName() == "label" and o.name.startswith("The collection is complete"))

    def wait_kept(self, count):
        """Waits for count images and a dialog that waits for the engineer (the next finger, or the end)."""
        wait_for(f"{count} impressions kept",
                 lambda: len(self.kept()) >= count and (self.enabled("Start") or self.complete()), 20)
        if len(self.kept()) != count:
            raise Failure(f"{len(self.kept())} impressions were kept, expected {count}: {self.kept()}")


def focus_cycle(c):
    """The names of the dialog's controls in the order Tab gives them the focus, once round."""
    return focus_cycle_of(c.dialog, TITLE)


def focus_cycle_of(dialog, title):
    focus_window(title)
    order = []
    for _ in range(30):
        press_chord("Tab")
        focused = wait_for("a control with the focus", lambda: next(iter(pyatspi.findAllDescendants(
            dialog, lambda o: states(o).contains(pyatspi.STATE_FOCUSED) and
            o.getRoleName() not in ("dialog", "list item", "table cell"))), None))  # a list's current item shares its focus
        name = f"{focused.getRoleName()}:{focused.name}"
        if name in order:
            return order[order.index(name):] + order[:order.index(name)]
        order.append(name)
    raise Failure(f"Tab never came round: {order}")


def check_focus_cycle(c, expected):
    order = focus_cycle(c)
    start = order.index(expected[0]) if expected[0] in order else 0
    order = order[start:] + order[:start]
    if order != expected:
        raise Failure(f"Tab reaches {order}, expected {expected}")


def read_png_header(path):
    """Width, height, bit depth, colour type and pixels per metre of a PNG file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure(f"{path} is not a PNG file")
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks[kind] = data[at + 8:at + 8 + length]
        at += 12 + length
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    ppm_x, ppm_y, unit = struct.unpack(">IIB", chunks.get(b"pHYs", b"\0" * 9))
    return width, height, depth, colour, (ppm_x, ppm_y, unit), b"IEND" in chunks


def case_collect_five_fingers_with_a_retake_and_a_stop_half_way(app, bin_dir):
    app.start()
    page_log = app.log_text()
    c = Collection(app, bin_dir)
    c.sim("placement", "0")
    c.open()

    # The set through the bus: the folder's text, the numbers as values.
    folder = c.find("text", "Folder")
    folder.queryEditableText().setTextContents(c.folder)
    wait_for("the folder to show", lambda: app.text_of("Folder") == c.folder)
    c.set_value("Fingers", FINGERS)
    c.set_value("Impressions per finger", IMPRESSIONS)
    c.set_value("Lowest quality", LOWEST_QUALITY)
    if c.find("spin button", "First finger number").queryValue().currentValue != FIRST:
        raise Failure("the first finger number is not 101 by default")
    # Every control the engineer may use now is reached by Tab, named as it reads.
    check_focus_cycle(c, ["text:Folder", "push button:Browse...", "spin button:Fingers",
                          "spin button:First finger number", "spin button:Impressions per finger",
                          "spin button:Lowest quality", "check box:Refuse stuck rows or columns", "list:History",
                          "push button:Start", "push button:Close"])
    for name, role in (("Captured image", "label"), ("Impressions kept", "progress bar")):
        c.find(role, name)

    def collect_finger(index, press):
        c.sim("finger", str(index + 1))
        wait_for(f"the dialog to offer finger {FIRST + index}",
                 lambda: c.label("Next:") == f"Next: finger {FIRST + index}, impression 1 of {IMPRESSIONS}"
                 or (index == 0 and c.label("Next:") == "Next: -"))
        press()

    press_start = lambda: action(c.find("push button", "Start"), "Press")

    def start_from_keyboard():  # Return presses the default button, Start
        focus_window(TITLE)
        press_chord("Return")

    collect_finger(0, press_start)
    c.wait_kept(4)
    check_focus_cycle(c, ["spin button:Lowest quality", "check box:Refuse stuck rows or columns", "list:History",
                          "push button:Start", "push button:Retake", "push button:Skip Finger", "push button:Stop",
                          "push button:Close"])

    # The second finger's first swipe is poor: it is refused and taken again.
    c.sim("verdict", "5")
    collect_finger(1, start_from_keyboard)
    c.wait_kept(8)
    history = c.history()
    refused = [line for line in history if line.startswith("102_1 taken again")]
    if len(refused) != 1 or "the sensor says \"quality is bad\"" not in refused[0] or \
            f"is below {LOWEST_QUALITY}" not in refused[0]:
        raise Failure(f"no refusal of 102_1 in the history: {history}")
    if history.index(refused[0]) > history.index(next(line for line in history if line.startswith("102_1 kept"))):
        raise Failure(f"102_1 was kept before it was refused: {history}")

    # The third finger slowly, stopped after two impressions from the keyboard (Alt+T).
    c.sim("placement", "500")
    collect_finger(2, press_start)
    wait_for("103_2 to be kept", lambda: "103_2.png" in c.kept(), 20)
    focus_window(TITLE)
    press_chord("alt+t")
    wait_for("the collection to stop", lambda: states(c.find("text", "Folder")).contains(pyatspi.STATE_ENABLED))
    stopped_at = len(c.kept())
    time.sleep(0.8)
    if len(c.kept()) != stopped_at or stopped_at not in (10, 11):
        raise Failure(f"after Stop {c.kept()} are kept")
    if not any(line.startswith("Stopped with") for line in c.history()):
        raise Failure(f"the history does not tell the stop: {c.history()}")
    c.close()

    # Opened again: the dialog remembers the set and continues where it stopped.
    c.sim("placement", "0")
    c.open()
    if app.text_of("Folder") != c.folder:
        raise Failure(f"the folder reads {app.text_of('Folder')!r} when the dialog opens again")
    press_start()
    wait_for("the collection to continue with finger 103",
             lambda: any(line == f"Collecting into {c.folder}: {stopped_at} of 20 impressions held"
                         for line in c.history()))
    c.wait_kept(12)
    for index in (3, 4):
        collect_finger(index, press_start)
        c.wait_kept(4 * (index + 1))
    if c.complete()[0].name != f"The collection is complete: 20 impressions in {c.folder}.":
        raise Failure(f"the dialog says {c.complete()[0].name!r} at the end")
    progress = c.find("progress bar", "Impressions kept").queryValue()
    if (progress.currentValue, progress.maximumValue) != (20, 20):
        raise Failure(f"the progress bar reads {progress.currentValue} of {progress.maximumValue}")
    if c.enabled("Start"):
        raise Failure("Start is offered on a complete collection")
    check_folder(c.folder)
    if app.log_text() != page_log:
        raise Failure("the collection wrote into the page's log")

    # The complete collection offers its evaluation: the Evaluate window on its folder.
    action(c.find("push button", "Evaluate..."), "Press")
    evaluate_collection(app, bin_dir, c.folder)


def evaluate_collection(app, bin_dir, folder):
    """Runs the Evaluate window from the keyboard and compares its table with halvard-eval's, digit for digit."""
    window, shown = evaluate_in_window(app, folder, 120)
    check_figures_as_printed(shown, bin_dir, folder)
    for name in ("DET Curve", "Halvard's Scores", "Enrollment"):
        app.find("page tab", name)
    # Every control is reached by Tab, named as it reads.
    order = focus_cycle_of(window, "Evaluate")
    for name in ("text:Folder", "push button:Browse...", "spin button:Resolution", "push button:Evaluate",
                 "push button:Save Report...", "push button:Close"):
        if name not in order:
            raise Failure(f"Tab does not reach {name}: {order}")
    close_window(window)

    # File > Evaluate... from the keyboard opens it on the last collection's folder.
    focus_window(MAIN_WINDOW)
    press_chord("ctrl+e")
    window = wait_for("the Evaluate window from Ctrl+E", lambda: next(
        (w for w in app.root if w.getRoleName() == "dialog" and w.name == "Evaluate" and showing(w)), None))
    if app.text_of("Folder") != folder:
        raise Failure(f"Ctrl+E opens Evaluate on {app.text_of('Folder')!r}, not {folder!r}")
    close_window(window)


def check_folder(folder):
    expected = {f"{finger}_{impression}.png" for finger in range(FIRST, FIRST + FINGERS)
                for impression in range(1, IMPRESSIONS + 1)}
    names = set(os.listdir(folder))
    if names != expected | {"collection.csv"}:
        raise Failure(f"the folder holds {sorted(names)}")
    for name in expected:
        width, height, depth, colour, phys, ended = read_png_header(os.path.join(folder, name))
        if (width, height, depth, colour, phys, ended) != (254, 356, 8, 0, (19685, 19685, 1), True):
            raise Failure(f"{name}: {width} x {height}, depth {depth}, colour type {colour}, pHYs {phys}, end {ended}")
    with open(os.path.join(folder, "collection.csv"), newline="") as f:
        rows = list(csv.DictReader(f))
    if [(int(r["finger"]), int(r["impression"])) for r in rows] != sorted(
            (int(n.split("_")[0]), int(n.split("_")[1][:-4])) for n in expected):
        raise Failure(f"collection.csv lists {[(r['finger'], r['impression']) for r in rows]}")
    for r in rows:
        if not (LOWEST_QUALITY <= int(r["quality"]) <= 100 and int(r["minutiae"]) > 0 and r["time"][:2] == "20"
                and r["module"] == "simulated sensor" and r["reader"].startswith("Simulated area sensor 1")):
            raise Failure(f"collection.csv row {r}")


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir = os.path.abspath(argv[1])
    cases = {"collect_five_fingers": lambda app: case_collect_five_fingers_with_a_retake_and_a_stop_half_way(app, bin_dir)}
    env = {"HALVARD_SIM_SEED": "7"}
    return run_suite(__doc__, cases, argv[2:], bin_dir, lambda folder: App(bin_dir, folder, extra_env=env))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
