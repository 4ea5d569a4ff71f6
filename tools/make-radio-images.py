#!/usr/bin/env python3
"""Writes the Macintosh look's four radio button pictures as GIF bytes.

A radio button of that look shows one of four 16 by 16 pictures: off, off
while pressed, on, on while pressed. Each is a GIF89a of a 16-entry grey
palette, entry 0 transparent, its circle anti-aliased by sampling each pixel
four by four. The output is a C++ include of byte arrays and a table of them:

    tools/make-radio-images.py > engine/controls/QVButtonRadioImagesData.inc
"""

import sys

import small_gif

SIDE = 16
CENTRE = 7.5
OUTER = 6.0  # the ring's outer radius
RING = 1.1  # the ring's width
DOT = 2.6  # the hilite dot's radius
SAMPLES = 4

# Entry 0 is transparent; entries 1 to 15 run from black to white.
PALETTE = [(255, 255, 255)] + [(round(255 * (i - 1) / 14),) * 3 for i in range(1, 16)]


def level_entry(level):
    """The palette entry nearest a grey level from 0 (black) to 1 (white)."""
    return 1 + round(max(0.0, min(1.0, level)) * 14)


def picture(on, pressed):
    inside = 0x70 / 255 if pressed else 1.0
    rows = []
    for y in range(SIDE):
        row = []
        for x in range(SIDE):
            cover = 0.0
            level = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    px = x + (sx + 0.5) / SAMPLES - CENTRE - 0.5
                    py = y + (sy + 0.5) / SAMPLES - CENTRE - 0.5
                    r = (px * px + py * py) ** 0.5
                    if r > OUTER:
                        continue
                    cover += 1
                    if r > OUTER - RING or (on and r <= DOT):
                        level += 0.0
                    elif r > OUTER - RING - 1.0 and px + py < 0:
                        # A shade along the upper left inside the ring.
                        level += inside * 0.75
                    else:
                        level += inside
            samples = SAMPLES * SAMPLES
            if cover < samples / 4:
                row.append(0)
            else:
                # Edge pixels mix with white, the usual ground.
                mixed = (level + (samples - cover)) / samples
                row.append(level_entry(mixed))
        rows.append(row)
    return rows


def gif(rows):
    return small_gif.gif(SIDE, SIDE, PALETTE, [index for row in rows for index in row])


def main():
    out = sys.stdout
    out.write("// Made by tools/make-radio-images.py; do not edit.\n")
    out.write("// The radio button pictures of the Macintosh look: off, off pressed, on,\n")
    out.write("// on pressed, as GIF bytes.\n\n")
    states = [("Off", False, False), ("OffPressed", False, True), ("On", True, False),
              ("OnPressed", True, True)]
    for name, on, pressed in states:
        small_gif.write_array(out, f"kRadio{name}", gif(picture(on, pressed)))
    out.write("\nconst RadioImageData kRadioImageData[] = {\n")
    for name, _, _ in states:
        out.write(f"    {{ kRadio{name}, sizeof kRadio{name} }},\n")
    out.write("};\n")


if __name__ == "__main__":
    main()
