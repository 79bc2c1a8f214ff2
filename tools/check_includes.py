#!/usr/bin/env python3
"""Holds the tree to the map of docs/engine.md: every source folder is a room of
the map, and a file includes only its own room's files and those of the rooms
its room may include (directly or through them). Prints each fault as
path:line: text and exits 1 on any.

    tools/check_includes.py [ROOT]    (the project's folder by default)"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
if len(sys.argv) > 1:
    ROOT = os.path.abspath(sys.argv[1])
SOURCES = ("engine", "platform", "kit", "game", "apps", "bench")
ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|[^|]*\|([^|]*)\|\s*$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_map(path):
    rooms = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = ROW.match(line.rstrip("\n"))
            if m:
                rooms[m.group(1)] = re.findall(r"`([^`]+)`", m.group(2))
    return rooms


def reach(rooms):
    """Each room with every room it may include, itself among them."""
    out = {}

    def visit(room, trail):
        if room in out:
            return out[room]
        if room in trail:
            sys.exit("docs/engine.md: the map goes round in a circle through " + room)
        seen = {room}
        for lower in rooms.get(room, []):
            if lower not in rooms:
                sys.exit(f"docs/engine.md: {room} may include {lower}, which is not in the map")
            seen |= visit(lower, trail | {room})
        out[room] = seen
        return seen

    for room in rooms:
        visit(room, frozenset())
    return out


def room_of(path, rooms):
    folder = os.path.dirname(path)
    while folder and folder not in rooms:
        folder = os.path.dirname(folder)
    return folder or None


def main():
    rooms = read_map(os.path.join(ROOT, "docs", "engine.md"))
    if not rooms:
        sys.exit("docs/engine.md: no map of the folders found")
    allowed = reach(rooms)
    faults = []
    used = set()
    for top in SOURCES:
        for folder, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(folder, name), ROOT)
                room = room_of(path, rooms)
                if room is None:
                    faults.append(f"{path}:1: its folder is not in the map of docs/engine.md")
                    continue
                used.add(room)
                with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or not m.group(1).startswith(tuple(s + "/" for s in SOURCES)):
                            continue
                        target = room_of(m.group(1), rooms)
                        if target is None or target not in allowed[room]:
                            faults.append(f"{path}:{number}: {room} may not include {m.group(1)}"
                                          f" (room {target or 'unmapped'})")
    for room in sorted(set(rooms) - used):
        faults.append(f"docs/engine.md:1: the map names {room}, which holds no source file")
    for fault in faults:
        print(fault)
    print(f"Includes: {len(faults)} faults in {len(rooms)} rooms")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
