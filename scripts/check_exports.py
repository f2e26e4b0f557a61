#!/usr/bin/env python3
"""Fails when a shared library exports a symbol of an internal namespace.

    scripts/check_exports.py <library.so>...

Reads the dynamic symbol table (nm -DC --defined-only) and reports every symbol whose own
name lies in ostrel::detail or lumivar::detail: functions, variables, and the type
information, virtual tables and thunks of classes there. A public symbol whose signature
only mentions an internal type (a parameter type, say) is not one of them.
"""
import subprocess
import sys

INTERNAL = ("ostrel::detail::", "lumivar::detail::")
PREFIXES = (
    "typeinfo name for ", "typeinfo for ", "vtable for ", "VTT for ",
    "construction vtable for ", "guard variable for ", "non-virtual thunk to ",
    "virtual thunk to ", "covariant return thunk to ", "reference temporary for ",
)


def own_name(symbol):
    """The qualified name a demangled symbol defines, without return type or parameters."""
    changed = True
    while changed:
        changed = False
        for prefix in PREFIXES:
            if symbol.startswith(prefix):
                symbol = symbol[len(prefix):]
                changed = True
    # Cut at the first parenthesis outside template arguments: the parameters.
    depth = 0
    end = len(symbol)
    for i, c in enumerate(symbol):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == "(" and depth == 0 and not symbol[:i].endswith("operator"):
            end = i
            break
    head = symbol[:end]
    # The last space outside template arguments separates a return type from the name.
    depth = 0
    start = 0
    for i, c in enumerate(head):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == " " and depth == 0:
            start = i + 1
    return head[start:]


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
        internal = sorted({s for s in symbols if own_name(s).startswith(INTERNAL)})
        print(f"{library}: {len(symbols)} exported symbols, {len(internal)} internal")
        for symbol in internal:
            print(f"  internal: {symbol}")
        failed = failed or bool(internal)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
