#!/usr/bin/env python3
"""Writes the engine's 36 built-in brush shapes as GIF bytes.

The paint tools' brush, eraser and spray take their shapes from images 101 to
136 (scripts name them 1 to 36). Each is a small two-entry GIF, black where
the brush paints and transparent elsewhere, with its hot spot at the centre.
The output is a C++ include of byte arrays and a table of them:

    tools/make-brush-images.py > engine/image/QVBrushImagesData.inc
"""

import sys

import small_gif


def square(size):
    return size, [[True] * size for _ in range(size)]


def circle(size):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            dx = 2 * x + 1 - size
            dy = 2 * y + 1 - size
            row.append(dx * dx + dy * dy <= size * size)
        rows.append(row)
    return size, rows


def line(size, kind, thickness=1):
    """A line across the square: '-' across, '|' down, '/' and '\\' diagonals."""
    rows = [[False] * size for _ in range(size)]
    middle = size // 2
    for i in range(size):
        for t in range(thickness):
            offset = t - thickness // 2
            if kind == "-":
                x, y = i, middle + offset
            elif kind == "|":
                x, y = middle + offset, i
            elif kind == "/":
                x, y = i + offset, size - 1 - i
            else:
                x, y = i + offset, i
            if 0 <= x < size and 0 <= y < size:
                rows[y][x] = True
    return size, rows


def spray(size, seed):
    """A fixed scatter of dots, the same at every start-up."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            h = ((x * 73 + y * 151 + seed * 977) * 2654435761) & 0xFFFFFFFF
            row.append((h >> 28) == 0)
        rows.append(row)
    return size, rows


def shapes():
    # Numbers 1 to 36. Number 2 (the eraser), 8 (the brush) and 34 (the
    # spray) are the defaults.
    table = [
        square(4), square(16), square(2), square(8), square(12), square(1),
        circle(4), circle(8), circle(2), circle(12), circle(16), circle(6),
        line(4, "/"), line(8, "/"), line(12, "/"), line(16, "/"),
        line(8, "/", 2), line(16, "/", 2),
        line(4, "\\"), line(8, "\\"), line(12, "\\"), line(16, "\\"),
        line(8, "\\", 2), line(16, "\\", 2),
        line(8, "-"), line(16, "-"), line(16, "-", 2), line(24, "-"),
        line(8, "|"), line(16, "|"), line(16, "|", 2), line(24, "|"),
        spray(8, 0), spray(16, 0), spray(24, 1), spray(32, 2),
    ]
    assert len(table) == 36
    return table


def gif(size, rows):
    indexes = [1 if covered else 0 for row in rows for covered in row]
    # 0 white (transparent), 1 black
    return small_gif.gif(size, size, [(255, 255, 255), (0, 0, 0)], indexes)


def main():
    out = sys.stdout
    out.write("// Made by tools/make-brush-images.py; do not edit.\n")
    out.write("// The built-in brush shapes 1 to 36 as GIF bytes, with their sizes.\n\n")
    table = shapes()
    for number, (size, rows) in enumerate(table, start=1):
        small_gif.write_array(out, f"kBrush{number}", gif(size, rows))
    out.write("\nconst BrushImageData kBrushImageData[] = {\n")
    for number, (size, _) in enumerate(table, start=1):
        out.write(f"    {{ kBrush{number}, sizeof kBrush{number}, {size} }},\n")
    out.write("};\n")


if __name__ == "__main__":
    main()
