"""Writes the payload archives of this case into the run's folder: damaged
ones, one of 65,536 entries (with ZIP64 end records), one whose names differ
only in case, and ones with an encrypted and a bad-CRC entry."""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from zip_fixtures import DEFLATED, DIRECTORY_ENTRY, END_RECORD, STORED, archive  # noqa: E402


def write(name, data):
    with open(name, "wb") as handle:
        handle.write(data)


three = archive([("one.txt", b"one", STORED), ("two.txt", b"two", STORED), ("three.txt", b"three", STORED)])
end = three.rindex(END_RECORD)
entries = [at for at in range(len(three)) if three[at:at + 4] == DIRECTORY_ENTRY]

write("truncated.zip", three[:len(three) // 2])

# The directory's offset moved to just before the end record: its first
# entry would run past it.
past = bytearray(three)
struct.pack_into("<I", past, end + 16, end - 10)
write("directory-past-end.zip", past)

# The second directory entry's signature damaged.
damaged = bytearray(three)
damaged[entries[1]] = ord("Q")
write("damaged-entry.zip", damaged)

write("many.zip", archive([("item-%05d.txt" % index, b"%d" % index, STORED) for index in range(65536)]))

write("cases.zip", archive([("dup.txt", b"lower case", STORED), ("DUP.TXT", b"upper case", STORED)]))

# The encrypted flag on the entry's directory record and local header.
encrypted = archive([("secret.txt", b"not really encrypted", DEFLATED)])
struct.pack_into("<H", encrypted, 6, 1)
struct.pack_into("<H", encrypted, encrypted.rindex(DIRECTORY_ENTRY) + 8, 1)
write("encrypted.zip", encrypted)

bad_crc = archive([("a.txt", b"bytes that do not match their CRC", STORED)])
bad_crc[bad_crc.rindex(DIRECTORY_ENTRY) + 16] ^= 0xFF
write("bad-crc.zip", bad_crc)
