#!/usr/bin/env bash
# The whole test suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# in its own build directory (${BUILD_DIR:-build-asan}). Any sanitizer report fails the test
# that triggered it.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build-asan}
# Only what the tests run: no benchmark or picture programs.
export CMAKE_EXTRA="${CMAKE_EXTRA:-} -DKAVRO_SANITIZE=ON -DKAVRO_BENCHMARKS=OFF"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=0:check_initialization_order=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
bash scripts/test.sh
