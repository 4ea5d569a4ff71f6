"""Small GIF pictures for the generators of the engine's built-in images.

Each picture is a GIF89a of one frame whose palette's entry 0 is
transparent, its pixels coded with a clear code often enough that the code
size never grows (no decoder's table fills), written out as C++ byte arrays.
"""


def lzw(indexes, minimum_code_size):
    """The codes of the indexes at the minimum code size plus one bit: a clear
    code before every half as many pixels as the clear code's value, so that
    the table never needs a wider code."""
    clear = 1 << minimum_code_size
    end = clear + 1
    width = minimum_code_size + 1
    codes = []
    for i, value in enumerate(indexes):
        if i % (clear // 2) == 0:
            codes.append(clear)
        codes.append(value)
    codes.append(end)
    out = bytearray()
    bits = 0
    count = 0
    for code in codes:
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(width, height, palette, indexes):
    """A picture of width x height palette indexes (row by row); the palette
    has 2, 4, 8 or 16 entries and entry 0 is transparent."""
    bits = (len(palette) - 1).bit_length()
    assert len(palette) == 1 << bits and 1 <= bits <= 4
    minimum_code_size = max(2, bits)
    data = bytearray(b"GIF89a")
    data += width.to_bytes(2, "little") + height.to_bytes(2, "little")
    data += bytes([0x80 | (bits - 1), 0, 0])  # the global table
    for colour in palette:
        data += bytes(colour)
    data += bytes([0x21, 0xF9, 4, 0x01, 0, 0, 0, 0])  # entry 0 transparent
    data += bytes([0x2C, 0, 0, 0, 0]) + width.to_bytes(2, "little") + height.to_bytes(2, "little")
    data += bytes([0])
    stream = lzw(indexes, minimum_code_size)
    data += bytes([minimum_code_size])
    for start in range(0, len(stream), 255):
        block = stream[start:start + 255]
        data += bytes([len(block)]) + block
    data += bytes([0, 0x3B])
    return bytes(data)


def write_array(out, name, data):
    """A C++ array of the bytes, sixteen to a line."""
    out.write(f"const uint8_t {name}[] = {{")
    for i, byte in enumerate(data):
        if i % 16 == 0:
            out.write("\n    ")
        out.write(f"0x{byte:02X},")
    out.write("\n};\n")
