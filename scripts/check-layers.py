#!/usr/bin/env python3
"""Checks that the #include lines keep the layers in order.

    foundation <- dispatch <- security <- {net, db} <- ui <- system   (platform/)
    platform/ <- veskit/ <- lumenhall/

An area of platform/ includes only itself and the areas below it; platform/
includes nothing of veskit/ or lumenhall/; veskit/ nothing of lumenhall/;
lumenhall/ only the framework's exported interface. Screens are reached from
the top: only lumenhall/controllers/ (with its alternative set
veycontrollers/), shell/, console/ and the files directly in lumenhall/
include lumenhall/controllers/; the rest reaches a screen through the class
registry or a delegate. Below view/ (model/, common/, utility/) nothing
includes view/ or controllers/: services tell the user things through
common/QZUserNotice.h, which the screen side implements. Outside libraries and the
POSIX file headers have their homes in platform/ (the framework's cipher
helper alone calls mbed TLS itself). tests/, tools/ and bench/ are not checked.

It also reports the circles between folders (a folder being the first three
levels of a path, lumenhall/view/home for one): groups of folders that reach
each other through their includes. A circle is allowed, except one that joins
a folder of the views (lumenhall/view/) with one of the screens
(lumenhall/controllers/, veycontrollers/): views stand below the screens.

Usage: check-layers.py [--root DIR] [--edges]. Prints one line per violation
and exits 1 when there is any, 0 otherwise; then the circles, and with
--edges, one include for each step inside a circle.
"""

import argparse
import os
import re
import sys
from pathlib import Path

# Each platform area and the areas it may include besides itself.
PLATFORM_BELOW = {
    "foundation": set(),
    "dispatch": {"foundation"},
    "security": {"foundation", "dispatch"},
    "net": {"foundation", "dispatch", "security"},
    "db": {"foundation", "dispatch", "security"},
    "ui": {"foundation", "dispatch", "security", "net", "db"},
    "system": {"foundation", "dispatch", "security", "net", "db", "ui"},
    # the page process's program, over the page engine in ui
    "pageprocess": {"foundation", "dispatch", "security", "net", "db", "ui"},
}

# What the application may include of the framework: the class operations of
# QZSandboxSDK (with the exported key constants) and QZAppUtil, the delegate
# interface, and the by-name lookup of the framework's classes.
FRAMEWORK_INTERFACE = {
    "veskit/QZSandboxSDK.h",
    "veskit/QZAppUtil.h",
    "veskit/QZSandboxSDKDelegate.h",
    "veskit/QZRuntime.h",
}

OUTSIDE_LIBRARY = re.compile(
    r"^(sqlite3\.h|curl/|openssl/|plist/|zip\.h|zipconf\.h|zlib\.h|nlohmann/|mosquitto\.h|qrencode\.h"
    r"|zbar\.h|zbar/|png\.h|cairo|pango/|unicode/|spdlog/|fmt/|jpeglib\.h|httplib\.h|mbedtls/|litehtml/|gumbo\.h)")
POSIX_FILES = {"fcntl.h", "unistd.h", "sys/stat.h", "sys/file.h"}

# The folders of lumenhall/ that may include the screens (besides the top-level
# files): the screens themselves, their alternative set, the shell and the console.
SCREEN_INCLUDERS = ("controllers", "veycontrollers", "shell", "console")

# The floors of lumenhall/ below the views, and what they may not include.
BELOW_VIEWS = ("model", "common", "utility")
VIEWS_AND_SCREENS = ("view", "controllers")

# Views and screens, which never stand in one circle.
VIEW_FOLDERS = ("lumenhall/view",)
SCREEN_FOLDERS = ("lumenhall/controllers", "lumenhall/veycontrollers")

# The framework's own cipher helper is the one home of mbed TLS above platform/.
MBEDTLS_HOME = "veskit/filemanager/CipherUtil/"

CHECKED_TOPS = ("platform", "veskit", "lumenhall")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c", ".inl"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def include_roots(root, top):
    """The folders that the build searches for a file of `top`."""
    roots = [root]
    if top == "lumenhall":
        roots.append(root / "lumenhall")
    return roots


def resolve(root, source, quoted, name):
    """The included file as a path relative to `root`, or None for a header outside the tree."""
    top = source.parts[0]
    candidates = [root / source.parent / name] if quoted else []
    candidates += [r / name for r in include_roots(root, top)]
    for candidate in candidates:
        if candidate.is_file():
            try:
                return Path(os.path.normpath(candidate)).relative_to(root)
            except ValueError:
                return None  # "../" out of the tree
    if name.split("/")[0] in CHECKED_TOPS:
        return Path(name)  # a tree path that is missing: judged by its place all the same
    return None


def platform_area(path):
    return path.parts[1] if len(path.parts) > 2 else None


def judge(source, target, name):
    """The rule that `source` including `name` (resolved to `target`) breaks, or None."""
    top = source.parts[0]
    target_top = target.parts[0] if target is not None else None
    source_text = source.as_posix()

    if top == "platform":
        area = platform_area(source)
        if area not in PLATFORM_BELOW:
            return f"platform/{area} is no known platform area"
        if target_top in ("veskit", "lumenhall"):
            return f"platform/ may not include {target_top}/"
        if target_top == "platform":
            other = platform_area(target)
            if other != area and other not in PLATFORM_BELOW[area]:
                return f"platform/{area} may not include platform/{other}"
        return None

    if target_top == "lumenhall" and top == "veskit":
        return "veskit/ may not include lumenhall/"
    if top == "lumenhall" and target_top == "veskit" and target.as_posix() not in FRAMEWORK_INTERFACE:
        return "lumenhall/ may include only the framework's interface"
    if (top == "lumenhall" and target_top == "lumenhall" and len(target.parts) > 2
            and target.parts[1] == "controllers" and len(source.parts) > 2
            and source.parts[1] not in SCREEN_INCLUDERS):
        return "only controllers/, shell/, console/ and the top-level files include controllers/"
    if (top == "lumenhall" and target_top == "lumenhall" and len(target.parts) > 2
            and target.parts[1] in VIEWS_AND_SCREENS and len(source.parts) > 2
            and source.parts[1] in BELOW_VIEWS):
        return "nothing below view/ includes view/ or controllers/"
    if target is None:
        if OUTSIDE_LIBRARY.match(name):
            if name.startswith("mbedtls/") and source_text.startswith(MBEDTLS_HOME):
                return None
            return "outside library above platform/"
        if name in POSIX_FILES:
            return "POSIX file header above platform/"
    return None


def folder_of(path):
    """The folder that a file counts in for circles: the first three levels of its path."""
    return "/".join(path.parent.parts[:3])


def circles(steps):
    """The groups of two or more folders that reach each other, each sorted, in order (Tarjan)."""
    graph = {}
    for source, target in steps:
        graph.setdefault(source, set()).add(target)
        graph.setdefault(target, set())
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for other in sorted(graph[node]):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                found.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(found)


def within(name, folders):
    return any(name == f or name.startswith(f + "/") for f in folders)


def check(root):
    """The violations, and the steps between folders: (from, to) -> the first include that makes it."""
    violations = []
    steps = {}
    for top in CHECKED_TOPS:
        for folder, dirs, files in os.walk(root / top):
            dirs.sort()
            for file in sorted(files):
                path = Path(folder) / file
                if path.suffix not in SOURCE_SUFFIXES:
                    continue
                source = path.relative_to(root)
                with open(path, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        quoted, name = match.group(1) == '"', match.group(2).strip()
                        target = resolve(root, source, quoted, name)
                        rule = judge(source, target, name)
                        if rule:
                            violations.append(f"{source.as_posix()}:{number}: {rule}: {line.strip()}")
                        if target is not None and folder_of(source) != folder_of(target):
                            steps.setdefault((folder_of(source), folder_of(target)),
                                             f"{source.as_posix()}:{number}: {line.strip()}")
    return violations, steps


def main():
    parser = argparse.ArgumentParser(description="Checks the include order of the layers.")
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parent.parent,
                        help="the tree to check (default: this repository)")
    parser.add_argument("--edges", action="store_true", help="show one include for each step inside a circle")
    args = parser.parse_args()
    violations, steps = check(args.root.resolve())
    found = circles(steps)
    for group in found:
        if any(within(f, VIEW_FOLDERS) for f in group) and any(within(f, SCREEN_FOLDERS) for f in group):
            violations.append(f"{', '.join(group)}: views and screens stand in one circle")
    for violation in violations:
        print(violation)
    for group in found:
        print(f"circle: {', '.join(group)}")
        if args.edges:
            for (source, target), include in sorted(steps.items()):
                if source in group and target in group:
                    print(f"    {include}")
    if violations:
        print(f"{len(violations)} layer violation(s)")
        return 1
    print("layers in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
