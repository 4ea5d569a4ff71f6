"""Copies a generated stack of the older card-based format (the importer
fuzzer's MacBinary seed, written by the runtime tests' stack writer) into
the run's folder."""

import os
import shutil
import sys

case = sys.argv[4]
seed = os.path.join(case, "..", "..", "engine", "fuzz", "hypercard-corpus", "macbinary")
shutil.copyfile(seed, "cards.stak")
