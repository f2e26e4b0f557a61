#!/usr/bin/env python3
"""Fails when a shared library exports an internal name.

    scripts/check_exports.py --headers <installed include folder> <library.so>...

Reads each library's dynamic symbol table (nm -DC --defined-only) and follows every name
under ostrel:: that a symbol mentions: the function or object itself, its class, its
parameters and template arguments, and the class of a type information or virtual table.
A name is internal, and the symbol fails, when it
- lies in an anonymous namespace;
- lies in a detail namespace, unless the symbol is one of the few that the modelling
  layer's public headers declare for the code over it (DECLARED_DETAIL below, by library);
- passes through a class that the installed headers only declare, never define (a nested
  Impl and any other opaque implementation class);
- starts with a name that no installed header mentions (code of the sources only).
Symbols that mention no project name (instances of standard or third-party templates) pass.
"""
import argparse
import os
import re
import subprocess
import sys

# The modelling layer's detail symbols that its public headers declare for other code, by
# library. Anything else under detail:: fails, so that a new one is seen and decided on.
DECLARED_DETAIL = {
    "libLumivar_mesh": {
        # grid.h: the shape functions of a cell, which the scalar-function library evaluates.
        "double ostrel::detail::shape_function_value<2u>(ostrel::Grid<2u> const&, "
        "ostrel::Grid<2u>::CellIndices const&, unsigned char, ostrel::Point<2u> const&)",
        "double ostrel::detail::shape_function_value<3u>(ostrel::Grid<3u> const&, "
        "ostrel::Grid<3u>::CellIndices const&, unsigned char, ostrel::Point<3u> const&)",
        # solid_mesh.h: the protected constructor of the solid classes, given the kind of
        # polyhedron that tetrahedral_solid.h and hybrid_solid.h define.
        "ostrel::SolidMesh<3u>::SolidMesh(ostrel::detail::PolyhedronKind const&)",
    },
}

# What the demangler puts before the name a symbol belongs to.
SPECIAL_PREFIX = re.compile(
    r"^(typeinfo name for |typeinfo for |vtable for |VTT for |construction vtable for "
    r"|guard variable for |non-virtual thunk to |virtual thunk to "
    r"|covariant return thunk to |TLS init function for |TLS wrapper function for )+")
PROJECT_NAME = re.compile(r"(?<![\w:])ostrel::")
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
ANONYMOUS = "(anonymous namespace)"


def header_names(include_dir):
    """The identifiers the installed headers mention, and the classes they declare only."""
    mentioned, declared, defined = set(), set(), set()
    for folder, _, files in os.walk(include_dir):
        for name in files:
            if not name.endswith((".h", ".hpp")):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as header:
                text = header.read()
            # Comments and strings name nothing.
            text = re.sub(r"//[^\n]*|/\*.*?\*/", " ", text, flags=re.S)
            text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
            mentioned.update(IDENTIFIER.findall(text))
            macros = r"(?:[A-Z][A-Z0-9_]*\s+)*"
            declared.update(re.findall(rf"\b(?:class|struct)\s+{macros}(\w+)\s*;", text))
            defined.update(
                re.findall(rf"\b(?:class|struct)\s+{macros}(\w+)\s*(?:final\s*)?[:{{]", text))
    return mentioned, declared - defined


def skip_template_arguments(text, start):
    """The position after the template arguments that open at text[start] ('<')."""
    depth = 0
    for position in range(start, len(text)):
        if text[position] == "<":
            depth += 1
        elif text[position] == ">":
            depth -= 1
            if depth == 0:
                return position + 1
    return len(text)


def project_names(symbol):
    """Each name under ostrel:: that the symbol mentions, as its list of components."""
    for match in PROJECT_NAME.finditer(symbol):
        components = []
        position = match.end()
        while position < len(symbol):
            if symbol.startswith(ANONYMOUS, position):
                component = ANONYMOUS
            else:
                found = IDENTIFIER.match(symbol, position)
                if not found:
                    break
                component = found.group()
            components.append(component)
            position += len(component)
            if component == "operator":
                break
            if position < len(symbol) and symbol[position] == "<":
                position = skip_template_arguments(symbol, position)
            if not symbol.startswith("::", position):
                break
            position += 2
            if symbol.startswith("~", position):
                position += 1
        yield components


def internal_reason(components, mentioned, opaque):
    if ANONYMOUS in components:
        return "anonymous namespace"
    if "detail" in components:
        return "detail namespace"
    hidden = [c for c in components if c in opaque]
    if hidden:
        return f"class {hidden[0]} is only declared in the headers"
    if components and components[0] not in mentioned:
        return f"{components[0]} is in no installed header"
    return None


def exported_symbols(library):
    output = subprocess.run(["nm", "-DC", "--defined-only", library], check=True,
                            capture_output=True, text=True).stdout
    for line in output.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] not in "Uw":
            yield parts[2]


def check(library, mentioned, opaque):
    stem = os.path.basename(library).split(".so")[0]
    allowed = DECLARED_DETAIL.get(stem, set())
    # Counted as nm lists them: a constructor or destructor comes once per variant.
    symbols = list(exported_symbols(library))
    internal = {}
    nb_project = 0
    for symbol in symbols:
        names = list(project_names(SPECIAL_PREFIX.sub("", symbol)))
        nb_project += bool(names)
        if symbol in allowed:
            continue
        for components in names:
            reason = internal_reason(components, mentioned, opaque)
            if reason:
                internal.setdefault(symbol, [reason, 0])[1] += 1
                break
    unused = sorted(allowed - set(symbols))
    print(f"{library}: {len(symbols)} exported symbols, {nb_project} naming the project, "
          f"{sum(count for _, count in internal.values())} internal")
    for symbol in sorted(internal):
        print(f"  internal ({internal[symbol][0]}): {symbol}")
    for symbol in unused:
        print(f"  listed as declared detail but not exported: {symbol}")
    if nb_project == 0:
        print("  exports nothing of the project")
    return not internal and not unused and nb_project > 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument("--headers", required=True, help="the installed include folder")
    parser.add_argument("libraries", nargs="+")
    arguments = parser.parse_args()
    mentioned, opaque = header_names(arguments.headers)
    if not mentioned:
        print(f"no header under {arguments.headers}", file=sys.stderr)
        return 2
    results = [check(library, mentioned, opaque) for library in arguments.libraries]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
