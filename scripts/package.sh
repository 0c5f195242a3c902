#!/usr/bin/env bash
# Builds the Debian package and inspects it: control data, contents, lintian, desktop entry, AppStream data.
#   scripts/package.sh     configures BUILD_DIR (default: build-deb) for /usr, builds, writes zelt_*.deb there
# Fails when a step fails or lintian reports an error; lintian's warnings are shown.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-deb}
"$here/scripts/setup.sh"

# Dates in the changelog and manual pages: the last commit's, so that the same sources give the same package.
if [[ -z "${SOURCE_DATE_EPOCH:-}" ]] && git -C "$here" rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git -C "$here" log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi

if [[ ! -f "$build/build.ninja" ]]; then
  # Debian's hardening flags, as a Debian build uses them (CMake takes CPPFLAGS only through CXXFLAGS).
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
  LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
  export CXXFLAGS LDFLAGS
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
    -DZELT_BUILD_TESTS=OFF -DZELT_WERROR=ON >/dev/null
fi
cmake --build "$build"
rm -f "$build"/zelt_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/zelt_*.deb)
deb=${debs[0]}
[[ -f "$deb" ]] || { echo "package: no zelt_*.deb in $build" >&2; exit 1; }

echo "== $deb"
dpkg-deb --info "$deb"
echo "== contents"
dpkg-deb --contents "$deb"

echo "== lintian"
lintian --fail-on error --display-info "$deb"

echo "== desktop entry and AppStream data"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/zelt.desktop"
# Warnings are listed; only errors fail.
metainfo=$(appstreamcli validate --no-net "$unpacked/usr/share/metainfo/zelt.metainfo.xml" 2>&1 || true)
echo "$metainfo"
if grep -q '^E:' <<<"$metainfo"; then
  exit 1
fi
echo "package: $deb"
