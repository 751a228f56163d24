#!/usr/bin/env bash
# Takes the user guide's pictures from the real program on a virtual display (Xvfb): the
# main window's pages and rules, the ツール menu, the preview, the normalisation preview,
# the list-up window and the timestamp page with a source of times chosen, numbering and
# the manual order, a regular expression, the conversions of 文字種の変換, the presets and
# the history, on sample folders under /tmp/rivenor-ja, in the default theme and in a dark
# one.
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
  [[ -n ${have_lock:-} ]] && remove_samples 2>/dev/null
  return 0
}
trap cleanup EXIT

# The sample folders sit at one fixed path, so that the pictures show the same folder on
# every machine; a lock keeps runs side by side from sharing them, and a mark keeps the
# script from removing a folder of that name that it did not make.
guide=/tmp/rivenor-ja
mark=.rivenor-screenshot-samples
remove_samples() {
  [[ -e $guide ]] || return 0
  if [[ ! -O $guide || -L $guide || ! -e $guide/$mark ]]; then
    echo "$guide was not made by this script; it is left as it is." >&2
    return 1
  fi
  rm -rf "$guide"
}
exec 9>>"$guide.lock"
flock -w 120 9 || { echo "Another run holds $guide.lock." >&2; exit 1; }
have_lock=1

# Made again before each theme, as the tour renames in them. サンプル: a name that another
# target holds until after it is renamed (a failing row in the preview) and a name with a
# separate voiced mark (NFD) for the normalisation; beside it one folder per later tool.
make_samples() {
  remove_samples
  mkdir -p "$guide"/{サンプル,連番,正規表現,半角カナ,文字コード}
  : >"$guide/$mark"
  local name
  for name in memo.txt new_memo.txt report.txt "旅行 01.jpg" "旅行 02.jpg" \
    "$(printf 'カ\xe3\x82\x99イド.txt')"; do
    : >"$guide/サンプル/$name"
  done
  for name in img1.jpg img2.jpg img3.jpg img10.jpg img11.jpg img20.jpg; do
    : >"$guide/連番/$name"
  done
  for name in 2024-report.txt 2023-memo.txt notes.txt; do : >"$guide/正規表現/$name"; done
  for name in ｶﾞｲﾄﾞ.txt ﾒﾓ.txt ﾌｧｲﾙ一覧.txt readme.txt; do : >"$guide/半角カナ/$name"; done
  # 日本.txt and 資料.txt as Shift_JIS bytes, as an old archive leaves them.
  : >"$guide/文字コード/$(printf '\x93\xfa\x96\x7b.txt')"
  : >"$guide/文字コード/$(printf '\x8e\x91\x97\xbf.txt')"
  : >"$guide/文字コード/readme.txt"
}
files="$guide/サンプル"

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
# copy and its history in a data folder of its own, so no run reads another's or changes
# the user's. The themes take turns, as each renames in the sample folders.
names=(page0 page1 rule0 rule1 rule2 rule3 rule4 tools preview normalize listup timesource
  numbering manual-order regex regex-preview convert-kana convert-sjis presets history)
status=0
for theme in light dark; do
  mkdir -m 700 -p "$scratch/$theme/runtime"
  cp "$program" "$scratch/$theme/rivenor"
  prefix="$out/rivenor"
  [[ $theme == dark ]] && prefix="$out/rivenor-dark"
  for name in "${names[@]}"; do rm -f "$prefix-$name.png"; done
  make_samples
  (cd "$scratch/$theme" && RIVENOR_SCREENSHOT="$prefix" RIVENOR_SCREENSHOT_PALETTE=$theme \
    RIVENOR_SCREENSHOT_SAMPLES=1 \
    QT_QPA_PLATFORM=$platform XDG_RUNTIME_DIR="$scratch/$theme/runtime" \
    XDG_CONFIG_HOME="$scratch/$theme/config" XDG_DATA_HOME="$scratch/$theme/data" \
    LANG=ja_JP.UTF-8 timeout 60 ./rivenor "$files" >"$scratch/$theme.log" 2>&1) || status=$?
done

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
