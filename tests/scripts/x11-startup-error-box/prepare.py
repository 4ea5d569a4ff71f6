"""Repacks the program with its capsule in a side file cut right after the
main stack's section, so that the start-up fails: the capsule is corrupted."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from capsule_fixtures import truncate_side_file_after_main_stack  # noqa: E402

truncate_side_file_after_main_stack(*sys.argv[1:5])
