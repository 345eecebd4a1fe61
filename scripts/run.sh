#!/usr/bin/env bash
# Builds Halvard and starts it with the simulated sensor.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
mkdir -p build
if ! cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DHALVARD_BUILD_TESTS=OFF -DHALVARD_BUILD_BENCH=OFF >build/release.log 2>&1; then
  tail -30 build/release.log >&2
  exit 1
fi
if ! cmake --build build/release --target halvard halvard_sim halvard-simctl >build/release.log 2>&1; then
  grep -E 'error|Error' -A3 build/release.log | head -40 >&2
  echo "The build failed (full output in build/release.log)." >&2
  exit 1
fi

# Options that only print (--help, --version, --list-devices) need no display.
needs_display=1
for arg in "$@"; do
  case $arg in --help | -h | --version | --list-devices) needs_display=0 ;; esac
done
if [[ $needs_display -eq 1 && -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  cat >&2 <<'MSG'
Halvard needs a display, and none is set (DISPLAY and WAYLAND_DISPLAY are empty).
Run it on a desktop, or in a virtual X server:
  xvfb-run -a -s "-screen 0 1280x1024x24" scripts/run.sh
MSG
  exit 1
fi
exec build/release/bin/halvard "$@"
