#!/usr/bin/env python3
"""Checks that no include runs up between the Linux backend's rooms.

The build links each room only with the rooms below it, which catches calls; this
catches what linking cannot: an include of a room above used only for its types or
inline code. The rooms and what each may use come from the build (rooms.txt, one line
per room: the room, then the rooms it links). Code outside src/shell/gtk includes none
of it, except main.cpp, which starts the backend, and the build's icon decoder, which
borrows the GLib handles.

usage: check_includes.py ROOMS_FILE SOURCE_DIR
"""
import pathlib
import re
import sys

# Outside the backend: which of its headers a file may include.
OUTSIDE = {"main.cpp": "", "assets/decode_png.cpp": "glib/glib_handles.h"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"shell/gtk/([^"]+)"', re.M)


def room_of(relative: str) -> str:
    """The room of a path under shell/gtk: its folder, or "top" for gtk_backend.*."""
    parts = relative.split("/")
    return parts[0] if len(parts) > 1 else "top"


def main() -> int:
    rooms_file, source_dir = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    links = {}
    for line in rooms_file.read_text().splitlines():
        room, *below = line.split()
        links[room] = set(below)
    # A room may use what it links and what those link in turn.
    allowed = {}
    for room in links:
        reach, todo = {room}, [room]
        while todo:
            for below in links.get(todo.pop(), set()) - reach:
                reach.add(below)
                todo.append(below)
        allowed[room] = reach
    faults = []
    src = source_dir / "src"
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(src).as_posix()
        text = path.read_text(encoding="utf-8")
        for included in INCLUDE.findall(text):
            target = room_of(included)
            if relative.startswith("shell/gtk/"):
                source = room_of(relative.removeprefix("shell/gtk/"))
                if source == "top" or target in allowed.get(source, set()):
                    continue
                faults.append(f"{relative}: room {source} includes shell/gtk/{included} "
                              f"(room {target}), which it does not link")
            elif relative not in OUTSIDE or not included.startswith(OUTSIDE[relative]):
                faults.append(f"{relative}: includes shell/gtk/{included}; only the backend "
                              "and main.cpp may")
    unknown = set(allowed) - {p.name for p in (src / "shell" / "gtk").iterdir() if p.is_dir()}
    for room in sorted(unknown):
        faults.append(f"rooms file names {room}, which is no folder of src/shell/gtk")
    for fault in faults:
        print(fault)
    print(f"{len(allowed)} rooms checked, {len(faults)} includes that run up")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
