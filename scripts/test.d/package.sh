#!/usr/bin/env bash
# The Debian package: built once (Release, the program only, or from a given build), its
# desktop files and metainfo validated, lintian without errors; then installed, started
# on a folder under Xvfb with a screenshot, checked not to take over folders, and removed
# again; then installed on a clean Debian 12 tree (scripts/clean-system.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=build/package
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"

# RIVENOR_PACKAGE_BUILD names a build to package instead (scripts/test.sh gives its own,
# which has the program built already; the package strips it all the same).
if [[ -n ${RIVENOR_PACKAGE_BUILD:-} ]]; then
  build=$RIVENOR_PACKAGE_BUILD
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRIVENOR_BUILD_TESTS=OFF -DRIVENOR_WERROR=ON >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target rivenor rivenor_documents rivenor-cli rivenor_cli_documents >/dev/null
rm -f "$build"/rivenor_*.deb
(cd "$build" && cpack >/dev/null)
deb=$(ls "$root/$build"/rivenor_*.deb)
echo "package: $deb"

for file in src/app/resources/*.desktop; do
  if [[ $file == */rivenor-servicemenu.desktop ]]; then
    # A service menu is Type=Service with MimeType and Actions, as the file manager reads
    # it; the validator knows only applications, so just those two complaints are allowed.
    out=$(desktop-file-validate "$file" || true)
    rest=$(grep -v 'the type is "Service" while this key is only valid for type "Application"' <<<"$out" || true)
    [[ -z $rest ]] || { echo "$rest"; exit 1; }
  else
    desktop-file-validate "$file"
  fi
done
appstreamcli validate --no-net src/app/resources/*.metainfo.xml
lintian --fail-on error "$deb"

# A desktop as a user has it: a file manager chosen for folders in the user's mimeapps.list.
# (Where no one is chosen at all, xdg-mime falls back to the first entry of
# mimeinfo.cache, which on a machine without a file manager is any program that opens
# folders; that is no default the package set.)
desk=$(mktemp -d)
mkdir -p "$desk/config" "$desk/data/applications"
printf '[Desktop Entry]\nType=Application\nName=Files\nExec=true %%U\nMimeType=inode/directory;\n' \
  >"$desk/data/applications/stand-in-files.desktop"
export XDG_CONFIG_HOME=$desk/config XDG_DATA_HOME=$desk/data
xdg-mime default stand-in-files.desktop inode/directory
default_before=$(xdg-mime query default inode/directory 2>/dev/null || true)
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$deb" >/dev/null
trap 'DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq rivenor >/dev/null' EXIT
version=$(env -u DISPLAY /usr/bin/rivenor --version)
[[ $version == "rivenor 0.1" ]] || { echo "rivenor --version: $version"; exit 1; }
# The command line beside the window: its version, its manual and completion, and a dry
# run that leaves the folder as it is, with no display.
cli_version=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/rivenor-cli --version)
[[ $cli_version == "rivenor-cli 0.1" ]] || { echo "rivenor-cli --version: $cli_version"; exit 1; }
for file in /usr/share/man/man1/rivenor-cli.1.gz /usr/share/bash-completion/completions/rivenor-cli \
  /usr/share/zsh/vendor-completions/_rivenor-cli; do
  dpkg -L rivenor | grep -qxF "$file" || { echo "not in the package: $file"; exit 1; }
done
cli_work=$(mktemp -d)
touch "$cli_work/a.txt" "$cli_work/b.txt"
plan=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$cli_work" /usr/bin/rivenor-cli rename --add new_ "$cli_work")
[[ $plan == *"a.txt → new_a.txt  [変換]"* && -e $cli_work/a.txt && ! -e $cli_work/new_a.txt ]] ||
  { echo "rivenor-cli dry run: $plan"; exit 1; }
rm -rf "$cli_work"
if dpkg -L rivenor | grep -E 'mimeapps\.list|defaults\.list'; then
  echo "the package sets a default application"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work" "$desk"; DEBIAN_FRONTEND=noninteractive $sudo apt-get remove -y -qq rivenor >/dev/null' EXIT
mkdir -p "$work/フォルダ" "$work/home"
touch "$work/フォルダ/一.txt" "$work/フォルダ/two.txt"
shot=$root/$build/screenshot
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config RIVENOR_SCREENSHOT=$shot \
  xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/rivenor "$work/フォルダ" >/dev/null
[[ -s $shot-page0.png ]] || { echo "no screenshot"; exit 1; }
[[ ! -e /usr/bin/rivenor.ini ]] || { echo "settings beside the installed program"; exit 1; }
default_after=$(xdg-mime query default inode/directory 2>/dev/null || true)
[[ $default_after == "$default_before" ]] ||
  { echo "default for folders changed: '$default_before' -> '$default_after'"; exit 1; }
echo "package: built, validated, installed, started ($shot-page0.png), rivenor-cli run, removed"
bash scripts/clean-system.sh "$deb" "$root/$build/clean-screenshot"
