#!/usr/bin/env bash
# The engine tests again under AddressSanitizer and UndefinedBehaviorSanitizer; any report
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/sanitize
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DRIVENOR_WERROR=ON \
  -DRIVENOR_SANITIZE=ON -DRIVENOR_BUILD_GUI=OFF > /dev/null
cmake --build "$build" -j"$(nproc)" --target rivenor_tests
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
