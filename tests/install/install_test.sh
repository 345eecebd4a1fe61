#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a user would: the
# command line without a display, the window on a virtual X server, the
# desktop entry and metainfo through their validators; then builds the Debian
# package and checks its contents, its dependencies and the unpacked program.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
app_id=org.halvard.Halvard
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "-- $*"; }

# Neither a display nor the simulated sensor's control socket is wanted for
# the command-line checks.
headless() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= HALVARD_SIM_CONTROL=off "$@"; }

check_program() {  # the installed or unpacked root's bin/halvard
  local halvard=$1
  step "$halvard --version / --help / --list-devices"
  [[ $(headless "$halvard" --version) == "halvard 1.1" ]] || fail "--version"
  local help
  help=$(headless "$halvard" --help) || fail "--help exits non-zero"
  for option in --sensor-module --list-devices --help --version; do
    grep -q -- "$option" <<<"$help" || fail "--help does not mention $option"
  done
  local devices
  devices=$(headless "$halvard" --list-devices) || fail "--list-devices with a simulated device"
  grep -q "^0" <<<"$devices" || fail "--list-devices lists no device 0: $devices"
  if HALVARD_SIM_DEVICES=0 headless "$halvard" --list-devices >/dev/null; then
    fail "--list-devices without devices exits 0"
  fi
}

prefix=$work/prefix
step "cmake --install into $prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/halvard bin/halvard-simctl lib/halvard/libhalvard-sensor-sim.so \
    share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$app_id.svg share/man/man1/halvard.1.gz \
    share/man/man1/halvard-eval.1.gz bin/halvard-eval lib/halvard/halvard-eval-libfprint \
    share/doc/halvard/README.md share/doc/halvard/LICENSE; do
  [[ -f $prefix/$file ]] || fail "not installed: $file"
done
for size in 16 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [[ -f $png ]] || fail "no ${size}px icon"
  [[ $(file -b "$png") == "PNG image data, $size x $size, 8-bit/color RGBA, non-interlaced" ]] || fail "$png: $(file -b "$png")"
done
check_program "$prefix/bin/halvard"

step "desktop entry and metainfo validate"
desktop-file-validate "$prefix/share/applications/$app_id.desktop"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
  appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml"
for page in halvard halvard-eval; do
  man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null | (! grep .) || fail "manual page warnings: $page"
done
[[ $("$prefix/bin/halvard-eval" --version) == "halvard-eval 1.1" ]] || fail "halvard-eval --version"
if [[ -x $build/bin/eval-make-finger-set ]]; then
  step "the installed halvard-eval measures libfprint's matcher through its installed worker"
  "$build/bin/eval-make-finger-set" "$work/set" 2 3 easy >/dev/null || fail "eval-make-finger-set"
  summary=$(cd "$work" && headless "$prefix/bin/halvard-eval" "$work/set" 2>/dev/null) || fail "halvard-eval on a drawn set"
  grep -q "libfprint's matcher (bozorth3), in [0-9]* worker" <<<"$summary" || fail "halvard-eval did not run its worker: $summary"
fi

step "the installed window on a virtual X server"
# Xvfb picks a free display itself and names it once it takes connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 300); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start"
export DISPLAY=:$(head -n 1 "$work/display")
(cd "$work" && HALVARD_SIM_CONTROL=off exec "$prefix/bin/halvard") &
app=$!
pids+=($app)
window() {  # the first visible window of that name, waiting up to 20 s for it
  # A search ends with an X error when a window it looks at vanishes (as
  # windows do while the application starts): it is simply tried again.
  local ids deadline=$((SECONDS + 20))
  while ((SECONDS < deadline)); do
    ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) && [[ -n $ids ]] && {
      echo "${ids%%$'\n'*}"
      return 0
    }
    sleep 0.1
  done
  return 1
}
# Return chooses the start-up dialog's default; a window that vanished before
# the key reached it is looked up again.
main=
for _ in 1 2 3 4 5; do
  start=$(window "Corvane Fingerprint Sensor UT Tool") || fail "no start-up dialog"
  xdotool key --window "$start" Return 2>/dev/null || { sleep 0.2; continue; }
  main=$(window "Corvane Fingerprint Sensor USB Device UnitTest Tool") && break
done
[[ -n $main ]] || fail "no main window"
has_icon() { [[ $(xprop -id "$main" _NET_WM_ICON 2>/dev/null) == *"Icon (16 x 16)"* ]]; }
for _ in $(seq 50); do has_icon && break; sleep 0.1; done
has_icon || fail "the main window has no icon"
# The session ending (SIGTERM) closes the window as the engineer would.
kill -TERM "$app"
status=0
timeout 20 tail --pid="$app" -f /dev/null || fail "the window did not close"
wait "$app" || status=$?
pids=("${pids[@]/$app}")
[[ $status -eq 0 ]] || fail "the window's run ended with status $status"
unset DISPLAY

step "Debian package"
(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/halvard_1.1_*.deb)
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/halvard ./usr/lib/halvard/libhalvard-sensor-sim.so ./usr/share/applications/$app_id.desktop \
    ./usr/share/metainfo/$app_id.metainfo.xml ./usr/share/man/man1/halvard.1.gz ./usr/bin/halvard-eval \
    ./usr/lib/halvard/halvard-eval-libfprint ./usr/share/man/man1/halvard-eval.1.gz; do
  grep -qx -- "$file" <<<"$contents" || fail "the package lacks $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in libc6 libqt6widgets6 qt6-qpa-plugins qt6-image-formats-plugins; do
  grep -q "\b$dependency\b" <<<"$depends" || fail "the package does not depend on $dependency: $depends"
done
if [[ -f $build/bin/libhalvard-sensor-fprint.so ]]; then
  grep -q "\blibfprint-2-2\b" <<<"$depends" || fail "the package does not depend on libfprint-2-2: $depends"
fi
dpkg-deb -x "$deb" "$work/root"
check_program "$work/root/usr/bin/halvard"
echo "install test passed"
