#!/usr/bin/env python3
"""The interface fonts for the browser build, cut down to the characters the game can show.

The characters are every one in the content (the language files, the templates' labels and symbols,
the design data) plus printable ASCII, Latin-1 and the Latin Extended-A and Cyrillic blocks, so
numbers, names and any later text in the game's languages still draw. Hinting goes (the glyph
atlas rasterises without it); kerning stays.

  subset_fonts.py ASSETS_DIR OUT_DIR FONT...      writes OUT_DIR/<font's file name> for each font
  subset_fonts.py --check ASSETS_DIR FONT...      subsets into a temporary folder and fails when a
                                                  character of the language files is missing
"""
import os
import subprocess
import sys
import tempfile

RANGES = [(0x20, 0x7E), (0xA0, 0x17F), (0x400, 0x45F), (0x2010, 0x2027), (0x2030, 0x203A), (0x20AC, 0x20AC)]


def content_characters(assets):
    chars = set()
    for root, _, files in os.walk(assets):
        for name in files:
            if name.endswith(('.txt', '.json')):
                with open(os.path.join(root, name), encoding='utf-8', errors='ignore') as f:
                    chars.update(c for c in f.read() if ord(c) >= 0x20)
    return chars


def language_characters(assets):
    chars = set()
    folder = os.path.join(assets, 'DB', 'GDDocsImport')
    for name in sorted(os.listdir(folder)):
        if name.endswith('.txt'):
            with open(os.path.join(folder, name), encoding='utf-8') as f:
                chars.update(c for c in f.read() if ord(c) >= 0x20)
    return chars


def subset(assets, out_dir, fonts):
    chars = content_characters(assets)
    for lo, hi in RANGES:
        chars.update(chr(c) for c in range(lo, hi + 1))
    with tempfile.NamedTemporaryFile('w', encoding='utf-8', suffix='.txt', delete=False) as f:
        f.write(''.join(sorted(chars)))
        text_file = f.name
    try:
        os.makedirs(out_dir, exist_ok=True)
        for font in fonts:
            out = os.path.join(out_dir, os.path.basename(font))
            subprocess.run(['pyftsubset', font, '--text-file=' + text_file, '--output-file=' + out,
                            '--no-hinting', '--layout-features=kern', '--legacy-kern', '--notdef-outline',
                            '--name-IDs=*', '--drop-tables+=FFTM'], check=True)
    finally:
        os.unlink(text_file)


def check(assets, fonts):
    from fontTools.ttLib import TTFont
    needed = language_characters(assets)
    failed = False
    with tempfile.TemporaryDirectory() as out_dir:
        subset(assets, out_dir, fonts)
        for font in fonts:
            original = set(TTFont(font).getBestCmap())
            kept = set(TTFont(os.path.join(out_dir, os.path.basename(font))).getBestCmap())
            lost = sorted(c for c in needed if ord(c) in original and ord(c) not in kept)
            if lost:
                failed = True
                print('%s lost %d characters the language files use: %s' % (font, len(lost), ''.join(lost)))
            before, after = os.path.getsize(font), os.path.getsize(os.path.join(out_dir, os.path.basename(font)))
            print('%s: %d -> %d bytes, %d characters kept' % (os.path.basename(font), before, after, len(kept)))
    return 1 if failed else 0


if __name__ == '__main__':
    args = sys.argv[1:]
    if args and args[0] == '--check':
        sys.exit(check(args[1], args[2:]))
    if len(args) < 3:
        sys.exit(__doc__)
    subset(args[0], args[1], args[2:])
