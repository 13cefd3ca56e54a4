#!/usr/bin/python3
"""Starts the installed Orca screen reader as a private instance of this test.

Orca refuses to start while any other Orca of the same user runs (it looks for processes named
"orca"), and names itself "orca" so that another one refuses beside it. On a shared machine or
with tests in parallel that would make the test depend on what else runs: this launcher runs
Orca's own start-up unchanged except for that check and that name, and writes the debug file
line by line so that a test can read what was said as it is said. Arguments are Orca's.
"""
import builtins
import importlib.machinery
import importlib.util
import sys

ORCA = "/usr/bin/orca"

loader = importlib.machinery.SourceFileLoader("orca_launcher", ORCA)
source = importlib.util.spec_from_loader("orca_launcher", loader)
launcher = importlib.util.module_from_spec(source)
loader.exec_module(launcher)
launcher.setProcessName = lambda name: False
launcher.otherOrcas = lambda: []
# Orca's start-up opens the debug file with the open() it finds in its own module first.
launcher.open = lambda name, mode="r", *args, **kwargs: builtins.open(
    name, mode, 1, *args, **kwargs)
sys.argv[0] = ORCA
sys.exit(launcher.main())
