#!/usr/bin/env bash
# The engine tests again under AddressSanitizer and UndefinedBehaviorSanitizer; any report
# fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(bash scripts/sanitize-build.sh rivenor_tests rivenor-cli rivenor_cli_interrupt)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

# The walk and the batches on several threads again under ThreadSanitizer: a build of its
# own, running only the tests that start threads.
tsan=build/tsan
CC=clang CXX=clang++ cmake -S . -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIVENOR_WERROR=ON \
  -DRIVENOR_BUILD_GUI=OFF -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_C_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread > /dev/null
cmake --build "$tsan" -j"$(nproc)" --target rivenor_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 "$tsan/tests/rivenor_tests" \
  --gtest_filter='ParallelWalk.*:FileSystem.ReplaceFileContents*:FolderWalk.*:SwapTest.*:TimestampRace.*:LinkLoops.*:DeepTree.*:TimestampEngine.*:NameListWriterTest.*'
