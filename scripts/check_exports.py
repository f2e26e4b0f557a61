#!/usr/bin/env python3
"""Fails when a shared library exports a symbol that names an internal namespace.

    scripts/check_exports.py <library.so>...

Reads the dynamic symbol table (nm -DC --defined-only) and reports every symbol whose
demangled text mentions ostrel::detail or lumivar::detail: functions and variables there, the
type information and virtual tables of classes there, and public functions whose signature
takes or returns an internal type (users could not call those anyway).
"""
import subprocess
import sys

INTERNAL = ("ostrel::detail::", "lumivar::detail::")


def exported_symbols(library):
    output = subprocess.run(["nm", "-DC", "--defined-only", library], check=True,
                            capture_output=True, text=True).stdout
    for line in output.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3:
            yield parts[1], parts[2]


def main(libraries):
    if not libraries:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    failed = False
    for library in libraries:
        symbols = [name for kind, name in exported_symbols(library) if kind not in "Uw"]
        internal = sorted({s for s in symbols if any(n in s for n in INTERNAL)})
        print(f"{library}: {len(symbols)} exported symbols, {len(internal)} internal")
        for symbol in internal:
            print(f"  internal: {symbol}")
        failed = failed or bool(internal)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
