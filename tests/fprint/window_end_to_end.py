"""The whole window once, end to end, over the libfprint module: the real
application started with --sensor-module fprint against libfprint's virtual
image device, driven through the accessibility bus, while fprint-virtual-finger
lays fingers on the device: drawn ones, impressions of the real readers'
recorded prints, and real fingers of an FVC set (read from beside the
checkout, or from the folder HALVARD_REAL_PRINTS names). A capture is shown in
the log and saved as a bitmap, fingers are enrolled from three captures and
identified by name, other fingers are not.

Run inside tests/a11y/run_under_bus.sh:
  window_end_to_end.py BIN_DIR FINGER_TOOL [CASE...]
Each case starts its own application in its own empty folder, with a device
socket of its own there.
"""
import os
import re
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "a11y"))

import pyatspi  # noqa: E402

from bus_app import (App, Failure, action, cases_of, focus_window, press_chord, run_suite, showing,  # noqa: E402
                     states, wait_for)
from evaluate_window import check_figures_as_printed, close_window, evaluate_in_window  # noqa: E402

FEED_SECONDS = 20
# A capture through libfprint (minutiae detection included) takes well under a
# second; a loaded 2-core machine gets ample room on top.
CAPTURE_SECONDS = 30
FRAME = (384, 512)
ENROLLED_FINGER = 1
OTHER_FINGER = 2
USER = "Alice"

GOOD_CAPTURE = re.compile(r"OK, \d+ frames/s, \d+\.\d cm/s,  iter= 0\r?\nNormal state")
TEMPLATE_BUILT = re.compile(r"EnrollType= 23, Ret= 0x[0-7][0-9A-F]{7}\(\d+\)\r?\nMinutia Value = \d+")
SCORE = re.compile(r"Score Value = -?\d+")


class SetFinger(str):
    """A finger of a real-print set on disk: impression n is the file <folder>/<finger>_<n>.png."""

    def __new__(cls, folder, number):
        finger = super().__new__(cls, str(number))
        finger.folder = folder
        return finger

    def image(self, impression):
        return os.path.join(self.folder, f"{self}_{impression}.png")


def real_prints_folder():
    """Where HALVARD_REAL_PRINTS says, else the nearest shared/data/real-prints above the checkout."""
    given = os.environ.get("HALVARD_REAL_PRINTS")
    if given:
        return given
    checkout = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = checkout
    while os.path.dirname(folder) != folder:
        folder = os.path.dirname(folder)
        candidate = os.path.join(folder, "shared", "data", "real-prints")
        if os.path.isdir(candidate):
            return candidate
    return os.path.join(checkout, "..", "shared", "data", "real-prints")


class Fingers:
    """Lays fingers on the application's virtual device with the test tool."""

    def __init__(self, tool, socket_path):
        self.tool = tool
        self.socket_path = socket_path

    def lay(self, finger, capture):
        """A drawn finger (a number), a recorded reader's print (its name; capture is the
        impression) or a finger of a real-print set (capture is the impression)."""
        if isinstance(finger, SetFinger):
            args = ["--image", finger.image(capture)]
        elif isinstance(finger, str):
            args = ["--recorded", finger, str(capture)]
        else:
            args = [str(finger), str(capture)]
        try:
            done = subprocess.run([self.tool, self.socket_path] + args,
                                  capture_output=True, text=True, timeout=FEED_SECONDS)
        except subprocess.TimeoutExpired:
            raise Failure(f"fprint-virtual-finger did not end within {FEED_SECONDS} s") from None
        if done.returncode != 0:
            raise Failure(f"fprint-virtual-finger {finger} {capture} failed ({done.returncode}): "
                          f"{done.stderr.strip()}")


def enabled(app, button):
    found = app.find("push button", button)
    return wait_for(f"'{button}' to be enabled", lambda: states(found).contains(pyatspi.STATE_ENABLED))


def press(app, button):
    enabled(app, button)
    action(app.find("push button", button), "Press")


def captures_reported(app):
    return app.log_text().count("Normal state")


def run_captures(app, button, started_line, fingers):
    """Presses a capture button and lays each (finger, capture) once the one before it is reported."""
    lines_before = app.log_text().count(started_line)
    reported = captures_reported(app)
    press(app, button)
    app.wait_log(f"'{started_line}' after {button}", lambda log: log.count(started_line) > lines_before)
    for finger, capture in fingers:
        app.fingers.lay(finger, capture)
        reported += 1
        app.wait_log(f"capture {capture} of finger {finger} to be reported as 'Normal state'",
                     lambda log, n=reported: log.count("Normal state") >= n, CAPTURE_SECONDS)
    # The loop has ended once the button is back.
    wait_for(f"{button} to be enabled again once its loop ended",
             lambda: states(app.find("push button", button)).contains(pyatspi.STATE_ENABLED), CAPTURE_SECONDS)


def read_bitmap(path):
    """Width, height and the grey value of every pixel of an 8-bit palette bitmap; fails on anything else."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 54 or data[:2] != b"BM":
        raise Failure(f"{path} is not a bitmap ({len(data)} bytes)")
    offset, = struct.unpack_from("<I", data, 10)
    header_size, width, height, _, bits = struct.unpack_from("<IiiHH", data, 14)
    if bits != 8:
        raise Failure(f"{path} has {bits} bits per pixel, expected 8")
    palette = data[14 + header_size:offset]
    stride = (width + 3) // 4 * 4
    rows = abs(height)
    if width <= 0 or len(data) < offset + stride * rows or len(palette) < 4 * 256:
        raise Failure(f"{path} is cut short or malformed: {width} x {height}, {len(data)} bytes")
    grey = [palette[4 * i + 2] for i in range(256)]
    pixels = [grey[data[offset + r * stride + c]] for r in range(rows) for c in range(width)]
    return width, rows, pixels


# ---- the case ----------------------------------------------------------------------------

def open_kv560(app):
    """Starts the window on the KV560 page over the reader."""
    app.start(page_radio="KV560")
    app.wait_log("the KV560 sensor's version in the log", lambda log: "SDK Version" in log)
    if "not found" in app.log_text():
        raise Failure(f"the page found no reader:\n{app.log_text()[-400:]}")


def open_kv560_saving_images(app):
    """Starts the window on the KV560 page over the reader and ticks "Save Image"."""
    open_kv560(app)
    save = app.find("check box", "Save Image")
    action(save, "Toggle")
    wait_for("'Save Image' to be shown checked", lambda: states(save).contains(pyatspi.STATE_CHECKED))


def case_capture_save_enroll_identify(app):
    open_kv560_saving_images(app)
    # One capture, shown in the log and saved as 0000.bmp at the frame's size.
    run_captures(app, "GetImage", f"Image Width = {FRAME[0]}, Image Height = {FRAME[1]}",
                 [(ENROLLED_FINGER, 0)])
    if not GOOD_CAPTURE.search(app.log_text()):
        raise Failure(f"no line of a good capture in the log:\n{app.log_text()[-400:]}")
    saved = os.path.join(app.folder, "0000.bmp")
    wait_for("the capture to be saved as 0000.bmp", lambda: os.path.exists(saved))
    width, height, pixels = read_bitmap(saved)
    if (width, height) != FRAME:
        raise Failure(f"0000.bmp is {width} x {height}, expected {FRAME[0]} x {FRAME[1]}")
    # The fed finger (about half the frame, ridges dark) lies in the white frame.
    dark = sum(1 for p in pixels if p < 128) / len(pixels)
    if not 0.05 < dark < 0.6:
        raise Failure(f"0000.bmp does not hold a finger: {dark:.1%} of its pixels are dark")
    # The image box paints the image, but the bus offers none of its pixels:
    # what it shows is checked through the saved bitmap above.

    # Enrolled from three captures of the same finger under a name, stored in QRV.bin.
    app.set_text("User Name", USER)
    run_captures(app, "GetImage3", "EnrollType = 23",
                 [(ENROLLED_FINGER, 1), (ENROLLED_FINGER, 2), (ENROLLED_FINGER, 3)])
    if not TEMPLATE_BUILT.search(app.log_text()):
        raise Failure(f"no line of a built template in the log:\n{app.log_text()[-400:]}")
    press(app, "Enroll")
    templates = os.path.join(app.folder, "QRV.bin")
    wait_for("the template to be stored in QRV.bin", lambda: os.path.exists(templates) and os.path.getsize(templates))

    # The same finger is identified by name, another one is not.
    for finger, capture, expected in ((ENROLLED_FINGER, 4, USER), (OTHER_FINGER, 0, "Failed")):
        identify_as(app, finger, capture, expected)
    fail_on_error_lines(app)


def fail_on_error_lines(app):
    errors = [line for line in app.log_text().splitlines() if "Error" in line]
    if errors:
        raise Failure(f"the log reports errors: {errors}")


def identify_as(app, finger, capture, expected):
    """Captures the finger, presses Identify and waits for its score and for User Name to show expected."""
    run_captures(app, "GetImage", "Image Width = ", [(finger, capture)])
    scores = len(SCORE.findall(app.log_text()))
    press(app, "Identify")
    app.wait_log(f"the score of finger {finger} against the stored templates",
                 lambda log, n=scores: len(SCORE.findall(log)) > n)
    try:
        wait_for(f"User Name to show '{expected}' after identifying {finger}",
                 lambda e=expected: app.text_of("User Name") == e)
    except Failure as failure:
        raise Failure(f"{failure}; it shows '{app.text_of('User Name')}', the log ends with:\n"
                      f"{app.log_text()[-300:]}") from None


def case_real_fingers_enroll_identify(app):
    """Three real readers' prints (a large swiped one, a small pressed one of
    about 22 minutiae a capture, a pressed one) enrolled from impressions 1-3,
    identified by name from impression 6; a fourth real finger, never
    enrolled, is "Failed"."""
    open_kv560(app)
    enrolled = (("vfs0050", "Swiped"), ("aes3500", "Small"), ("nb1010", "Pressed"))
    for reader, user in enrolled:
        enroll_as(app, user, [(reader, 1), (reader, 2), (reader, 3)])
    for reader, user in enrolled + (("vfs5011", "Failed"),):
        identify_as(app, reader, 6, user)
    fail_on_error_lines(app)


def enroll_as(app, user, captures):
    """Builds a template from three captures and stores it under user in QRV.bin."""
    templates = os.path.join(app.folder, "QRV.bin")
    app.set_text("User Name", user)
    built = len(TEMPLATE_BUILT.findall(app.log_text()))
    run_captures(app, "GetImage3", "EnrollType = 23", captures)
    if len(TEMPLATE_BUILT.findall(app.log_text())) <= built:
        raise Failure(f"no template built for {user}:\n{app.log_text()[-400:]}")
    size_before = os.path.getsize(templates) if os.path.exists(templates) else 0
    press(app, "Enroll")
    wait_for(f"{user}'s template to be stored in QRV.bin",
             lambda s=size_before: os.path.exists(templates) and os.path.getsize(templates) > s)


def case_fvc_fingers_enroll_identify(app):
    """Real fingers pressed on a real reader (FVC2002 DB1, 500 dpi, read from
    the real-print sets beside the checkout): four fingers enrolled from
    impressions 1-3, each identified by name from two later impressions; a
    fifth finger, never enrolled, is "Failed"."""
    folder = os.path.join(real_prints_folder(), "FVC2002_DB1_B")
    if not os.path.isdir(folder):
        raise Failure(f"the real-print set is missing: no folder {folder} "
                      "(name the folder of the sets with HALVARD_REAL_PRINTS)")
    fingers = [SetFinger(folder, number) for number in (101, 102, 103, 104, 105)]
    enrolled, stranger = fingers[:4], fingers[4]
    open_kv560(app)
    for finger in enrolled:
        enroll_as(app, f"F{finger}", [(finger, 1), (finger, 2), (finger, 3)])
    for finger in enrolled:
        for impression in (4, 8):
            identify_as(app, finger, impression, f"F{finger}")
    identify_as(app, stranger, 4, "Failed")
    fail_on_error_lines(app)


MAIN_WINDOW = "Corvane Fingerprint Sensor USB Device UnitTest Tool"


def read_png_grey(path):
    """Width, height and the grey value of every pixel (rows top first) of an 8-bit grey,
    grey+alpha, RGB or RGBA PNG without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Failure(f"{path} is not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 4: 2, 2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        raise Failure(f"{path}: PNG kind not read here (depth {depth}, colour {colour}, interlace {interlace})")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + predictor) & 0xFF
        rows.append(line)
        previous = line
    # Grey readers' images: every channel holds the grey (the first one is taken).
    return width, height, [row[x * channels] for row in rows for x in range(width)]


def differing_pixels(collected, source):
    """Pixels of the collected picture that differ from the source image placed centred on white."""
    fw, fh, frame = read_png_grey(collected)
    sw, sh, image = read_png_grey(source)
    dx, dy = (fw - sw) // 2, (fh - sh) // 2
    differing = 0
    for y in range(fh):
        for x in range(fw):
            inside = 0 <= x - dx < sw and 0 <= y - dy < sh
            differing += frame[y * fw + x] != (image[(y - dy) * sw + x - dx] if inside else 255)
    return differing


def dialog_named(app, title):
    return wait_for(f"the {title} window", lambda: next(
        (w for w in app.root if w.getRoleName() == "dialog" and w.name == title and showing(w)), None))


def case_collect_a_real_set_and_evaluate_it(app):
    """Collect Impressions over the reader with three real fingers of an FVC
    set (FVC2004 DB2, 328 x 364 at 500 dpi) fed as the fingers, four
    impressions each: the collected pictures are the fed images placed in the
    frame, pixel for pixel; then Evaluate on the collection shows the figures
    halvard-eval prints for the folder, digit for digit."""
    source = os.path.join(real_prints_folder(), "FVC2004_DB2_B")
    if not os.path.isdir(source):
        raise Failure(f"the real-print set is missing: no folder {source} "
                      "(name the folder of the sets with HALVARD_REAL_PRINTS)")
    fingers, impressions = 3, 4
    collection = os.path.join(app.folder, "collection")
    open_kv560(app)
    focus_window(MAIN_WINDOW)
    press_chord("ctrl+i")
    collect = dialog_named(app, "Collect Impressions")
    app.find("text", "Folder").queryEditableText().setTextContents(collection)
    wait_for("the folder to show", lambda: app.text_of("Folder") == collection)
    for name, value in (("Fingers", fingers), ("Impressions per finger", impressions), ("Lowest quality", 0)):
        spin = app.find("spin button", name)
        spin.queryValue().currentValue = value
        wait_for(f"'{name}' to read {value}", lambda s=spin, v=value: s.queryValue().currentValue == v)
    refuse = app.find("check box", "Refuse stuck rows or columns")
    if states(refuse).contains(pyatspi.STATE_CHECKED):
        action(refuse, "Toggle")
    kept = lambda: sorted(f for f in os.listdir(collection) if f.endswith(".png")) if os.path.isdir(collection) else []
    for index in range(fingers):
        finger = SetFinger(source, 101 + index)
        press(app, "Start")
        for impression in range(1, impressions + 1):
            app.fingers.lay(finger, impression)
            wait_for(f"{finger}_{impression}.png to be kept",
                     lambda name=f"{finger}_{impression}.png": name in kept(), CAPTURE_SECONDS)
    if len(kept()) != fingers * impressions:
        raise Failure(f"the collection holds {kept()}")
    for name in kept():
        finger, impression = name[:-4].split("_")
        differing = differing_pixels(os.path.join(collection, name), SetFinger(source, finger).image(impression))
        if differing:
            raise Failure(f"{name}: {differing} pixels differ from the fed image placed in the frame")

    press(app, "Evaluate...")
    evaluate, shown = evaluate_in_window(app, collection)
    check_figures_as_printed(shown, app.bin_dir, collection)
    close_window(evaluate)
    if showing(collect):
        raise Failure("the Collect Impressions dialog stayed open behind Evaluate")
    fail_on_error_lines(app)


CASES = cases_of(globals())


def start_app(bin_dir, tool, folder):
    socket_path = os.path.join(folder, "reader.sock")
    app = App(bin_dir, folder, args=["--sensor-module", "fprint"], extra_env={"FP_VIRTUAL_IMAGE": socket_path})
    app.fingers = Fingers(tool, socket_path)
    app.bin_dir = bin_dir
    return app


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir = os.path.abspath(argv[1])
    tool = os.path.abspath(argv[2])
    if not os.access(tool, os.X_OK):
        print(f"no fprint-virtual-finger at {tool}", file=sys.stderr)
        return 1
    return run_suite(__doc__, CASES, argv[3:], bin_dir, lambda folder: start_app(bin_dir, tool, folder))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
