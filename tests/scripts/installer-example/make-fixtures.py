#!/usr/bin/env python3
"""Writes this case's damaged payloads in files/, each as the contents of a
".payload" section (a little-endian length word that counts itself, then
the archive), which the case puts into copies of the installer in place of
its own: each manifest makes a folder and a file before a step that fails,
so that the installer has something to roll back. Run it again after
changing them."""

import io
import os
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
GOOD = b"a file that goes again\n"
TEXT = b"replacement text " * 40


def manifest(*lines):
    return "".join(line + "\r\n" for line in lines).encode()


def archive(entries):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as zip_file:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name, date_time=(2000, 1, 1, 0, 0, 0))
            info.compress_type = method
            zip_file.writestr(info, data)
    return bytearray(buffer.getvalue())


def write(name, archive_bytes):
    with open(os.path.join(HERE, "files", name), "wb") as handle:
        handle.write(struct.pack("<I", len(archive_bytes) + 4) + archive_bytes)


def payload(last_line, last_entry):
    entries = [("manifest.txt", manifest("folder\tapp", "file\tapp/good.txt", last_line),
                zipfile.ZIP_DEFLATED),
               ("app/good.txt", GOOD, zipfile.ZIP_DEFLATED)]
    if last_entry is not None:
        entries.append(last_entry)
    return archive(entries)


def main():
    write("climbs-out.payload", payload("file\t../escape.txt", ("../escape.txt", TEXT, zipfile.ZIP_DEFLATED)))

    bad_crc = payload("file\tapp/bad.txt", ("app/bad.txt", TEXT, zipfile.ZIP_STORED))
    bad_crc[bad_crc.rindex(b"PK\x01\x02") + 16] ^= 0xFF
    write("bad-crc.payload", bad_crc)

    # The last entry's deflated data cut to half its length.
    truncated = payload("file\tapp/cut.txt", ("app/cut.txt", TEXT, zipfile.ZIP_DEFLATED))
    at = truncated.rindex(b"PK\x01\x02") + 20
    struct.pack_into("<I", truncated, at, struct.unpack_from("<I", truncated, at)[0] // 2)
    write("truncated.payload", truncated)

    method = payload("file\tapp/odd.txt", ("app/odd.txt", TEXT, zipfile.ZIP_STORED))
    struct.pack_into("<H", method, method.rindex(b"PK\x01\x02") + 10, 12)
    struct.pack_into("<H", method, method.rindex(b"PK\x03\x04") + 8, 12)
    write("method-12.payload", method)


if __name__ == "__main__":
    main()
