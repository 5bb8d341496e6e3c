#!/usr/bin/env bash
# The tests where the report is laid out on a worker thread (the layout job and
# the page stream, the viewer, printing, the preview window) or its PDF drawn
# in parts on worker threads (report_outline_search), built with
# ThreadSanitizer in their own build directory (${BUILD_DIR:-build-tsan}) and run.
# Only those targets are built. A data race or a lock-order inversion fails the
# test that ran into it. tests/tsan.supp only tells the sanitizer not to follow what
# Debian's uninstrumented Qt libraries do themselves (never a frame of the module's code).
# About 17 minutes from nothing on 2 busy cores (the build; the tests take seconds).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build-tsan}
tests=(report_layout_job report_viewer report_devices forms_preview forms_preview_outline report_outline_search)

flags="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVRO_BENCHMARKS=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
    ${CMAKE_EXTRA:-}
cmake --build "$build" -j"$(nproc)" --target "${tests[@]/#/test_}"

# die_after_fork=0: the printing tests run pdftotext and pdfinfo (fork, then exec at once).
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$PWD/tests/tsan.supp}
export QT_QPA_PLATFORM=offscreen
regex="^($(IFS='|'; echo "${tests[*]}"))\$"
ctest --test-dir "$build" -R "$regex" --output-on-failure --no-tests=error
