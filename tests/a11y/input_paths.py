"""Drives the real application through the accessibility bus and the keyboard,
the way a screen reader, an on-screen keyboard or a desktop test tool does,
and checks that what the window shows is what the pages act on.

Run inside run_under_bus.sh (a private X server, D-Bus session and
accessibility bus):  input_paths.py BIN_DIR [CASE...]
Each case starts its own application in its own empty folder with the
simulated sensor (the finger is down at once) and stops it afterwards.
"""
import os
import re
import sys
import time

import pyatspi

from bus_app import (RADIO, App, Failure, action, cases_of, focus_window, press_chord, press_key, run_suite,
                     showing, states, wait_for)
from report_in_browser import facts_of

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


MAIN_WINDOW = "Corvane Fingerprint Sensor USB Device UnitTest Tool"


def case_save_log_from_the_keyboard(app):
    app.start()
    app.wait_log("the HT420 sensor's version in the log", lambda log: "SDK Version" in log)
    focus_window(app.find("frame", MAIN_WINDOW).name)
    press_chord("ctrl+s")
    # A window of the application's own: the file dialog's deeper tree is not walked.
    wait_for("the Save Log dialog",
             lambda: [w for w in app.root if w.getRoleName() == "dialog" and w.name == "Save Log" and showing(w)])
    focus_window("Save Log")
    press_key("Return")  # the proposed name, log.txt in the working folder
    saved = os.path.join(app.folder, "log.txt")
    wait_for("the log to be saved as log.txt", lambda: os.path.exists(saved) and os.path.getsize(saved) > 0)
    with open(saved, "rb") as f:
        content = f.read()
    shown = app.log_text()
    if content.replace(b"\r\n", b"\n").decode("latin-1") != shown or b"\r\n" not in content:
        raise Failure(f"log.txt holds {content[:200]!r}, the log shows {shown[:200]!r}")


# "256 x 360 px · quality 78 · 41 minutiae · area 62 % · clarity 0.71 · no defects"
IMAGE_LINE = re.compile(r"^\d+ x \d+ px · quality \d+ · \d+ minuti(a|ae) · area \d+ % · clarity \d\.\d\d · ")


def status_bar(app):
    return app.find("status bar", "Last image")


def status_text(bar):
    """The status line as a screen reader reads it: its text, which its description repeats."""
    text = bar.queryText().getText(0, -1)
    if bar.description != text:
        raise Failure(f"the status bar's description {bar.description!r} is not its text {text!r}")
    return text


def case_status_bar_tells_the_last_image_and_follows_the_tab(app):
    app.start()
    bar = status_bar(app)
    wait_for("the status bar to say there is no image yet", lambda: status_text(bar) == "No image yet")
    action(app.find("push button", "GetImage"), "Press")
    app.wait_log("one capture", lambda log: "iter= 0" in log)
    line = wait_for("the status bar to describe the image", lambda: IMAGE_LINE.match(status_text(bar)) and status_text(bar))
    action(tab(app, "KV560"), "Press")
    wait_for("the status bar to follow the tab to KV560, which has no image yet",
             lambda: status_text(bar) == "No image yet")
    action(tab(app, "HT420"), "Press")
    wait_for("the status bar to show the HT420 image again", lambda: status_text(bar) == line)


def case_save_report_from_the_keyboard_opens_in_a_browser(app):
    app.start()
    save = app.find("check box", "Save Image")
    action(save, "Toggle")
    wait_for("'Save Image' to be shown checked", lambda: states(save).contains(pyatspi.STATE_CHECKED))
    app.set_text("Steup_Value", "500")
    action(app.find("push button", "GetImage"), "Press")
    app.wait_log("six captures", lambda log: "iter= 5" in log)
    action(app.find("push button", "Abort"), "Press")
    get_image = app.find("push button", "GetImage")
    wait_for("the loop to end", lambda: states(get_image).contains(pyatspi.STATE_ENABLED))
    log = app.log_text()
    captures = len(re.findall(r"iter= \d+", log))
    saved = len([f for f in os.listdir(app.folder) if f.endswith(".bmp")])

    focus_window(app.find("frame", MAIN_WINDOW).name)
    press_chord("ctrl+shift+s")
    wait_for("the Save Report dialog",
             lambda: [w for w in app.root if w.getRoleName() == "dialog" and w.name == "Save Report" and showing(w)])
    focus_window("Save Report")
    press_key("Return")  # the proposed name, report.html in the working folder
    report = os.path.join(app.folder, "report.html")
    csv = os.path.join(app.folder, "report.csv")
    wait_for("report.html and report.csv to be written", lambda: os.path.exists(report) and os.path.exists(csv))

    facts = facts_of(report)
    tables = {t["caption"].split(":")[0]: t for t in facts["tables"]}
    if set(tables) != {"Captures", "Enrollment attempts", "Identifications"}:
        raise Failure(f"the browser shows the tables {list(tables)}")
    rows = tables["Captures"]["rows"]
    if len(rows) != captures:
        raise Failure(f"the capture table has {len(rows)} rows, the log {captures} captures")
    charts = [i for i in facts["images"] if i["alt"].startswith("Chart:")]
    pictures = [i for i in facts["images"] if i["alt"].startswith("saved image ")]
    if len(charts) != 4 or any(c["width"] != 600 or c["height"] != 340 for c in charts):
        raise Failure(f"the charts as the browser decoded them: {charts}")
    # Pictures of the latest 100 saved images are kept.
    if saved == 0 or len(pictures) != min(saved, 100) or any(p["width"] == 0 or p["height"] == 0 for p in pictures):
        raise Failure(f"{saved} bitmaps were saved; the browser shows {len(pictures)} pictures: {pictures[:3]}...")
    header = tables["Captures"]["header"]
    quality = [row[header.index("quality")] for row in rows if row[header.index("result")] == "Normal state"]
    if not quality or not all(q.isdigit() and 0 <= int(q) <= 100 for q in quality):
        raise Failure(f"quality column of the normal captures: {quality}")
    with open(csv, encoding="utf-8") as f:
        csv_lines = f.read().splitlines()
    if len(csv_lines) != captures + 1:
        raise Failure(f"report.csv has {len(csv_lines)} lines for {captures} captures")


CASES = cases_of(globals())

# The simulated sensor places the finger at once and is not steered from outside.
SIM_ENV = {
    "HALVARD_SIM_PLACEMENT_MS": "0",
    "HALVARD_SIM_CONTROL": "off",
    "HALVARD_SIM_SEED": "7",
}


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir = os.path.abspath(argv[1])
    return run_suite(__doc__, CASES, argv[2:], bin_dir, lambda folder: App(bin_dir, folder, extra_env=SIM_ENV))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
