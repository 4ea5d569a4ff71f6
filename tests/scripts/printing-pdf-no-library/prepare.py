"""Takes the PDF printer library away from the packed program's folder."""

import os

if os.path.exists("kespdfprinter.so"):
    os.remove("kespdfprinter.so")
