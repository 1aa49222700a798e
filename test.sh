#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
preset="${PRESET:-release}"
scripts/bootstrap "$preset"
ctest --preset "$preset" -j "$(nproc)" --timeout 300 "$@"

# The browser build is tested when it is there: scripts/build-web makes it (DRIFT_WEB=1 makes it here).
if [ "${DRIFT_WEB:-0}" = 1 ]; then scripts/build-web; fi
if [ -f build/web/site/index.html ]; then
  scripts/test-web
fi
