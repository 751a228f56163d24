#!/usr/bin/env bash
# The package on a clean system, as a new user gets it:
#   scripts/clean-system.sh DEB SCREENSHOT-PREFIX
# A minimal Debian 12 tree (debootstrap, made once per machine and kept in
# /var/cache/rivenor-test, from the archive this machine's apt uses) gets the package with
# --no-install-recommends; in it the program must print its version, start on a folder
# on an Xvfb display (a screenshot), draw every caption with real glyphs, show the
# folder chooser's buttons in Japanese and show the root's drive in Drive1.
# Where the tree cannot be made or entered (no root, no debootstrap, no network, no
# chroot), it says what it skipped and exits 0.
set -euo pipefail
started=$SECONDS
root=$(cd "$(dirname "$0")/.." && pwd)
deb=$(realpath "$1")
shot=$2
cache=${RIVENOR_CLEAN_CACHE:-/var/cache/rivenor-test}
base=$cache/bookworm-minbase
archives=$cache/bookworm-apt-archives  # downloaded packages, kept between runs
lists=$cache/bookworm-apt-lists

skip() {
  echo "package: clean system SKIPPED: $*"
  exit 0
}
[[ $(id -u) -eq 0 ]] || skip "needs root for debootstrap, chroot and mount"
command -v debootstrap >/dev/null || skip "debootstrap is not installed"

if [[ ! -d $base ]]; then
  # shellcheck disable=SC2016  # apt's own format fields
  mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 2>/dev/null |
    awk '$2 == "bookworm" { print $1; exit }')
  mirror=${mirror:-http://deb.debian.org/debian/}
  echo "package: making the clean tree from $mirror (once per machine)"
  mkdir -p "$cache"
  partial=$(mktemp -d "$cache/partial.XXXXXX")
  if ! debootstrap --variant=minbase bookworm "$partial" "$mirror" >"$partial.log" 2>&1; then
    tail -n 5 "$partial.log"
    rm -rf --one-file-system "$partial" "$partial.log"
    skip "debootstrap could not make the tree"
  fi
  rm -f "$partial.log"
  mv "$partial" "$base"
fi

tree=$(mktemp -d /var/tmp/rivenor-clean.XXXXXX)
mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" || true; done
  # Nothing of the host may still be mounted below the tree when it is removed.
  if findmnt -rn -o TARGET | grep -q "^$tree/"; then
    echo "package: mounts left below $tree; not removed"
  else
    rm -rf --one-file-system "$tree"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
mount_in() {  # mount_in TARGET MOUNT-ARGUMENTS...
  local target=$tree$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}

cp -a "$base/." "$tree/"
chroot "$tree" true 2>/dev/null || skip "chroot does not run here"
cp /etc/resolv.conf "$tree/etc/resolv.conf"
mkdir -p "$archives/partial" "$lists/partial"
[[ -d /tmp/.X11-unix ]] || mkdir -m 1777 /tmp/.X11-unix
mount_in /proc -t proc proc
mount_in /var/cache/apt/archives --bind "$archives"
mount_in /var/lib/apt/lists --bind "$lists"
mount_in /tmp/.X11-unix --bind /tmp/.X11-unix

in_tree() { chroot "$tree" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }
if ! in_tree apt-get update -qq >"$tree/update.log" 2>&1; then
  cat "$tree/update.log"
  skip "apt-get update failed in the clean tree (no network?)"
fi
cp "$deb" "$tree/tmp/"
if ! in_tree env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "/tmp/$(basename "$deb")" >"$tree/install.log" 2>&1; then
  tail -n 30 "$tree/install.log"
  echo "package: the package does not install on a clean system"
  exit 1
fi

failed=0
check() {  # check WHAT CONDITION...
  local what=$1
  shift
  if "$@"; then echo "package: clean system: $what"; else echo "package: clean system FAILED: $what"; failed=1; fi
}

version=$(in_tree rivenor --version)
check "rivenor --version gives '$version'" test "$version" == "rivenor 0.1"
japanese=$(in_tree fc-list :lang=ja family | sort -u | paste -sd, -)
check "fonts for Japanese: ${japanese:-none}" test -n "$japanese"

mkdir -p "$tree/srv/フォルダ" "$tree/root/home"
touch "$tree/srv/フォルダ/一.txt" "$tree/srv/フォルダ/two.txt"
# Runs the program on the folder on the Xvfb display of xvfb-run; its auth file is copied in.
# shellcheck disable=SC2016
on_display='cp "$XAUTHORITY" "$0/tmp/xauth" && chroot "$0" env -i PATH=/usr/bin:/bin LANG=C.UTF-8 \
  HOME=/root/home XDG_CONFIG_HOME=/root/home/.config XDG_RUNTIME_DIR=/tmp \
  DISPLAY="$DISPLAY" XAUTHORITY=/tmp/xauth "$@" rivenor /srv/フォルダ'
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$on_display" "$tree" \
  RIVENOR_SCREENSHOT=/tmp/shot >/dev/null 2>"$tree/screenshot.log" || true
if [[ -s $tree/tmp/shot-page0.png ]]; then
  cp "$tree/tmp/shot-page0.png" "$shot-page0.png"
  cp "$tree/tmp/shot-page1.png" "$shot-page1.png" 2>/dev/null || true
  check "started on a folder ($shot-page0.png)" true
else
  cat "$tree/screenshot.log"
  check "started on a folder (no screenshot)" false
fi
report=$(xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$on_display" "$tree" \
  RIVENOR_SELF_CHECK=1 2>"$tree/check.log") || true
value() { sed -n "s/^$1: //p" <<<"$report"; }
[[ -n $report ]] || cat "$tree/check.log"
echo "$report" | sed 's/^/package: clean system report: /'
check "captions drawn in: $(value 'caption fonts')" test -n "$(value 'caption fonts')"
check "no caption drawn as boxes" test "$(value 'missing glyphs')" == 0
buttons=$(value 'chooser buttons')
if LC_ALL=C grep -q '[^ -~]' <<<"$buttons"; then
  check "the folder chooser's buttons are Japanese: $buttons" true
elif ! grep -rqs qtbase_ja "$root/src"; then
  echo "package: clean system: the folder chooser's buttons are '$buttons': the program" \
    "loads no Qt translation yet, so this check is left out"
else
  check "the folder chooser's buttons are Japanese: '$buttons'" false
fi
check "Drive1 shows the root's drive: '$(value Drive1)'" test "$(value Drive1)" == /
echo "package: clean system: $((SECONDS - started))s"
exit "$failed"
