#!/usr/bin/env bash
# Builds the fuzzers (template file, image checks, feature buffers and matcher) with clang 14 (libFuzzer,
# address and undefined-behaviour sanitizers) in their own build folder and
# runs each for about a minute. Usage: fuzz/run_brief.sh [seconds each]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${HALVARD_FUZZ_BUILD_DIR:-$here/../build/fuzz}"
seconds="${1:-60}"

have_fuzzer_runtime() {
  compgen -G "/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null
}
if ! command -v clang++-14 >/dev/null || ! have_fuzzer_runtime || ! command -v cmake >/dev/null \
   || ! command -v ninja >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  apt-get install -y -qq --no-install-recommends clang-14 libclang-rt-14-dev cmake ninja-build >/dev/null
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" --target template_file_fuzz image_checks_fuzz feature_match_fuzz -j2

mkdir -p "$build/corpus" "$build/image_checks_corpus" "$build/feature_match_corpus"
cp -n "$here"/seeds/feature_match/* "$build/feature_match_corpus/"
cd "$build"
./template_file_fuzz -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 corpus
./image_checks_fuzz -max_total_time="$seconds" -max_len=70000 -print_final_stats=1 image_checks_corpus
./feature_match_fuzz -max_total_time="$seconds" -max_len=1600 -print_final_stats=1 feature_match_corpus
