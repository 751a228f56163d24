#!/usr/bin/env bash
# The real program started where no screen can be reached: it says so and fails with 1;
# --help, --version and a bad option need no screen.
#   start_without_display.sh PATH-TO-RIVENOR
set -u
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
unset WAYLAND_DISPLAY

failed=0
# what | DISPLAY ("-" for none) | argument | exit status | stdout begins | first line of stderr
while IFS='|' read -r what display argument status out err; do
  if [[ $display == - ]]; then
    env -u DISPLAY QT_QPA_PLATFORM=xcb "$program" $argument >"$scratch/out" 2>"$scratch/err"
  else
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$program" $argument >"$scratch/out" 2>"$scratch/err"
  fi
  got=$?
  [[ $got == "$status" ]] || { echo "$what: exit $got, expected $status"; failed=1; }
  [[ $(cat "$scratch/out") == "$out"* ]] || { echo "$what: stdout: $(cat "$scratch/out")"; failed=1; }
  [[ $(head -n 1 "$scratch/err") == "$err" ]] || { echo "$what: stderr: $(cat "$scratch/err")"; failed=1; }
done <<'CASES'
no display|-||1||画面に接続出来ないため、起動出来ません。
a display that does not exist|:4093||1||画面に接続出来ないため、起動出来ません。
a folder to open|-|/|1||画面に接続出来ないため、起動出来ません。
help|-|--help|0|使い方: rivenor [オプション]|
version|-|--version|0|rivenor |
a bad option|-|--bogus|2||不明なオプションです: --bogus
CASES
exit $failed
