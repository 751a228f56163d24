#!/usr/bin/env bash
# Bounded libFuzzer runs over the seed corpus in fuzz/corpus (the five side by side,
# 30 seconds each). New inputs go to a scratch folder; the committed seeds are only read.
# The build is the one of the sanitizer tests (scripts/sanitize-build.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(bash scripts/sanitize-build.sh fuzz_profile fuzz_path_expansion fuzz_new_names fuzz_journal fuzz_date_taken)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
seconds=${RIVENOR_FUZZ_SECONDS:-30}
targets=(profile path_expansion new_names journal date_taken)
declare -A runs
for target in "${targets[@]}"; do
  mkdir -p "$scratch/$target"
  echo "fuzz_$target: ${seconds}s"
  "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$scratch/$target-" "$scratch/$target" \
    "fuzz/corpus/$target" > "$scratch/$target.log" 2>&1 &
  runs[$target]=$!
done
failed=0
for target in "${targets[@]}"; do
  if ! wait "${runs[$target]}"; then
    tail -n 60 "$scratch/$target.log"
    echo "fuzz_$target failed; the input that failed is printed above"
    failed=1
    continue
  fi
  grep -E '^stat::number_of_executed_units' "$scratch/$target.log" | sed "s/^/fuzz_$target: /" || true
done
exit "$failed"
