#!/usr/bin/env bash
# The layers of src/ hold: every #include "..." stays in its own layer or goes to one the
# table allows, nothing below the windows includes Qt, the windows call the engines' long
# jobs only through their one adapter (gui/widgets/window_jobs.cpp, which runs them off the
# window's thread with a run control), and every .cpp is listed in the CMakeLists.txt of
# its folder (the targets have explicit source lists).
set -euo pipefail
cd "$(dirname "$0")/../../src"

engines="settings rename timestamp listup media platform common"
declare -A allowed=(
  [app]="gui/main_window gui/list_up gui/preview gui/widgets $engines"
  [cli]="$engines"
  [gui/main_window]="gui/preview gui/widgets $engines"
  [gui/list_up]="gui/widgets $engines"
  [gui/preview]="gui/widgets $engines"
  [gui/widgets]="$engines"
  [settings]="platform common" [rename]="media platform common" [timestamp]="media platform common"
  [listup]="platform common" [media]="platform common" [platform]="common" [common]=""
)
layer() { [[ $1 == gui/* ]] && echo "${1%%/*}/$(cut -d/ -f2 <<< "$1")" || echo "${1%%/*}"; }

failed=0
while IFS= read -r file; do
  from=$(layer "$file")
  [[ -v allowed[$from] ]] || { echo "$file: in no layer"; failed=1; continue; }
  while IFS=: read -r line target; do
    to=$(layer "$target")
    [[ $to == "$from" || " ${allowed[$from]} " == *" $to "* ]] && continue
    echo "$file:$line: $from may not include $target"
    failed=1
  done < <(grep -n '^#include "' "$file" | sed 's/^\([0-9]*\):#include "\([^"]*\)".*/\1:\2/')
  if [[ $from != gui/* && $from != app ]] && grep -n '^#include <Q' "$file"; then
    echo "$file: a layer below the windows includes Qt"
    failed=1
  fi
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort)

long_jobs='\b(RunRename|UndoLastRun|StepHistory|UndoBackTo|ApplyTimestamps|ApplyTimestampsToEach|WriteNameList)[[:space:]]*\('
adapter=gui/widgets/window_jobs.cpp
while IFS= read -r file; do
  [[ $file == "$adapter" ]] && continue
  while IFS=: read -r line _; do
    echo "$file:$line: a long job is called outside $adapter"
    failed=1
  done < <(grep -nE "$long_jobs" "$file" | grep -vE '^[0-9]+:[[:space:]]*//')
done < <(find gui app -name '*.h' -o -name '*.cpp' | sort)

while IFS= read -r source; do
  dir=$(dirname "$source")
  until [[ -f $dir/CMakeLists.txt || $dir == . ]]; do dir=$(dirname "$dir"); done
  tr -s ' \t()' '\n' < "$dir/CMakeLists.txt" 2>/dev/null | grep -qxF "${source#"$dir"/}" ||
    { echo "$source: not listed in $dir/CMakeLists.txt"; failed=1; }
done < <(find . -name '*.cpp' | sed 's#^\./##' | sort)

((failed == 0)) &&
  echo "layers: every include goes down, long jobs go through the adapter, every source is listed"
exit "$failed"
