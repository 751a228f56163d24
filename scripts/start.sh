#!/usr/bin/env bash
# Builds the program when needed and starts it.
# Without a display ($DISPLAY and $WAYLAND_DISPLAY empty) it runs on a virtual display
# (Xvfb), saves screenshots of its windows as PNG, says where, and exits.
# RIVENOR_SCREENSHOT_DIR chooses the folder of the screenshots.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh run

build=${RIVENOR_BUILD_DIR:-build/release}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRIVENOR_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target rivenor
program="$build/src/app/rivenor"

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$program"
fi

shots=${RIVENOR_SCREENSHOT_DIR:-$root/build/screenshots}
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)
prefix="$shots/rivenor"
rm -f "$prefix"-*.png
log="$shots/rivenor-start.log"
: >"$log"

xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  [[ -n "${display_file:-}" ]] && rm -f "$display_file"
  return 0
}
trap cleanup EXIT

platform=""
if command -v Xvfb >/dev/null; then
  # Xvfb picks a free display number and writes it once it accepts clients.
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>>"$log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [[ -s "$display_file" ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -s "$display_file" ]]; then
    export DISPLAY=":$(tr -d '[:space:]' <"$display_file")"
    platform=xcb
  else
    echo "The virtual display (Xvfb) did not start; drawing off screen instead." >&2
    xvfb_pid=""
  fi
fi
if [[ -z "$platform" ]]; then
  platform=offscreen
fi

echo "No display: starting Rivenor on a virtual display ($platform${DISPLAY:+ $DISPLAY}) for screenshots."
status=0
RIVENOR_SCREENSHOT="$prefix" QT_QPA_PLATFORM="$platform" timeout 120 "$program" >>"$log" 2>&1 || status=$?

written=()
for page in "$prefix"-*.png; do
  [[ -e "$page" ]] && written+=("$page")
done
if ((status != 0)) || ((${#written[@]} == 0)); then
  echo "Rivenor could not take its screenshots (exit status $status). Details: $log" >&2
  exit 1
fi
echo "Screenshots of the windows:"
printf '  %s\n' "${written[@]}"
