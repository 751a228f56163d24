#!/usr/bin/env bash
# Takes the user guide's pictures from the real program on a virtual display (Xvfb): the
# main window's pages and rules, the ツール menu, the preview, the normalisation preview,
# the list-up window and the timestamp page with a source of times chosen, on a sample folder, in the default theme and in a dark one.
#
#   scripts/screenshots.sh [FOLDER]      (default: docs/images)
#
# RIVENOR_PROGRAM names the program to photograph; without it the program is built in
# $RIVENOR_BUILD_DIR (default build/release). RIVENOR_SCREEN sets the virtual screen
# (default 1280x800x24); QT_SCALE_FACTOR is passed on. Fails when any picture is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/docs/images}
mkdir -p "$out"
out=$(cd "$out" && pwd)

program=${RIVENOR_PROGRAM:-}
if [[ -z $program ]]; then
  cd "$root"
  scripts/install-deps.sh run
  build=${RIVENOR_BUILD_DIR:-build/release}
  if [[ ! -f "$build/CMakeCache.txt" ]]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRIVENOR_BUILD_TESTS=OFF >/dev/null
  fi
  cmake --build "$build" -j"$(nproc)" --target rivenor >/dev/null
  program="$root/$build/src/app/rivenor"
fi

scratch=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$scratch"
  return 0
}
trap cleanup EXIT

# The sample folder: a name that another target holds until after it is renamed (a failing
# row in the preview) and a name with a separate voiced mark (NFD) for the normalisation.
files="$scratch/サンプル"
mkdir -p "$files"
for name in memo.txt new_memo.txt report.txt "旅行 01.jpg" "旅行 02.jpg" \
  "$(printf 'カ\xe3\x82\x99イド.txt')"; do
  : >"$files/$name"
done

platform=offscreen
if command -v Xvfb >/dev/null; then
  # A display number of its own (-displayfd), so that runs side by side never meet.
  display_file="$scratch/display"
  Xvfb -displayfd 3 -screen 0 "${RIVENOR_SCREEN:-1280x800x24}" -nolisten tcp \
    3>"$display_file" 2>"$scratch/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s "$display_file" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [[ -s "$display_file" ]]; then
    export DISPLAY=":$(tr -d '[:space:]' <"$display_file")"
    platform=xcb
  else
    echo "The virtual display (Xvfb) did not start; drawing off screen instead." >&2
    xvfb_pid=""
  fi
fi

# Each theme runs a copy of the program of its own: its settings file is made beside the
# copy, so no run reads another's settings or changes the user's.
names=(page0 page1 rule0 rule1 rule2 rule3 rule4 tools preview normalize listup timesource)
pids=()
for theme in light dark; do
  mkdir -m 700 -p "$scratch/$theme/runtime"
  cp "$program" "$scratch/$theme/rivenor"
  prefix="$out/rivenor"
  [[ $theme == dark ]] && prefix="$out/rivenor-dark"
  rm -f "$prefix"-{page0,page1,rule0,rule1,rule2,rule3,rule4,tools,preview,normalize,listup,timesource}.png
  (cd "$scratch/$theme" && RIVENOR_SCREENSHOT="$prefix" RIVENOR_SCREENSHOT_PALETTE=$theme \
    QT_QPA_PLATFORM=$platform XDG_RUNTIME_DIR="$scratch/$theme/runtime" \
    XDG_CONFIG_HOME="$scratch/$theme/config" LANG=ja_JP.UTF-8 \
    timeout 60 ./rivenor "$files" >"$scratch/$theme.log" 2>&1) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=$?; done

missing=()
for prefix in rivenor rivenor-dark; do
  for name in "${names[@]}"; do
    [[ -s "$out/$prefix-$name.png" ]] || missing+=("$out/$prefix-$name.png")
  done
done
if ((status != 0 || ${#missing[@]} > 0)); then
  echo "Screenshots could not be made (exit status $status):" >&2
  printf '  missing %s\n' "${missing[@]}" >&2
  cat "$scratch"/light.log "$scratch"/dark.log >&2
  exit 1
fi
echo "Screenshots in $out ($platform): ${#names[@]} in each of 2 themes."
