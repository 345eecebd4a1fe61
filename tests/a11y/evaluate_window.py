"""The Evaluate window over the accessibility bus: its figures table read as
shown, against the table halvard-eval prints for the same folder."""
import os
import re
import subprocess

from bus_app import Failure, focus_window, press_chord, showing, wait_for


def figures_printed(bin_dir, folder):
    """halvard-eval's figures table for folder: {figure: (Halvard's, libfprint's)}."""
    done = subprocess.run([os.path.join(bin_dir, "halvard-eval"), "--dpi", "500", "--csv", os.devnull,
                           "--html", os.devnull, folder], capture_output=True, text=True, timeout=300)
    if done.returncode != 0:
        raise Failure(f"halvard-eval failed ({done.returncode}): {done.stderr[-300:]}")
    rows = {}
    for line in done.stdout.splitlines():
        cells = [cell for cell in re.split(r"\s{2,}", line.strip()) if cell]
        if len(cells) == 3 and line.startswith("  "):
            rows[cells[0]] = (cells[1], cells[2])
    return rows


def evaluate_in_window(app, folder, seconds=180):
    """Waits for the Evaluate window on folder, runs it from the keyboard (Return presses
    Evaluate) and returns the window and its figures: {figure: (Halvard's, libfprint's)}."""
    window = wait_for("the Evaluate window", lambda: next(
        (w for w in app.root if w.getRoleName() == "dialog" and w.name == "Evaluate" and showing(w)), None))
    if app.text_of("Folder") != folder:
        raise Failure(f"Evaluate opens on {app.text_of('Folder')!r}, not {folder!r}")
    focus_window("Evaluate")
    press_chord("Return")
    table = app.find("table", "Figures")
    wait_for("the figures", lambda: table.queryTable().nRows > 5, seconds)
    cells = table.queryTable()
    shown = {cells.getAccessibleAt(r, 0).name: (cells.getAccessibleAt(r, 1).name, cells.getAccessibleAt(r, 2).name)
             for r in range(cells.nRows)}
    return window, shown


def check_figures_as_printed(shown, bin_dir, folder, libfprint=True):
    """Every figure the window shows is the one halvard-eval prints, digit for digit."""
    printed = figures_printed(bin_dir, folder)
    differing = {figure: (cells, printed.get(figure)) for figure, cells in shown.items() if printed.get(figure) != cells}
    if differing or len(shown) < 10 or (libfprint and shown["EER"][1] == "-"):
        raise Failure(f"the window and halvard-eval differ (window, halvard-eval): {differing}; the window shows {shown}")


def close_window(window):
    focus_window("Evaluate")
    press_chord("Escape")
    wait_for("the Evaluate window to close", lambda: not showing(window))
