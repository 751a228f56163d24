#!/usr/bin/env bash
# Bounded libFuzzer runs over the seed corpus in fuzz/corpus (about a minute in all).
# New inputs go to a scratch folder; the committed seeds are only read.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIVENOR_WERROR=ON \
  -DRIVENOR_FUZZ=ON -DRIVENOR_BUILD_GUI=OFF -DRIVENOR_BUILD_TESTS=OFF > /dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_profile fuzz_path_expansion fuzz_new_names fuzz_journal
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
seconds=${RIVENOR_FUZZ_SECONDS:-20}
for target in profile path_expansion new_names journal; do
  mkdir -p "$scratch/$target"
  echo "fuzz_$target: ${seconds}s"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$scratch/" "$scratch/$target" "fuzz/corpus/$target" \
      > "$scratch/$target.log" 2>&1; then
    tail -n 60 "$scratch/$target.log"
    echo "fuzz_$target failed; the input that failed is printed above"
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$scratch/$target.log" || true
done
