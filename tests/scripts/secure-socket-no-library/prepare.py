"""Takes the security library away from the packed program's folder."""

import os

if os.path.exists("kessecurity.so"):
    os.remove("kessecurity.so")
