"""Opens a written HTML report in Debian's headless Chromium, with no network,
and says what the browser made of it: every picture with its decoded size
(0 x 0 when it did not load) and every table with its caption and rows.

A copy of the report gets a small script that writes these facts into the
page once it has loaded; Chromium prints the page (--dump-dom) and the facts
are read back from it. The report itself holds no script.

    report_in_browser.py REPORT.html   prints the facts as JSON
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

CHROMIUM = "/usr/bin/chromium"
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync"]

PROBE = """<script>
window.addEventListener('load', () => {
  const facts = {
    images: [...document.images].map(i => ({alt: i.alt, width: i.naturalWidth, height: i.naturalHeight})),
    tables: [...document.querySelectorAll('table')].map(t => ({
      caption: t.caption ? t.caption.textContent : '',
      header: [...t.tHead.rows[0].cells].map(c => c.textContent),
      rows: [...t.tBodies[0].rows].map(r => [...r.cells].map(c => c.textContent))})),
    title: document.title,
  };
  const out = document.createElement('pre');
  out.id = 'browser-facts';
  out.textContent = JSON.stringify(facts);
  document.body.appendChild(out);
});
</script>"""


class BrowserMissing(Exception):
    pass


def facts_of(report_path, seconds=60):
    """What Chromium shows of the report (see the module's text)."""
    if not os.access(CHROMIUM, os.X_OK):
        raise BrowserMissing(f"{CHROMIUM} is missing (scripts/install-deps.sh installs chromium)")
    work = tempfile.mkdtemp(prefix="report-in-browser-")
    try:
        with open(report_path, encoding="utf-8") as f:
            html = f.read()
        if "</body>" not in html:
            raise ValueError(f"{report_path} has no </body>")
        probed = os.path.join(work, "probed.html")
        with open(probed, "w", encoding="utf-8") as f:
            f.write(html.replace("</body>", PROBE + "\n</body>", 1))
        profile = os.path.join(work, "profile")
        result = subprocess.run([CHROMIUM, *FLAGS, f"--user-data-dir={profile}", "--dump-dom", "file://" + probed],
                                capture_output=True, text=True, timeout=seconds)
        found = re.search(r'<pre id="browser-facts">(.*?)</pre>', result.stdout, re.S)
        if not found:
            raise RuntimeError(f"Chromium printed no facts (status {result.returncode}): {result.stderr[-1500:]}")
        return json.loads(found.group(1).replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    print(json.dumps(facts_of(sys.argv[1]), indent=1))
