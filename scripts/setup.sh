#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the simulator need.
# Idempotent: prints nothing and installs nothing when everything is already present.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins libqscintilla2-qt6-dev
  qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite
  libarchive-dev libarchive-tools nasm
  dosbox xvfb xauth xdotool imagemagick x11-utils
  fonts-noto-cjk qt6-translations-l10n
  bubblewrap chromium
  dpkg-dev file help2man lintian desktop-file-utils appstream
)

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO=(sudo)
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
