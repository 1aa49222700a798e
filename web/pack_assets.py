#!/usr/bin/env python3
"""The content folder as the browser build packs it: the same files, with each WAV sound turned
into Ogg Vorbis (a sixth of the bytes; the game reads either). The desktop keeps the WAV files.

  pack_assets.py ASSETS_DIR OUT_DIR
"""
import os
import shutil
import subprocess
import sys

QUALITY = '4'  # libvorbis quality: transparent for these synthesized effects at their 22 kHz


def main(src, out):
    if os.path.isdir(out):
        shutil.rmtree(out)
    for root, _, files in os.walk(src):
        rel = os.path.relpath(root, src)
        os.makedirs(os.path.join(out, rel), exist_ok=True)
        for name in files:
            s = os.path.join(root, name)
            if name.endswith('.wav'):
                d = os.path.join(out, rel, name[:-4] + '.ogg')
                subprocess.run(['sox', s, '-C', QUALITY, d], check=True)
            else:
                shutil.copy2(s, os.path.join(out, rel, name))


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
