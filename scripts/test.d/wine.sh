#!/usr/bin/env bash
# The core and its engine tests cross-built for Windows (mingw-w64) and run under Wine,
# headless, twice at the same time: with the ANSI code page 1252 and with 932 (Shift_JIS),
# so that the files the program writes are checked byte for byte in both.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

RIVENOR_EXTRA_PACKAGES="g++-mingw-w64-x86-64-posix googletest wine wine64 locales" \
  scripts/install-deps.sh test

build=build/wine-cross
cmake --preset windows-cross > /dev/null
cmake --build --preset windows-cross -j"$(nproc)"
exe="$root/$build/tests/rivenor_tests.exe"

# A Japanese locale of our own, so the system's locale settings stay untouched. Wine
# takes its ANSI code page from LANG (932 for ja_JP); LC_ALL would garble file names.
locales="$root/$build/locale"
if [[ ! -d "$locales/ja_JP.UTF-8" ]]; then
  mkdir -p "$locales"
  localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8"
fi

export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installers at boot
export TZ=Europe/Berlin
unset DISPLAY WAYLAND_DISPLAY LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE

# Runs the tests in a fresh prefix with the given code page; prints the counts.
run() {
  local codePage=$1
  shift
  # A prefix of this run's own, so that two test runs in one tree never share one.
  local prefix
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/rivenor-wine-$codePage.XXXXXX")
  local log="$root/$build/tests-$codePage.log"
  # Boots the prefix. Wine calls names beginning with "." hidden, Windows does not: with
  # this, only the hidden attribute hides a file, as on Windows.
  env WINEPREFIX="$prefix" "$@" wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f \
    > /dev/null 2>&1 || true
  local status=0
  env WINEPREFIX="$prefix" RIVENOR_EXPECTED_ACP="$codePage" "$@" \
    timeout 900 wine "$exe" --gtest_brief=1 2>&1 | tr -d '\r' > "$log" || status=$?
  WINEPREFIX="$prefix" wineserver -k 2> /dev/null || true
  rm -rf "$prefix"
  grep -v '^wine: ' "$log" | tail -n 40 || true
  local ran passed skipped failed
  ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' "$log" | tail -n 1)
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log" | tail -n 1)
  skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?[,.].*/\1/p' "$log" | tail -n 1)
  # Brief output names each failed test on a line of its own, with its time.
  failed=$(grep -c '^\[  FAILED  \] .* ([0-9]* ms)$' "$log" || true)
  echo "wine, ANSI code page $codePage: ${ran:-0} tests ran: ${passed:-0} passed, ${failed:-0} failed, ${skipped:-0} skipped"
  if ((status != 0)) || [[ -z "$ran" || "$ran" == 0 ]]; then
    echo "wine run with code page $codePage failed (exit $status); log: $log" >&2
    return 1
  fi
}

# The two code pages side by side, each in its own prefix; their reports in order.
run 1252 LANG=C.UTF-8 >"$root/$build/run-1252.out" 2>&1 &
western=$!
run 932 LOCPATH="$locales" LANG=ja_JP.UTF-8 >"$root/$build/run-932.out" 2>&1 &
japanese=$!
failed=0
wait "$western" || failed=1
wait "$japanese" || failed=1
cat "$root/$build/run-1252.out" "$root/$build/run-932.out"
exit "$failed"
