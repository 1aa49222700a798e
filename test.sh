#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
preset="${PRESET:-release}"
scripts/bootstrap "$preset"
ctest --preset "$preset" -j "$(nproc)" --timeout 300 "$@"
