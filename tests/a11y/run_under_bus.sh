#!/usr/bin/env bash
# Runs a command inside a private X server (Xvfb) and a private D-Bus session
# with the accessibility bus up, as a desktop session would offer them to
# screen readers and test tools. Everything started here is stopped on exit.
#   run_under_bus.sh COMMAND [ARGS...]
# The command gets at most HALVARD_BUS_RUN_SECONDS (default 240) seconds, so a
# hang ends here, with everything stopped, before a test runner's own time-out.
set -euo pipefail
limit=${HALVARD_BUS_RUN_SECONDS:-240}

for tool in Xvfb dbus-run-session timeout; do
  command -v "$tool" >/dev/null || { echo "run_under_bus: '$tool' is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [[ -x $candidate ]] && launcher=$candidate && break
done
[[ -n $launcher ]] || { echo "run_under_bus: at-spi-bus-launcher not found (package at-spi2-core)" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display itself and writes its number once it accepts clients.
# -noreset: by default the server resets when its last client leaves (the bus
# launcher leaves at once), refusing the clients that connect meanwhile.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/displayfd" 2>"$work/xvfb.log" &
xvfb_pid=$!
if ! display=$(timeout 20 head -n1 "$work/displayfd") || [[ -z $display ]]; then
  echo "run_under_bus: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
# The socket may appear a moment after the number: clients started at once would miss it.
if ! timeout 10 bash -c "until [[ -S /tmp/.X11-unix/X$display ]]; do sleep 0.1; done"; then
  echo "run_under_bus: Xvfb reported display :$display but opened no socket for it" >&2
  exit 1
fi
export DISPLAY=":$display"
unset XAUTHORITY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# Qt offers its accessibility bridge only when asked or when a screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export NO_AT_BRIDGE=0

# The bus launcher lives as long as the session's bus; dbus-run-session ends
# the session (and with it the launcher and the registry) when the command ends.
# Not exec: this shell stays to stop Xvfb.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
timeout --kill-after=10 "$limit" dbus-run-session -- bash -c '
  "$0" --launch-immediately --a11y=1 >/dev/null 2>&1 &
  launcher_pid=$!
  trap "kill $launcher_pid 2>/dev/null || true" EXIT
  "$@"
' "$launcher" "$@" || status=$?
status=${status:-0}
[[ $status -eq 124 || $status -eq 137 ]] && echo "run_under_bus: gave up after $limit s" >&2
exit "$status"
