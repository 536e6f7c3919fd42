#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
# Every source file of the project opens with the licence's SPDX line: C and C++ sources,
# Python, shell, JavaScript and CMake files tracked by git. `--fix` adds the line where it
# is missing (after a "#!" line, else as the first line); without it, lists the files that
# lack it and exits 1.
import subprocess
import sys
from pathlib import Path

TAG = "SPDX-License-Identifier: Apache-2.0"
SLASH = (".c", ".cc", ".cpp", ".h", ".hpp", ".js", ".mjs", ".ts")
HASH = (".py", ".sh", ".cmake", ".bash", ".zsh")
# Files whose format has no comments, or that are generated or third-party.
SKIPPED_PARTS = ("node_modules", "dist")


def comment_for(path: Path):
    name = path.name
    if name.endswith(SLASH):
        return "// " + TAG
    if name.endswith(HASH) or name == "CMakeLists.txt" or name.endswith(".cmake.in"):
        return "# " + TAG
    if path.parent.name in ("scripts", "run") or name == "run":
        return "# " + TAG
    return None


def tracked_files(root: Path):
    out = subprocess.run(["git", "-C", str(root), "ls-files", "-z"], check=True,
                         capture_output=True).stdout
    for entry in out.split(b"\0"):
        if entry:
            yield Path(entry.decode())


def has_tag(text: str) -> bool:
    # The line belongs to the opening comment: within the first few lines.
    return any(TAG in line for line in text.splitlines()[:5])


def add_tag(text: str, line: str) -> str:
    if text.startswith("#!"):
        first, _, rest = text.partition("\n")
        return first + "\n" + line + "\n" + rest
    return line + "\n" + text


def main() -> int:
    fix = "--fix" in sys.argv[1:]
    args = [a for a in sys.argv[1:] if a != "--fix"]
    root = Path(args[0]) if args else Path(__file__).resolve().parent.parent
    missing = []
    for relative in tracked_files(root):
        if any(part in SKIPPED_PARTS for part in relative.parts):
            continue
        line = comment_for(relative)
        if line is None:
            continue
        path = root / relative
        if not path.is_file():
            continue
        text = path.read_text(encoding="utf-8")
        if has_tag(text):
            continue
        if fix:
            path.write_text(add_tag(text, line), encoding="utf-8")
        else:
            missing.append(str(relative))
    for name in missing:
        print(f"no SPDX line: {name}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
