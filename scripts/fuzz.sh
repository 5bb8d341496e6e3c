#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (${BUILD_DIR:-build-fuzz}) and runs
# each named target (all when none is named) for ${FUZZ_SECONDS:-600} seconds, one at a time,
# at the lowest priority. New inputs are merged, minimised, into tests/fuzz/corpus/<target>/;
# a crash stops the script with a non-zero status and the input under
# ${FUZZ_WORK:-$BUILD_DIR/fuzz-work}/artifacts/.
#   bash scripts/fuzz.sh [target...]     targets: connection_block translate front_end to_char num_edit
#                                                 lookup_sql design
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/apt-install.sh clang libclang-rt-14-dev

build=${BUILD_DIR:-build-fuzz}
work=${FUZZ_WORK:-$build/fuzz-work}
seconds=${FUZZ_SECONDS:-600}
targets=("$@")
((${#targets[@]})) || targets=(connection_block translate front_end to_char num_edit lookup_sql design)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVRO_FUZZ=ON
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for t in "${targets[@]}"; do
  corpus=$root/tests/fuzz/corpus/$t
  mkdir -p "$work/$t" "$work/artifacts" "$corpus"
  # A design file is larger than the other inputs.
  max_len=4096
  [[ $t == design ]] && max_len=65536
  echo "== fuzz_$t for $seconds s"
  # The fuzzer's own status decides: a crash, a sanitizer report, a timeout or an
  # out-of-memory stops the script with that status (the summary filter may match nothing).
  set +e
  nice -n 19 "$build/tests/fuzz/fuzz_$t" "$work/$t" "$corpus" -max_total_time="$seconds" \
      -workers=1 -timeout=20 -rss_limit_mb=4096 -max_len="$max_len" -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/$t-" 2>&1 | tee "$work/$t.log" | grep -E '^(#[0-9]+ +(INITED|DONE)|stat::|==[0-9]+==|SUMMARY)'
  status=${PIPESTATUS[0]}
  set -e
  if ((status != 0)); then
    echo "fuzz_$t failed (exit status $status); log: $work/$t.log, input: $(ls "$work/artifacts/$t-"* 2>/dev/null | tr '\n' ' ')" >&2
    exit "$status"
  fi
  # The committed corpus keeps its inputs and gains only those that reach new code.
  nice -n 19 "$build/tests/fuzz/fuzz_$t" -merge=1 "$corpus" "$work/$t" >/dev/null 2>&1
  echo "   corpus: $(ls "$corpus" | wc -l) inputs"
done
