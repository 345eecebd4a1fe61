#!/usr/bin/env bash
# Builds Halvard and runs every test: a normal build, then the same suite under
# AddressSanitizer + UndefinedBehaviorSanitizer and under ThreadSanitizer, then
# a brief fuzzing run. Any failure or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/install-deps.sh --with-fuzzer
jobs=$(nproc)
supp="$root/scripts/sanitizers"

# Rebuilds after a change are much quicker with ccache, where it is installed.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Paths relative to the checkout, so a clone in another folder (CI's) hits
  # the same cache entries.
  export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
fi

suite() {
  local name=$1
  shift
  echo "== $name build"
  cmake -S . -B "build/$name" -G Ninja "${launcher[@]}" "$@" >/dev/null
  if ! cmake --build "build/$name" -j "$jobs" >"build/$name.log" 2>&1; then
    grep -E 'error|Error' -A3 "build/$name.log" | head -60 >&2
    echo "build $name failed (full output in build/$name.log)" >&2
    exit 1
  fi
  echo "== $name tests"
  (cd "build/$name" && ctest --output-on-failure --timeout 600 -j "$jobs")
}

san_flags() { echo "-fsanitize=$1 -fno-omit-frame-pointer ${2:-}"; }

suite normal -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVARD_BUILD_BENCH=ON

asan=$(san_flags address,undefined -fno-sanitize-recover=all)
ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1" \
LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  suite asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVARD_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$asan" -DCMAKE_CXX_FLAGS="$asan" \
    -DCMAKE_EXE_LINKER_FLAGS="$asan" -DCMAKE_SHARED_LINKER_FLAGS="$asan" -DCMAKE_MODULE_LINKER_FLAGS="$asan"

tsan=$(san_flags thread)
# Debian's Qt, GLib and libfprint are not built with ThreadSanitizer: their own
# accesses (a Qt pool thread freeing its task, say) are ignored, since TSan
# cannot see the locks they use; every access of our own code is still checked.
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$supp/tsan.supp" \
  suite tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVARD_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$tsan" -DCMAKE_CXX_FLAGS="$tsan" \
    -DCMAKE_EXE_LINKER_FLAGS="$tsan" -DCMAKE_SHARED_LINKER_FLAGS="$tsan" -DCMAKE_MODULE_LINKER_FLAGS="$tsan"

if [[ -x fuzz/run_brief.sh ]]; then
  echo "== fuzzing"
  fuzz/run_brief.sh 30
fi
echo "All builds and test suites passed."
