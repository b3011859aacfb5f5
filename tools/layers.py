#!/usr/bin/env python3
"""Checks the includes between the folders of src/ against the layer order.

A folder may include its own headers and those of folders on a lower layer; an include of a
folder on the same layer (two forms) or a higher one is a break. The order is the one written
in the README's Layout section, kept here as LAYERS, top first.

The breaks the code still has are listed in tools/layers-known.txt, one `file -> header` a
line; the check fails on a break not in that list, and on a listed one the code no longer has,
so the list only ever shrinks. `--list` prints the folder-to-folder includes and the loops.

Usage: tools/layers.py [--list] [SRC_DIR]
"""
import os
import re
import sys

# Top first; folders on one row are siblings and may not include each other.
LAYERS = [
    ["app"],
    ["stream"],
    ["mime", "posts"],
    ["scan", "decode", "xx", "base64", "yenc", "binhex"],
    ["multipart"],
    ["output"],
    ["report"],
    ["codec"],
    ["input"],
    ["text"],
    ["state"],
    ["base"],
    ["platform"],
]
LEVEL = {folder: level for level, row in enumerate(LAYERS) for folder in row}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z0-9_]+)/([^"]+)"', re.M)


def Includes(src):
    """Yields (file, header, from_folder, to_folder) for every include of a src/ folder."""
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        for root, _, names in os.walk(path):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                file = os.path.relpath(os.path.join(root, name), src)
                with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for m in INCLUDE.finditer(text):
                    if os.path.isdir(os.path.join(src, m.group(1))):
                        yield file, m.group(1) + "/" + m.group(2), folder, m.group(1)


def Breaks(src):
    """The includes that go up or sideways, and folders missing from LAYERS."""
    breaks, unknown = set(), set()
    for file, header, source, target in Includes(src):
        if source == target:
            continue
        for folder in (source, target):
            if folder not in LEVEL:
                unknown.add(folder)
        if source in LEVEL and target in LEVEL and LEVEL[target] <= LEVEL[source]:
            breaks.add(f"{file} -> {header}")
    return breaks, unknown


def Loops(edges):
    """Strongly connected groups of more than one folder (Tarjan)."""
    index, low, stack, on, groups, counter = {}, {}, [], set(), [], [0]

    def Visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                Visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for v in sorted(edges):
        if v not in index:
            Visit(v)
    return groups


def Main(argv):
    listing = "--list" in argv
    args = [a for a in argv if a != "--list"]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    src = args[0] if args else os.path.join(root, "src")
    if listing:
        edges = {}
        for _, _, source, target in Includes(src):
            if source != target:
                edges.setdefault(source, {}).setdefault(target, 0)
                edges[source][target] += 1
        for source in sorted(edges):
            for target in sorted(edges[source]):
                up = LEVEL.get(target, 99) <= LEVEL.get(source, -1)
                print(f"{source:10} -> {target:10} {edges[source][target]:3}{'  UP' if up else ''}")
        for group in Loops(edges):
            print("loop:", " ".join(group))
        return 0
    known_path = os.path.join(root, "tools", "layers-known.txt")
    known = set()
    if os.path.exists(known_path):
        with open(known_path, encoding="utf-8") as f:
            known = {line.strip() for line in f if line.strip() and not line.startswith("#")}
    breaks, unknown = Breaks(src)
    failed = False
    for folder in sorted(unknown):
        print(f"layers: folder src/{folder} has no place in the layer order (tools/layers.py)")
        failed = True
    for line in sorted(breaks - known):
        print(f"layers: include against the layer order: {line}")
        failed = True
    for line in sorted(known - breaks):
        print(f"layers: gone, take it out of tools/layers-known.txt: {line}")
        failed = True
    if not failed:
        print(f"layers: no new include against the layer order ({len(breaks)} known left)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(Main(sys.argv[1:]))
