#!/usr/bin/env bash
# Installs the Debian packages a build needs, only those that are missing.
#   scripts/install-deps.sh run     what building and starting the program needs
#   scripts/install-deps.sh test    also what the full test run needs
set -euo pipefail

run_packages=(build-essential cmake qt6-base-dev qt6-base-dev-tools libgl-dev libutf8proc-dev libicu-dev
              libexiv2-dev qt6-translations-l10n fonts-ipafont-gothic fonts-dejavu-core xvfb xauth)
test_packages=(libgtest-dev libutf8proc-dev clang libclang-rt-dev e2fsprogs
               exfat-fuse exfatprogs fuse3 xfsprogs btrfs-progs bindfs unionfs-fuse
               sshfs openssh-server desktop-file-utils appstream lintian dpkg-dev xdg-utils
               debootstrap python3 tzdata zsh libimage-exiftool-perl libheif-examples)

wanted=("${run_packages[@]}")
if [[ "${1:-run}" == "test" ]]; then
  wanted+=("${test_packages[@]}")
  [[ -n "${RIVENOR_EXTRA_PACKAGES:-}" ]] && read -r -a extra <<<"$RIVENOR_EXTRA_PACKAGES" && wanted+=("${extra[@]}")
fi

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  # No service a package brings (sshd) is started here: the volume tests start their own
  # sshd on a port of their own and stop it again.
  policy=/usr/sbin/policy-rc.d
  if [[ ! -e $policy ]]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 755 "$policy"
    trap '$sudo rm -f "$policy"' EXIT
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
