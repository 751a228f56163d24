#!/usr/bin/env bash
# The clang build with AddressSanitizer and UndefinedBehaviorSanitizer that the sanitizer
# tests and the fuzzers share (one configuration, built once):
#   scripts/sanitize-build.sh TARGET...   builds the targets, prints the build folder.
# The fuzzers' coverage instrumentation is on everywhere; the tests only run a bit slower.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/sanitize
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DRIVENOR_WERROR=ON \
  -DRIVENOR_SANITIZE=ON -DRIVENOR_FUZZ=ON -DRIVENOR_BUILD_GUI=OFF >&2
cmake --build "$build" -j"$(nproc)" --target "$@" >&2
echo "$build"
