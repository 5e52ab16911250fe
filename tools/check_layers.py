#!/usr/bin/env python3
"""The include check of the layers of the engine and of the desktop program.

    tools/check_layers.py --layers BUILD/layers.txt SRC_DIR
    tools/check_layers.py --self-test

The layers file is written by src/CMakeLists.txt, one layer per line:
"name|folder folder ...|lower-layer lower-layer ...". A source file may include
the headers of its own layer and of every layer its layer links, directly or
through other layers; any other include of a file under SRC_DIR is reported,
and so is a folder that no layer names. Includes are rooted at SRC_DIR (or
relative to the including file's folder).

A line "apart|HEADER|header header ..." keeps HEADER out of the headers named:
none of them may include it, directly or through other headers of ours, so a
file that includes only those never reads HEADER. A header named there that
does not exist is reported too.

The system's own headers (POSIX and Linux: <unistd.h>, <pthread.h>, <sys/...>
and the like) may be included only by the layer named "platform"; an include of
one anywhere else is reported. Exit status 0 when nothing is reported, 1
otherwise.
"""

import argparse
import os
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inc")

# The layer that alone may include the system's headers.
SYSTEM_LAYER = "platform"
# Headers of POSIX and of the Linux C library that the ISO C and C++ libraries do not have.
SYSTEM_HEADERS = {
    "aio.h", "alloca.h", "arpa/inet.h", "byteswap.h", "cpio.h", "dirent.h", "dlfcn.h", "elf.h", "endian.h",
    "err.h", "error.h", "execinfo.h", "fcntl.h", "features.h", "fmtmsg.h", "fnmatch.h", "ftw.h", "getopt.h",
    "glob.h", "grp.h", "iconv.h", "ifaddrs.h", "langinfo.h", "libgen.h", "libintl.h", "link.h", "malloc.h",
    "mntent.h", "monetary.h", "mqueue.h", "ndbm.h", "netdb.h", "nl_types.h", "paths.h", "poll.h", "pthread.h",
    "pty.h", "pwd.h", "regex.h", "sched.h", "search.h", "semaphore.h", "shadow.h", "signal.h", "spawn.h",
    "stdio_ext.h", "strings.h", "syslog.h", "tar.h", "termios.h", "ucontext.h", "ulimit.h", "unistd.h", "utime.h",
    "utmp.h", "utmpx.h", "wordexp.h",
}
SYSTEM_FOLDERS = ("sys/", "arpa/", "net/", "netinet/", "linux/", "asm/", "bits/", "gnu/", "scsi/", "mtd/")


def is_system_header(name):
    return name in SYSTEM_HEADERS or name.startswith(SYSTEM_FOLDERS)



def read_layers(path):
    """The layers, and the headers kept apart: a list of (kept-out header, [headers])."""
    layers = {}
    apart = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split("|")
            if len(parts) != 3:
                raise ValueError(f"{path}:{number}: expected name|folders|links, got {line!r}")
            name, folders, links = parts
            if name == "apart":
                apart.append((folders.strip(), links.split()))
                continue
            layers[name] = (folders.split(), links.split())
    return layers, apart


def reachable(layers):
    """Each layer with the layers it may include: itself and all below it."""
    below = {}

    def visit(name, trail):
        if name in below:
            return below[name]
        if name in trail:
            raise ValueError("the layers link in a cycle: " + " -> ".join(trail + [name]))
        if name not in layers:
            raise ValueError(f"layer {trail[-1]} links {name}, which is no layer")
        found = {name}
        for lower in layers[name][1]:
            found |= visit(lower, trail + [name])
        below[name] = found
        return found

    for name in layers:
        visit(name, [])
    return below


def folder_owners(layers):
    owners = {}
    for name, (folders, _) in layers.items():
        for folder in folders:
            folder = folder.strip("/")
            if folder in owners:
                raise ValueError(f"folder {folder} belongs to layers {owners[folder]} and {name}")
            owners[folder] = name
    return owners


def owner_of(relative_path, owners):
    """The layer of the longest registered folder that holds the path; None when none does."""
    parts = relative_path.split("/")[:-1]
    while parts:
        layer = owners.get("/".join(parts))
        if layer is not None:
            return layer
        parts.pop()
    return None


def chain_to(start, kept, includes):
    """The include chain from `start` to `kept` (both ends included), or None when it is never reached."""
    came_from = {start: None}
    queue = [start]
    while queue:
        current = queue.pop(0)
        if current == kept:
            chain = []
            while current is not None:
                chain.append(current)
                current = came_from[current]
            return list(reversed(chain))
        for target in includes.get(current, []):
            if target not in came_from:
                came_from[target] = current
                queue.append(target)
    return None


def check_apart(apart, includes, src):
    faults = []
    for kept, headers in apart:
        for header in headers:
            if not os.path.exists(os.path.join(src, header)):
                faults.append(f"{header}: named to be kept apart from {kept}, but there is no such file")
                continue
            chain = chain_to(header, kept, includes)
            if chain:
                faults.append(f"{header}: reaches {kept}, which it is kept apart from: " + " -> ".join(chain))
    return faults


def check(layers_path, src):
    layers, apart = read_layers(layers_path)
    below = reachable(layers)
    owners = folder_owners(layers)
    faults = []
    includes = {}  # file -> the files of ours it includes
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for file_name in sorted(files):
            if not file_name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, file_name)
            relative = os.path.relpath(path, src).replace(os.sep, "/")
            layer = owner_of(relative, owners)
            if layer is None:
                faults.append(f"{relative}: its folder belongs to no layer (src/CMakeLists.txt)")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    system = SYSTEM_INCLUDE.match(line)
                    if system and is_system_header(system.group(1)) and layer != SYSTEM_LAYER:
                        faults.append(f"{relative}:{number}: includes the system's <{system.group(1)}>, which only "
                                      f"layer {SYSTEM_LAYER} may include")
                        continue
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    beside = os.path.normpath(os.path.join(os.path.dirname(relative), included)).replace(os.sep, "/")
                    if os.path.exists(os.path.join(src, beside)) and not beside.startswith(".."):
                        target = beside
                    elif os.path.exists(os.path.join(src, included)):
                        target = included
                    else:
                        continue  # not a file of ours
                    includes.setdefault(relative, []).append(target)
                    target_layer = owner_of(target, owners)
                    if target_layer is None:
                        faults.append(f"{relative}:{number}: includes {included}, whose folder belongs to no layer")
                    elif target_layer not in below[layer]:
                        faults.append(f"{relative}:{number}: includes {included} of layer {target_layer}, "
                                      f"which layer {layer} does not link")
    return faults + check_apart(apart, includes, src)


def self_test():
    """Runs the check on small trees with known faults."""
    layers_text = "\n".join([
        "platform|platform|",
        "runtime|runtime|platform",
        "extnum|extnum|runtime",
        "funclib|funclib|extnum",
        "number|number|funclib",
        "expr_syntax|script/expr/syntax|number",
        "expr_run|script/expr/run|expr_syntax",
        "interp|script/interp|expr_run",
        "runner|runner|interp",
        "ui|ui|interp",
        "editor|editor|ui",
        "graph|graph|ui",
        "app|app|editor graph",
        "apart|funclib/lib.h|funclib/threads.h funclib/frame.h",
    ]) + "\n"
    clean = {
        "platform/clock.h": "",
        "platform/clock.cpp": '#include "platform/clock.h"\n#include <unistd.h>\n#include <sys/stat.h>\n',
        "runtime/trace.h": '#include "platform/clock.h"\n#include <csignal>\n#include <cstdio>\n',
        "extnum/ext.h": '#include "runtime/trace.h"\n#include <vector>\n',
        "funclib/lib.h": '#include "extnum/ext.h"\n#include "funclib/threads.h"\n',
        "funclib/threads.h": '#include "extnum/ext.h"\n',
        "funclib/frame.h": '#include "funclib/threads.h"\n',
        "number/model.h": '#include "funclib/lib.h"\n#include "extnum/ext.h"\n',
        "number/model_cases.inc": "",
        "number/model.cpp": '#include "number/model.h"\n#include "model_cases.inc"\n#include "pugixml.hpp"\n',
        "script/expr/syntax/tree.h": '#include "number/model.h"\n',
        "script/expr/run/evaluate.h": '#include "script/expr/syntax/tree.h"\n',
        "script/interp/run.h": '#include "platform/clock.h"\n#include "number/model.h"\n#include "script/expr/run/evaluate.h"\n',
        "runner/main.cpp": '#include "script/interp/run.h"\n',
        "ui/dialogs.h": '#include "script/interp/run.h"\n',
        "editor/text.h": '#include "ui/dialogs.h"\n#include "number/model.h"\n',
        "graph/plot.h": '#include "ui/dialogs.h"\n',
        "app/window.h": '#include "script/interp/run.h"\n#include "editor/text.h"\n#include "graph/plot.h"\n',
    }
    cases = [
        ("a clean tree", {}, []),
        ("an upward include", {"runtime/up.cpp": '// x\n#include "number/model.h"\n'},
         ["runtime/up.cpp:2: includes number/model.h of layer number, which layer runtime does not link"]),
        ("the library including the number model", {"funclib/up.cpp": '#include "number/model.h"\n'},
         ["funclib/up.cpp:1: includes number/model.h of layer number, which layer funclib does not link"]),
        ("extreme numbers including the library", {"extnum/up.h": '#include "funclib/lib.h"\n'},
         ["extnum/up.h:1: includes funclib/lib.h of layer funclib, which layer extnum does not link"]),
        ("an earlier stage of a layer including a later one",
         {"script/expr/syntax/up.cpp": '#include "script/expr/run/evaluate.h"\n'},
         ["script/expr/syntax/up.cpp:1: includes script/expr/run/evaluate.h of layer expr_run, "
          "which layer expr_syntax does not link"]),
        ("an engine folder including the desktop program", {"script/interp/ui.cpp": '#include "app/window.h"\n'},
         ["script/interp/ui.cpp:1: includes app/window.h of layer app, which layer interp does not link"]),
        ("a program including a sibling program", {"runner/ui.cpp": '#include "editor/text.h"\n'},
         ["runner/ui.cpp:1: includes editor/text.h of layer editor, which layer runner does not link"]),
        ("the desktop's bottom library including a window area", {"ui/find.cpp": '#include "editor/text.h"\n'},
         ["ui/find.cpp:1: includes editor/text.h of layer editor, which layer ui does not link"]),
        ("a window area including a sibling area", {"graph/edit.cpp": '#include "editor/text.h"\n'},
         ["graph/edit.cpp:1: includes editor/text.h of layer editor, which layer graph does not link"]),
        ("a window area including the application", {"editor/menu.cpp": '#include "app/window.h"\n'},
         ["editor/menu.cpp:1: includes app/window.h of layer app, which layer editor does not link"]),
        ("a header kept apart that includes the kept-out header",
         {"funclib/threads.h": '#include "funclib/lib.h"\n'},
         ["funclib/threads.h: reaches funclib/lib.h, which it is kept apart from: funclib/threads.h -> funclib/lib.h",
          "funclib/frame.h: reaches funclib/lib.h, which it is kept apart from: "
          "funclib/frame.h -> funclib/threads.h -> funclib/lib.h"]),
        ("a header kept apart that reaches it through another header",
         {"funclib/frame.h": '#include "funclib/bridge.h"\n', "funclib/bridge.h": '#include "funclib/lib.h"\n'},
         ["funclib/frame.h: reaches funclib/lib.h, which it is kept apart from: "
          "funclib/frame.h -> funclib/bridge.h -> funclib/lib.h"]),
        ("a header kept apart that is gone", {"funclib/frame.h": None},
         ["funclib/frame.h: named to be kept apart from funclib/lib.h, but there is no such file"]),
        ("system headers outside the platform",
         {"runtime/lock.h": '#include <pthread.h>\n', "runner/main.cpp": '#include <sys/stat.h>\n#include <cstdio>\n',
          "app/window.cpp": '#  include  <unistd.h>\n', "funclib/a.cpp": '#include "extnum/ext.h"\n#include <stdio_ext.h>\n'},
         ["runtime/lock.h:1: includes the system's <pthread.h>, which only layer platform may include",
          "runner/main.cpp:1: includes the system's <sys/stat.h>, which only layer platform may include",
          "app/window.cpp:1: includes the system's <unistd.h>, which only layer platform may include",
          "funclib/a.cpp:2: includes the system's <stdio_ext.h>, which only layer platform may include"]),
        ("a folder without a layer", {"options/page.cpp": '#include "runtime/trace.h"\n'},
         ["options/page.cpp: its folder belongs to no layer (src/CMakeLists.txt)"]),
        ("an include of a folder without a layer",
         {"app/page.cpp": '#include "options/page.h"\n', "options/page.h": ""},
         ["app/page.cpp:1: includes options/page.h, whose folder belongs to no layer",
          "options/page.h: its folder belongs to no layer (src/CMakeLists.txt)"]),
    ]
    failures = 0
    for what, extra, expected in cases:
        with tempfile.TemporaryDirectory() as work:
            src = os.path.join(work, "src")
            for relative, text in {**clean, **extra}.items():
                if text is None:
                    continue
                path = os.path.join(src, relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            layers_path = os.path.join(work, "layers.txt")
            with open(layers_path, "w", encoding="utf-8") as f:
                f.write(layers_text)
            found = check(layers_path, src)
            if sorted(found) != sorted(expected):
                failures += 1
                print(f"self-test, {what}: expected {expected}, found {found}", file=sys.stderr)
    with tempfile.TemporaryDirectory() as work:
        layers_path = os.path.join(work, "layers.txt")
        with open(layers_path, "w", encoding="utf-8") as f:
            f.write("a|a|b\nb|b|a\n")
        try:
            check(layers_path, work)
            failures += 1
            print("self-test, layers that link in a cycle: not refused", file=sys.stderr)
        except ValueError:
            pass
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--layers", help="the layers file that src/CMakeLists.txt writes")
    parser.add_argument("--self-test", action="store_true", help="check the checker on trees with known faults")
    parser.add_argument("src", nargs="?", help="the src folder")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if not args.layers or not args.src:
        parser.error("--layers and the src folder are needed")
    try:
        faults = check(args.layers, args.src)
    except (OSError, ValueError) as error:
        print(f"layer check: {error}", file=sys.stderr)
        return 1
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"{len(faults)} include(s) against the layer order; see src/CMakeLists.txt", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
