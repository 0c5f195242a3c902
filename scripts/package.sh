#!/usr/bin/env bash
# Builds the Debian package and checks it: control data, contents, hardening, lintian, the desktop entry and the
# AppStream data.
#   scripts/package.sh     configures BUILD_DIR (default: build-deb) for /usr, builds, writes zelt_*.deb there
# Fails when a step fails or a check has anything to say: a lintian error or warning (informational tags are only
# shown; the package's own overrides, each with its reason, are packaging/lintian-overrides), any message of
# desktop-file-validate, any message of appstreamcli validate, a program built without the hardening flags.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build-deb}
"$here/scripts/setup.sh"
cd "$here" # dpkg-buildflags maps the current folder to "." in the debugging information

# Dates in the manual pages: the last commit's, so that the same sources give the same package.
if [[ -z "${SOURCE_DATE_EPOCH:-}" ]] && git -C "$here" rev-parse --git-dir >/dev/null 2>&1; then
  SOURCE_DATE_EPOCH=$(git -C "$here" log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi

# Debian's hardening flags, all of them (fortify, stack protector, relro, bind now, PIE), given on every run so that
# an old build folder gets them too. CMake takes CPPFLAGS only through CXXFLAGS. Configuring again also brings
# the package version up to date with the last commit (cmake/Release.cmake).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DZELT_BUILD_TESTS=OFF -DZELT_WERROR=ON "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
  "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags" >/dev/null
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

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
failed=()

echo "== hardening"
# Every compilation had the flags; the programs are position independent, their relocations read-only after
# loading (relro) and resolved at start (bind now), and they call the stack protector's and fortify's checks.
commands=$(grep -c '"command":' "$build/compile_commands.json")
for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -O2; do
  with=$(grep '"command":' "$build/compile_commands.json" | grep -c -- "$flag" || true)
  echo "$flag: $with of $commands compilations"
  [[ "$with" -eq "$commands" ]] || failed+=(hardening)
done
for program in zelt zelt-cli; do
  elf="$unpacked/usr/bin/$program"
  missing=()
  headers=$(readelf -hlW "$elf")
  dynamic=$(readelf -dW "$elf")
  symbols=$(readelf --dyn-syms -W "$elf")
  grep -q GNU_RELRO <<<"$headers" || missing+=(relro)
  grep -Eq 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" || missing+=(bindnow)
  grep -q 'DYN (' <<<"$headers" || missing+=(pie)
  grep -q '__stack_chk_fail' <<<"$symbols" || missing+=(stack-protector)
  checked=$(grep -Eo '__[a-z0-9_]+_chk\b' <<<"$symbols" | sort -u | tr '\n' ' ' || true)
  if [[ ${#missing[@]} -eq 0 ]]; then
    echo "$program: relro, bindnow, pie, stack protector; checked (fortified) calls: ${checked:-none}"
  else
    echo "$program: built without ${missing[*]}"
    failed+=(hardening)
  fi
done

echo "== lintian"
lintian --fail-on error,warning --display-info "$deb" || failed+=(lintian)

echo "== desktop entry"
desktop=$(desktop-file-validate "$unpacked/usr/share/applications/org.zeltexam.zelt.desktop" 2>&1) || failed+=(desktop)
if [[ -n "$desktop" ]]; then
  echo "$desktop"
  failed+=(desktop)
else
  echo "no messages"
fi

echo "== AppStream data"
metainfo=$(appstreamcli validate --no-net --pedantic "$unpacked/usr/share/metainfo/org.zeltexam.zelt.metainfo.xml" 2>&1) ||
  failed+=(appstream)
echo "$metainfo"
if grep -Eq '^[EWIP]: ' <<<"$metainfo"; then
  failed+=(appstream)
fi

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "package: $deb FAILED its checks: $(printf '%s\n' "${failed[@]}" | sort -u | tr '\n' ' ')" >&2
  exit 1
fi
echo "package: $deb"
