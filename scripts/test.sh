#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test.
# Two lanes run side by side, so that one lane's waits (downloads, Wine, Xvfb, timed fuzz
# runs) fill with the other's work on a small machine: the main build with its tests and
# the steps that reuse that build (bench smoke, package), and the steps with builds of
# their own (scripts/test.d). The second lane's output is printed when it ends; the time
# of each step is printed at the end, also when a step failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# Every package of every step, up front: the lanes must not run apt at the same time.
RIVENOR_EXTRA_PACKAGES="clang-format g++-mingw-w64-x86-64-posix googletest wine wine64 locales
  rename mmv fd-find" scripts/install-deps.sh test

jobs=$(nproc)
build=build/ci
logs=build/ci-logs
rm -rf "$logs"
mkdir -p "$logs"
times=$logs/times

# step NAME COMMAND...: runs one step and notes its time, whether it passes or not. In
# the background, so that `set -e` holds inside the command.
step() {
  local name=$1 start=$SECONDS status=0
  shift
  echo "== $name"
  "$@" &
  wait $! || status=$?
  printf '%s\t%s\t%s\n' "$name" "$((SECONDS - start))" "$( ((status == 0)) && echo ok || echo FAILED)" \
    >>"$times"
  return "$status"
}
print_times() {
  echo "== time of each step (seconds; the lanes overlap)"
  [[ -f $times ]] && awk -F'\t' '{ printf "%-24s %6ss  %s\n", $1, $2, $3 }' "$times"
  echo "total: $((SECONDS - started))s"
}
started=$SECONDS
trap print_times EXIT

build_ci() {
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIVENOR_WERROR=ON
  cmake --build "$build" -j"$jobs"
}
reusing_ci_build=(bench-smoke package)
main_lane() {
  step "build $build" build_ci
  step "tests (ctest)" ctest --test-dir "$build" --output-on-failure -j"$jobs"
  # The user guide's pictures, from this build, into the build tree.
  RIVENOR_PROGRAM="$root/$build/src/app/rivenor" step screenshots bash scripts/screenshots.sh \
    "$build/screenshots"
  step bench-smoke bash scripts/test.d/bench-smoke.sh
  RIVENOR_PACKAGE_BUILD=$build step package bash scripts/test.d/package.sh
}
own_builds_lane() {
  local extra name
  for extra in scripts/test.d/*.sh; do
    [[ -e $extra ]] || continue
    name=$(basename "$extra" .sh)
    [[ " ${reusing_ci_build[*]} " == *" $name "* ]] && continue
    step "$name" bash "$extra"
  done
}

# Each lane stops at its first failing step (`set -e` in a background shell).
own_builds_lane >"$logs/own-builds.log" 2>&1 &
other=$!
main_lane &
main_status=0
wait $! || main_status=$?
other_status=0
wait "$other" || other_status=$?
echo "== output of the steps with builds of their own"
cat "$logs/own-builds.log"
if ((main_status != 0 || other_status != 0)); then
  echo "Tests FAILED."
  exit 1
fi
echo "All tests passed."
