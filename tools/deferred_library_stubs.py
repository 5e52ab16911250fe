#!/usr/bin/env python3
"""Stubs through which a program calls shared libraries that it opens on the first call.

    deferred_library_stubs.py stubs --out STUBS.S --nm NM --readelf READELF [--prefix PREFIX]
                                    --library LIB.so ... --archive LIB.a ... [--except NAME ...]
    deferred_library_stubs.py check --readelf READELF --program PROGRAM --library LIB.so ...

"stubs" writes x86-64 assembly that defines, for every function of the libraries
that an archive calls, a stub of the same name (hidden, so the program exports
none). A stub jumps through its slot; a slot first leads to the resolver entry,
which keeps the argument registers, calls PREFIX_resolve(index) (the program's
own, which opens the libraries and fills every slot) and jumps to the address it
answers. The program finds the names, the libraries and the slots through the
record PREFIX_tables (PREFIX: orbenta_deferred unless given), so that libraries
opened apart have stubs of their own. The stubs come before the libraries on the link line, so
a linker that links only the libraries a program needs (--as-needed) names none
of them. Names given with --except get no stub: the program defines them itself.
A data symbol of a library that an archive uses cannot be reached so; it is an
error.

"check" fails when the program still names one of the libraries as needed at
its start: a call that the stubs do not cover linked it.
"""

import argparse
import re
import subprocess
import sys

FUNCTION_TYPES = {"T", "W", "i"}


def soname(readelf, library):
    out = subprocess.run([readelf, "-d", library], check=True, capture_output=True, text=True).stdout
    match = re.search(r"\(SONAME\)\s+Library soname: \[([^\]]+)\]", out)
    if not match:
        sys.exit(f"{library} names no soname")
    return match.group(1)


def needed(readelf, program):
    out = subprocess.run([readelf, "-d", program], check=True, capture_output=True, text=True).stdout
    return set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out))


def posix_symbols(nm, args):
    out = subprocess.run([nm, "--format=posix"] + args, check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        fields = line.split()
        # Archive member headers ("lib.a[x.o]:") carry no type.
        if len(fields) >= 2 and not fields[0].endswith(":"):
            yield fields[0], fields[1]


def library_symbols(nm, library):
    functions, data = set(), set()
    for name, kind in posix_symbols(nm, ["-D", "--defined-only", library]):
        name = name.split("@")[0]
        (functions if kind in FUNCTION_TYPES else data).add(name)
    return functions, data


def undefined_in(nm, archives):
    return {name for name, kind in posix_symbols(nm, ["-u"] + archives) if kind == "U"}


def assembly(symbols, libraries, prefix):
    lines = [
        "# Written by tools/deferred_library_stubs.py.",
        "\t.text",
    ]
    for index, (name, _) in enumerate(symbols):
        lines += [
            "\t.p2align 4",
            f"\t.globl {name}",
            f"\t.hidden {name}",
            f"\t.type {name}, @function",
            f"{name}:",
            f"\tjmp *{prefix}_slots+{8 * index}(%rip)",
            f"\t.size {name}, .-{name}",
            f".Lfirst_call_{index}:",
            f"\tmovl ${index}, %r11d",
            "\tjmp .Lresolve",
        ]
    saved = ["%rdi", "%rsi", "%rdx", "%rcx", "%r8", "%r9", "%rax"]
    lines += ["\t.p2align 4", ".Lresolve:"]
    # On entry the stack is 8 off a 16-byte boundary; seven pushes and 128 bytes put it on one.
    lines += [f"\tpushq {register}" for register in saved]
    lines += ["\tsubq $128, %rsp"]
    lines += [f"\tmovdqu %xmm{i}, {16 * i}(%rsp)" for i in range(8)]
    lines += ["\tmovl %r11d, %edi", f"\tcall {prefix}_resolve", "\tmovq %rax, %r11"]
    lines += [f"\tmovdqu {16 * i}(%rsp), %xmm{i}" for i in range(8)]
    lines += ["\taddq $128, %rsp"]
    lines += [f"\tpopq {register}" for register in reversed(saved)]
    lines += ["\tjmp *%r11"]

    # The tables, and one record that points at them (runner/deferred_libraries.h: DeferredLibraries).
    lines += ["\t.data", "\t.p2align 3", f"{prefix}_slots:"]
    lines += [f"\t.quad .Lfirst_call_{index}" for index in range(len(symbols))]
    lines += ["\t.section .rodata", ".Lsymbol_library:"]
    lines += [f"\t.byte {library}" for _, library in symbols]
    lines += [".Lsymbol_names:"] + [f'\t.asciz "{name}"' for name, _ in symbols]
    lines += [".Llibrary_names:"] + [f'\t.asciz "{library}"' for library in libraries]
    lines += ['\t.section .data.rel.ro,"aw"', "\t.p2align 3", f"\t.globl {prefix}_tables", f"\t.hidden {prefix}_tables",
              f"{prefix}_tables:", f"\t.long {len(symbols)}", f"\t.long {len(libraries)}", "\t.quad .Lsymbol_library",
              "\t.quad .Lsymbol_names", "\t.quad .Llibrary_names", f"\t.quad {prefix}_slots"]
    lines += ['\t.section .note.GNU-stack,"",@progbits', ""]
    return "\n".join(lines)


def write_stubs(args):
    used = undefined_in(args.nm, args.archive)
    sonames, symbols, taken = [], [], set()
    for number, library in enumerate(args.library):
        sonames.append(soname(args.readelf, library))
        functions, data = library_symbols(args.nm, library)
        reached = sorted(used & data)
        if reached:
            sys.exit(f"the archives use data of {library}, which a stub cannot reach: {', '.join(reached)}")
        for name in sorted(used & functions):
            if name not in taken and name not in args.excepted:
                symbols.append((name, number))
                taken.add(name)
    if len(sonames) > 255:
        sys.exit("too many libraries")
    text = assembly(symbols, sonames, args.prefix)
    try:
        with open(args.out, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(args.out, "w", encoding="utf-8") as f:
        f.write(text)


def check(args):
    names = needed(args.readelf, args.program)
    linked = [soname(args.readelf, library) for library in args.library]
    loaded = [name for name in linked if name in names]
    if loaded:
        sys.exit(f"{args.program} loads {', '.join(loaded)} at its start: a call of it has no stub "
                 f"(tools/deferred_library_stubs.py)")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["stubs", "check"])
    parser.add_argument("--out")
    parser.add_argument("--prefix", default="orbenta_deferred")
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--readelf", default="readelf")
    parser.add_argument("--library", action="append", default=[])
    parser.add_argument("--archive", action="append", default=[])
    parser.add_argument("--except", dest="excepted", action="append", default=[])
    parser.add_argument("--program")
    args = parser.parse_args()
    if args.mode == "stubs":
        write_stubs(args)
    else:
        check(args)


if __name__ == "__main__":
    main()
