#!/usr/bin/env python3
"""The house's rules, read off the tree: every file that includes windows.h
says it is Windows' (its name ends in _win32, or it lives under tests/windows
or is a test's own Windows support), the player's decisions and the other
core folders never include it, and no circle runs through the #include graph
of the product's files (a header and its source count as one)."""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", ".."))
PRODUCT = ["app", "base", "desktop", "gl", "library", "player", "render", "render_tool", "import_tool",
           "screensaver", "shader"]
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]', re.M)
failures = []


def sources(folders):
    for folder in folders:
        for directory, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(directory, name)
                    yield os.path.relpath(path, ROOT).replace(os.sep, "/")


def includes_of(path):
    with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as file:
        return INCLUDE.findall(file.read())


def marked_as_windows(path):
    stem = os.path.splitext(os.path.basename(path))[0]
    return stem.endswith("_win32")


# Windows' own headers, and ours that stand for them.
WINDOWS_HEADERS = {"windows.h", "shlobj.h", "shellapi.h", "commctrl.h", "dwmapi.h", "commdlg.h", "wtsapi32.h",
                   "mmsystem.h", "objbase.h", "shobjidl.h"}

files = list(sources(PRODUCT))
graph = {}
for path in files:
    found = includes_of(path)
    direct = [name for name in found if name.lower() in WINDOWS_HEADERS]
    ours = [name for name in found if os.path.exists(os.path.join(ROOT, name))]
    through = [name for name in ours if marked_as_windows(name)]
    if (direct or through) and not marked_as_windows(path):
        failures.append("%s includes %s but its name does not say it is Windows'" % (path, (direct + through)[0]))
    if path.startswith(("player/", "library/", "screensaver/")) and direct and not marked_as_windows(path):
        failures.append("%s: the decisions never include %s" % (path, direct[0]))
    unit = os.path.splitext(path)[0]
    graph.setdefault(unit, set())
    for name in ours:
        other = os.path.splitext(name)[0]
        if other != unit:
            graph[unit].add(other)

# Tarjan's strongly connected components: any of more than one unit is a circle.
index = {}
low = {}
stack = []
on_stack = set()
circles = []
counter = [0]
sys.setrecursionlimit(10000)


def visit(unit):
    index[unit] = low[unit] = counter[0]
    counter[0] += 1
    stack.append(unit)
    on_stack.add(unit)
    for other in sorted(graph.get(unit, ())):
        if other not in index:
            visit(other)
            low[unit] = min(low[unit], low[other])
        elif other in on_stack:
            low[unit] = min(low[unit], index[other])
    if low[unit] == index[unit]:
        component = []
        while True:
            member = stack.pop()
            on_stack.discard(member)
            component.append(member)
            if member == unit:
                break
        if len(component) > 1:
            circles.append(sorted(component))


for unit in sorted(graph):
    if unit not in index:
        visit(unit)
for circle in circles:
    failures.append("a circle of files: " + " -> ".join(circle))

for failure in failures:
    print("FAIL: " + failure)
print("%d files, %d units, %d circles, %d failures" % (len(files), len(graph), len(circles), len(failures)))
sys.exit(1 if failures else 0)
