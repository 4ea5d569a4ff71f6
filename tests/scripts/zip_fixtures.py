"""ZIP archives for the script cases' fixtures, built in memory with one
fixed date so that a fixture's bytes are the same on every run, and the
record signatures that the cases look for when they damage one."""

import io
import zipfile

STORED, DEFLATED = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED

LOCAL_HEADER = b"PK\x03\x04"
DIRECTORY_ENTRY = b"PK\x01\x02"
END_RECORD = b"PK\x05\x06"


def archive(entries):
    """The archive of (name, data, method) entries, in order, as a bytearray
    a case can damage in place."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as zip_file:
        for name, data, method in entries:
            info = zipfile.ZipInfo(name, date_time=(2000, 1, 1, 0, 0, 0))
            info.compress_type = method
            zip_file.writestr(info, data)
    return bytearray(buffer.getvalue())
