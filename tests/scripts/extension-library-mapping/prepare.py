"""Puts the tests' C library beside the packed program, where a library
named "./..." is looked for."""

import os
import shutil
import sys

program, engine = sys.argv[1:3]
library = os.path.join(os.path.dirname(os.path.abspath(engine)), "libqv_foreign_fixture.so")
shutil.copy(library, os.path.dirname(os.path.abspath(program)))
