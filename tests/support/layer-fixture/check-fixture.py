#!/usr/bin/env python3
"""Runs the layer check over this fixture tree: it must fail, reporting exactly
one line for each rule that the tree breaks, and none of the allowed lines, and
list exactly the circles between folders that the tree holds."""

import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
CHECKER = HERE.parents[2] / "scripts" / "check-layers.py"

EXPECTED = [
    # net and db are siblings
    'platform/db/Store.cpp:2: platform/db may not include platform/net: #include "platform/net/Http.h"',
    # a back edge
    'platform/foundation/Clock.h:3: platform/foundation may not include platform/dispatch: '
    '#include "platform/dispatch/Queue.h"',
    'platform/system/Host.cpp:3: platform/ may not include veskit/: #include "veskit/Internal.h"',
    # mbed TLS outside the framework's cipher helper
    "veskit/Kit.cpp:3: outside library above platform/: #include <mbedtls/aes.h>",
    "veskit/Kit.cpp:4: POSIX file header above platform/: #include <fcntl.h>",
    'veskit/Kit.cpp:5: veskit/ may not include lumenhall/: #include "lumenhall/App.h"',
    "lumenhall/App.cpp:3: lumenhall/ may include only the framework's interface: #include \"veskit/Internal.h\"",
    "lumenhall/App.cpp:4: outside library above platform/: #include <sqlite3.h>",
    # a screen reached from below the top (shell/ and the top-level App.cpp may)
    'lumenhall/common/Lookup.cpp:1: only controllers/, shell/, console/ and the top-level files include '
    'controllers/: #include "controllers/Home.h"',
    # a service that shows a view itself
    'lumenhall/utility/Service.cpp:2: nothing below view/ includes view/ or controllers/: #include "view/Screen.h"',
    # a view that reaches the screens again, through the shell
    "lumenhall/controllers, lumenhall/shell, lumenhall/view: views and screens stand in one circle",
]

# The circles of the tree: reported, and wrong only where views and screens meet.
CIRCLES = [
    "circle: lumenhall, platform/system, veskit",
    "circle: lumenhall/controllers, lumenhall/shell, lumenhall/view",
    "circle: platform/dispatch, platform/foundation",
]


def main():
    result = subprocess.run([sys.executable, str(CHECKER), "--root", str(HERE)], capture_output=True, text=True)
    lines = result.stdout.splitlines()
    circles = [line for line in lines[:-1] if line.startswith("circle: ")]
    reported = [line for line in lines[:-1] if not line.startswith("circle: ")]
    ok = True
    if result.returncode != 1:
        print(f"the check exited with {result.returncode}, not 1:\n{result.stdout}{result.stderr}")
        ok = False
    for line in EXPECTED:
        if line not in reported:
            print(f"not reported: {line}")
            ok = False
    for line in reported:
        if line not in EXPECTED:
            print(f"reported but allowed: {line}")
            ok = False
    if circles != CIRCLES:
        print(f"circles reported: {circles}")
        ok = False
    if lines[-1:] != [f"{len(EXPECTED)} layer violation(s)"]:
        print(f"unexpected summary: {lines[-1:]}")
        ok = False
    print("the check fails on the fixture exactly as expected" if ok else result.stderr)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
