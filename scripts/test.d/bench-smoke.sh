#!/usr/bin/env bash
# A small run of the benchmarks (a few hundred files, a small tree), so they never rot:
# checks that every job and every tool runs and that the table is printed, never timings.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/ci  # what scripts/test.sh has just built
[[ -f "$build/CMakeCache.txt" ]] || build=build/bench-release
if ! out=$(bench/run.sh --smoke --build "$build" 2>&1); then
  echo "$out"
  echo "bench smoke: the run failed"
  exit 1
fi
echo "$out"
rows=("engine RunRename" "limit renameat2 loop" "limit 2 renameat2 loops" "perl rename" "mmv"
      "engine UndoLastRun" "limit renameat2 swaps"
      "engine RunRename over reservations" "limit reservation loop"
      "engine RunRename NFC" "limit renameat2 loop to NFC"
      "engine RunRename half-width kana to full-width" "engine RunRename Shift_JIS repair"
      "limit getdents64 walk" "engine WriteNameList, 1 thread" "find DIR > file" "fdfind -j1" "fdfind > file" "engine ApplyTimestamps" "engine ApplyTimestamps, 1 thread" "engine ApplyTimestamps, all threads"
      "limit utimensat walk" "find -exec touch"
      "engine ReadDateTaken, 1 thread" "limit open + read 64 KB" "Goals")
[[ -x "$build/bench/rivenor_gui_bench" ]] && rows+=("File1" "Dir1" "file arguments")
for row in "${rows[@]}"; do
  grep -qF -- "$row" <<<"$out" || { echo "bench smoke: no row for '$row'"; exit 1; }
done
echo "bench smoke: every job ran"
