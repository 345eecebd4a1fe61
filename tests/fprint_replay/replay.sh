#!/bin/bash
# Runs a command with one recorded reader of tests/recordings replayed by
# umockdev, the way libfprint's own tests replay it:
#   replay.sh RECORDING_DIR COMMAND [ARG...]
# The recorded USB traffic (capture.pcapng) or device node traffic
# (capture.ioctl) is played back to the driver; once it is used up the reader
# stops answering. Only that driver (and libfprint's virtual image device,
# which appears only when FP_VIRTUAL_IMAGE is set) is enabled.
set -euo pipefail

dir=$1
shift
command -v umockdev-run >/dev/null || { echo "replay.sh: umockdev-run is not installed" >&2; exit 1; }

devices=()
syspath=
for device in "$dir"/device "$dir"/device-*; do
    [[ -f $device && $device != *~ ]] || continue
    first=$(head -n 1 "$device")
    [[ $first == "P: "* ]] || { echo "replay.sh: $device does not start with a P: line" >&2; exit 1; }
    devices+=(-d "$device")
    syspath=/sys${first#P: }
done
((${#devices[@]})) || { echo "replay.sh: no device description in $dir" >&2; exit 1; }

if [[ -f $dir/capture.pcapng ]]; then
    traffic=(-p "$syspath=$dir/capture.pcapng")
else
    node=$(head -n 1 "$dir/capture.ioctl")
    [[ $node == "@DEV "* ]] || { echo "replay.sh: $dir/capture.ioctl does not start with an @DEV line" >&2; exit 1; }
    node=${node#@DEV }
    node=${node% (SPI)}
    traffic=(-i "$node=$dir/capture.ioctl")
fi

# The driver is the recording's name up to its first '-' (uru4000-msv2 is
# read by uru4000). Emulation mode gives the drivers that draw random numbers
# the recorded ones.
driver=$(basename "$dir")
driver=${driver%%-*}
export FP_DEVICE_EMULATION=1
export FP_DRIVERS_WHITELIST="$driver:virtual_image"
export NO_AT_BRIDGE=1
export HALVARD_RECORDING="$dir"
exec umockdev-run "${devices[@]}" "${traffic[@]}" -- "$@"
