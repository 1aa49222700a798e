#!/usr/bin/env bash
# Draws the web app's icons (web/icon-192.png, web/icon-512.png) from the game's own art: the
# starter car on the shop's turntable, rendered by the game at 1080x1920 and cut to a square with
# the car inside the middle 80% (what a round "maskable" icon keeps).
# Usage: tools/content/gen_icons.sh [path/to/driftrails]   (default build/release/game/driftrails)
set -euo pipefail
cd "$(dirname "$0")/../.."
game="${1:-build/release/game/driftrails}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen LANG=en_US.UTF-8
run() { "$game" --seed 5 --window 1080x1920 --data-dir "$work/data" "$@" >/dev/null 2>&1; }
run --headless --frames 300 --ui-dump "$work/privacy.json"
accept="$(python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
x, y, w, h = next(e["rect"] for e in d["elements"] if e["path"].endswith("/AcceptButton"))
print("%d,%d" % (x + w / 2, y + h / 2))' "$work/privacy.json")"
run --headless --frames 420 --tap "310:$accept"
run --frames 700 --open shop --screenshot "$work/shop.png"
convert "$work/shop.png" -crop 640x640+220+340 +repage -resize 512x512 -strip web/icon-512.png
convert "$work/shop.png" -crop 640x640+220+340 +repage -resize 192x192 -strip web/icon-192.png
echo "gen_icons: web/icon-512.png web/icon-192.png"
