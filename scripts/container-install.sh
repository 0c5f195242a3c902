#!/usr/bin/env bash
# Installs built Debian packages into a fresh Debian 12 system and runs them there, to show that the package's
# Depends are complete and that it upgrades cleanly.
#   scripts/container-install.sh [DEB...]      default: the zelt_*.deb of BUILD_DIR (default: build-deb)
# Makes a minimal Debian 12 (bookworm) system with debootstrap in a new folder, installs each package in the
# order given with apt (which fetches what its Depends name, Recommends left out), each one over the one before
# (an upgrade, which must raise the version), and runs there: zelt --version, zelt-cli --version, zelt-cli bank
# verify, one zelt-cli grade of a candidate folder, and the window program on the offscreen platform for a few
# seconds. The folder is removed at the end.
# Needs root, debootstrap and the network (it downloads a base system), so it is not part of CI.
#   MIRROR=http://deb.debian.org/debian   the Debian mirror
#   KEEP=1                                 keep the system folder and print its path
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mirror=${MIRROR:-http://deb.debian.org/debian}

[[ $(id -u) -eq 0 ]] || { echo "container-install: run as root (debootstrap and chroot need it)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "container-install: install debootstrap first" >&2; exit 1; }
debs=("$@")
if [[ ${#debs[@]} -eq 0 ]]; then
  debs=("${BUILD_DIR:-$here/build-deb}"/zelt_*.deb)
fi
for deb in "${debs[@]}"; do
  [[ -f "$deb" ]] || { echo "container-install: no package $deb (run scripts/package.sh)" >&2; exit 1; }
done

root=$(mktemp -d /var/tmp/zelt-container.XXXXXX)
chmod 755 "$root" # the root of a system: apt's own user must be able to enter it
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -f "$root.log"
  if [[ "${KEEP:-}" == 1 ]]; then
    echo "container-install: the system is kept in $root"
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT

echo "== debootstrap bookworm ($mirror)"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
  { tail -20 "$root.log" >&2; exit 1; }
rm -f "$root.log"
mount -t proc proc "$root/proc"
# No services start inside (there is no init system), as in any chroot.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
in_root apt-get update -qq

previous=
for deb in "${debs[@]}"; do
  name=$(basename "$deb")
  version=$(dpkg-deb -f "$deb" Version)
  echo "== install $name"
  cp "$deb" "$root/tmp/$name"
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o Dpkg::Use-Pty=0 --no-install-recommends "/tmp/$name" |
    grep -E '^(Setting up zelt|Unpacking zelt|The following NEW packages)' || true
  installed=$(in_root dpkg-query -W -f='${Version}' zelt)
  if [[ "$installed" != "$version" ]]; then
    echo "container-install: zelt $installed is installed, not $version" >&2
    exit 1
  fi
  if [[ -n "$previous" ]]; then
    dpkg --compare-versions "$version" gt "$previous" ||
      { echo "container-install: $version is not newer than $previous" >&2; exit 1; }
    echo "upgraded: $previous -> $version"
  fi
  echo "installed: zelt $installed; its Depends: $(dpkg-deb -f "$deb" Depends)"
  previous=$version
done

echo "== run"
echo "\$ zelt --version"
in_root zelt --version
echo "\$ zelt-cli --version"
in_root zelt-cli --version
echo "\$ zelt-cli bank verify"
in_root zelt-cli bank verify | tail -3
# One candidate who handed in nothing: every question is graded, and earns no marks.
mkdir -p "$root/tmp/candidate"
echo "\$ zelt-cli grade --set 1 --format text /tmp/candidate"
status=0
in_root zelt-cli grade --set 1 --format text /tmp/candidate || status=$?
echo "exit status $status"
[[ $status -eq 0 ]] || exit 1
echo "\$ QT_QPA_PLATFORM=offscreen timeout 5 zelt"
status=0
in_root env QT_QPA_PLATFORM=offscreen timeout 5 zelt || status=$?
if [[ $status -ne 124 ]]; then
  echo "container-install: the window program ended with status $status instead of running" >&2
  exit 1
fi
echo "running after 5 seconds (ended by timeout)"
echo "container-install: all packages installed and ran in a fresh Debian 12"
