#!/usr/bin/env bash
# Installs what is missing, builds (Release) and starts the game with the given options.
set -euo pipefail
cd "$(dirname "$0")"
scripts/bootstrap release >&2
exec ./build/release/game/driftrails "$@"
