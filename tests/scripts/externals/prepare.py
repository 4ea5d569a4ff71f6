"""Puts the tests' externals beside the packed program, where a library
named "./..." is looked for."""

import os
import shutil
import sys

program, engine = sys.argv[1:3]
folder = os.path.dirname(os.path.abspath(engine))
for name in ("values", "strings", "uninitialised"):
    library = os.path.join(folder, "libqv_external_%s.so" % name)
    shutil.copy(library, os.path.dirname(os.path.abspath(program)))
