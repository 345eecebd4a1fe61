"""The real window over a replayed real reader: halvard --sensor-module fprint
run by tests/fprint_replay/replay.sh with one recording of tests/recordings,
driven through the accessibility bus. GetImage with Save Image ticked saves
the recording's image, placed upright in the module's frame, as 0000.bmp.
The recorded traffic then runs out and the reader stops answering: the next
GetImage waits, Abort returns the page to idle within a second, and Exit hides
the window at once and ends the process with status 0.

Run inside tests/a11y/run_under_bus.sh:
  window_replay.py BIN_DIR RECORDING_DIR
"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "a11y"))
sys.path.insert(0, os.path.join(HERE, "..", "fprint"))

import pyatspi  # noqa: E402

from bus_app import App, Failure, action, cases_of, run_suite, showing, states, wait_for  # noqa: E402
from window_end_to_end import open_kv560_saving_images, read_bitmap, read_png_grey  # noqa: E402

FRAME = (384, 512)
CAPTURE_SECONDS = 30
ABORT_SECONDS = 1.0
# What the bus adds to a state change seen from here (polling, round trips),
# with the other tests of the run sharing the two cores; a reader that holds
# the page, as before, takes its whole capture time-out.
BUS_ALLOWANCE = 1.5


def placed(width, height, pixels):
    """The image centred in the frame, unscaled, white around, cropped when larger: rows top first."""
    dx, dy = (FRAME[0] - width) // 2, (FRAME[1] - height) // 2
    out = [255] * (FRAME[0] * FRAME[1])
    for y in range(max(0, dy), min(FRAME[1], dy + height)):
        for x in range(max(0, dx), min(FRAME[0], dx + width)):
            out[y * FRAME[0] + x] = pixels[(y - dy) * width + (x - dx)]
    return out


def button(app, name):
    return app.find("push button", name)


def press(app, name):
    found = button(app, name)
    wait_for(f"'{name}' to be enabled", lambda: states(found).contains(pyatspi.STATE_ENABLED))
    action(found, "Press")


def idle(app):
    return states(button(app, "GetImage")).contains(pyatspi.STATE_ENABLED)


def case_save_abort_exit(app):
    open_kv560_saving_images(app)
    press(app, "GetImage")
    saved = os.path.join(app.folder, "0000.bmp")
    wait_for("the recorded capture to be saved as 0000.bmp", lambda: os.path.exists(saved), CAPTURE_SECONDS)
    wait_for("GetImage to be enabled again once its capture ended", lambda: idle(app), CAPTURE_SECONDS)
    width, height, pixels = read_bitmap(saved)
    if (width, height) != FRAME:
        raise Failure(f"0000.bmp is {width} x {height}, expected {FRAME[0]} x {FRAME[1]}")
    # The file's rows run bottom up: the picture top first is the rows reversed.
    shown = [p for r in range(height - 1, -1, -1) for p in pixels[r * width:(r + 1) * width]]
    expected = placed(*read_png_grey(os.path.join(app.recording, "capture.png")))
    differing = sum(1 for a, b in zip(shown, expected) if a != b)
    if differing:
        raise Failure(f"0000.bmp differs from the recording's image placed in the frame in {differing} pixels")

    # The traffic has run out: the next capture waits on a reader that does not answer.
    press(app, "GetImage")
    wait_for("GetImage to be disabled while the capture waits", lambda: not idle(app))
    time.sleep(1.0)
    if idle(app):
        raise Failure(f"the capture ended by itself:\n{app.log_text()[-400:]}")
    aborted_at = time.monotonic()
    action(button(app, "Abort"), "Press")
    wait_for("the page to be idle after Abort", lambda: idle(app), ABORT_SECONDS + BUS_ALLOWANCE + 3)
    took = time.monotonic() - aborted_at
    print(f"  Abort: page idle after {took:.2f} s", flush=True)
    if took > ABORT_SECONDS + BUS_ALLOWANCE:
        raise Failure(f"the page was idle {took:.2f} s after Abort")

    # Exit: the window goes at once, the process ends with status 0.
    def window_shown():
        try:
            return any(showing(app.root[i]) for i in range(app.root.childCount))
        except Exception:  # the application left the bus: nothing of it is shown
            return False
    if not window_shown():
        raise Failure("no window of the application is shown before Exit")
    exit_at = time.monotonic()
    action(button(app, "Exit"), "Press")
    wait_for("the window to be hidden", lambda: not window_shown(), ABORT_SECONDS + BUS_ALLOWANCE)
    print(f"  Exit: window hidden after {time.monotonic() - exit_at:.2f} s", flush=True)
    status = app.process.wait(15)
    print(f"  Exit: process ended after {time.monotonic() - exit_at:.2f} s with status {status}", flush=True)
    if status != 0:
        raise Failure(f"the application ended with status {status} after Exit")


CASES = cases_of(globals())


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir = os.path.abspath(argv[1])
    recording = os.path.abspath(argv[2])

    def start_app(folder):
        app = App(bin_dir, folder, args=["--sensor-module", "fprint"],
                  prefix=[os.path.join(HERE, "replay.sh"), recording])
        app.recording = recording
        # The case ends the application itself; the suite's own Exit then finds it gone.
        app.exit = lambda: None
        return app

    return run_suite(__doc__, CASES, argv[3:], bin_dir, start_app)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
