#!/usr/bin/env bash
# Runs the benchmarks: each engine against the machine's limit and the tools a user would
# pick instead, on fixtures made in a temporary folder, and prints the table.
#   bench/run.sh                full size (several minutes)
#   bench/run.sh --smoke        a few hundred files and a small tree, in seconds
# Options:
#   --build DIR     build folder (default build/bench-release, optimised, with symbols)
#   --prebuilt DIR  run the programs found in DIR, building nothing
# Anything else goes to rivenor_bench: --rounds N, --warmups N,
#   --only rename,convert,undo,names,times,dates, --keep (leave the fixtures in place).
# RIVENOR_BENCH_ARGS adds options from the environment (e.g. to the `bench` target).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/bench-release"
prebuilt=""
smoke=0
args=()
# Options can also come from the environment, for `cmake --build build --target bench`.
read -r -a from_env <<<"${RIVENOR_BENCH_ARGS:-}"
set -- "${from_env[@]}" "$@"
while (($#)); do
  case "$1" in
    --build) build=$(realpath -m "$2"); shift 2 ;;
    --prebuilt) prebuilt=$(realpath -m "$2"); shift 2 ;;
    --smoke) smoke=1; args+=("$1"); shift ;;
    *) args+=("$1"); shift ;;
  esac
done

# The rival tools (perl rename, mmv, fd), installed when missing.
missing=()
for package in rename mmv fd-find; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing the rival tools: ${missing[*]}"
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [[ -n "$prebuilt" ]]; then
  bin="$prebuilt"
else
  if [[ ! -f "$build/CMakeCache.txt" ]]; then
    "$root/scripts/install-deps.sh" run
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIVENOR_BUILD_TESTS=OFF >/dev/null
  fi
  targets=(rivenor_bench)
  known=$(cmake --build "$build" --target help)
  grep -qw rivenor_gui_bench <<<"$known" && targets+=(rivenor_gui_bench)
  grep -qw rivenor_history_bench <<<"$known" && targets+=(rivenor_history_bench)
  cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
  bin="$build/bench"
fi

# The fixtures live under a folder of this run, removed however the run ends.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/rivenor-bench-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

status=0
"$bin/rivenor_bench" "${args[@]}" || status=$?
if [[ -x "$bin/rivenor_gui_bench" ]]; then
  echo
  gui_args=()
  ((smoke)) && gui_args+=(--smoke)
  QT_QPA_PLATFORM=offscreen "$bin/rivenor_gui_bench" "${gui_args[@]}" || status=$?
fi
if [[ -x "$bin/rivenor_history_bench" ]]; then
  echo
  history_args=()
  ((smoke)) && history_args+=(--smoke)
  QT_QPA_PLATFORM=offscreen "$bin/rivenor_history_bench" "${history_args[@]}" || status=$?
fi
exit "$status"
