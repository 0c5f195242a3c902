#!/usr/bin/env bash
# Installs what is missing, builds, and starts the simulator from the built application folder.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/build.sh"
exec "${BUILD_DIR:-$here/build}/app/zelt" "$@"
