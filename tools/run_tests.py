#!/usr/bin/env python3
"""Runs the tests of a build tree with each test program's tests in a few processes.

    tools/run_tests.py BUILD_DIR [ctest selection options...]

CTest registers every test of a test program as its own entry, one process per
test. This asks CTest which entries the options select (-R, -E, -L, -LE, ...),
then runs the selected tests of each program in shards of about
TESTS_PER_SHARD tests, each shard one process given the exact names with
--gtest_filter. The shards are CTest entries of BUILD_DIR/test-shards, run with
--output-on-failure, so a failing test's name and output show in the log. An
entry that is not a test program's test (a script, or one with properties of
its own, or labelled "alone") runs as its own entry, as before. A shard's tests are taken round
robin over the program's list, so the long tests of one suite spread over the
shards.

ORBENTA_TEST_JOBS sets how many processes run at once (default: the number of
processors this process may use), ORBENTA_TEST_SHARD_SIZE how many tests a shard
takes (default TESTS_PER_SHARD; 1 runs every test in a process of its own).
Exit status: CTest's.
"""

import json
import math
import os
import subprocess
import sys

TESTS_PER_SHARD = 16
FILTER = "--gtest_filter="
# The properties a shard takes over from its tests. A test's skip pattern is
# left out: it would mark a whole shard as skipped whatever else failed in it.
SHARED_PROPERTIES = {"WORKING_DIRECTORY", "ENVIRONMENT", "LABELS"}
DROPPED_PROPERTIES = {"SKIP_REGULAR_EXPRESSION", "TIMEOUT"}
DEFAULT_TIMEOUT = 1500


def selected_tests(build_dir, options):
    listing = subprocess.run(
        ["ctest", "--test-dir", build_dir, "--show-only=json-v1", *options],
        check=True, stdout=subprocess.PIPE, text=True)
    return json.loads(listing.stdout).get("tests", [])


def properties_of(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def gtest_name(test):
    """The test's name in its program, or None for an entry that is not one program test."""
    filters = [arg for arg in test["command"] if arg.startswith(FILTER)]
    if len(filters) != 1:
        return None
    name = filters[0][len(FILTER):]
    if name not in test["name"]:
        return None
    return name


def group_key(test, name, properties):
    command = tuple(arg for arg in test["command"] if not arg.startswith(FILTER))
    prefix = test["name"][:test["name"].index(name)]
    shared = tuple(sorted((k, json.dumps(v)) for k, v in properties.items() if k in SHARED_PROPERTIES))
    return prefix, command, shared


def cmake_text(value):
    if isinstance(value, bool):
        value = "TRUE" if value else "FALSE"
    elif isinstance(value, list):
        value = ";".join(str(item) for item in value)
    value = str(value)
    level = 1
    while "]" + "=" * level + "]" in value:
        level += 1
    return "[" + "=" * level + "[" + value + "]" + "=" * level + "]"


def entry(name, command, properties):
    lines = ["add_test(" + " ".join(cmake_text(part) for part in [name, *command]) + ")"]
    if properties:
        pairs = " ".join(cmake_text(k) + " " + cmake_text(v) for k, v in sorted(properties.items()))
        lines.append("set_tests_properties(" + cmake_text(name) + " PROPERTIES " + pairs + ")")
    return "\n".join(lines) + "\n"


def shard_entries(tests, shard_size):
    """The CTest file text and the number of entries, for the selected tests."""
    groups = {}
    alone = []
    for test in tests:
        properties = properties_of(test)
        if properties.get("DISABLED"):
            continue
        name = gtest_name(test)
        if (name is None or set(properties) - SHARED_PROPERTIES - DROPPED_PROPERTIES
                or "alone" in properties.get("LABELS", [])):
            alone.append(entry(test["name"], test["command"], properties))
            continue
        key = group_key(test, name, properties)
        group = groups.setdefault(key, {"names": [], "properties": properties, "timeout": 0,
                                        "command": test["command"]})
        group["names"].append(name)
        group.setdefault("entry_names", {})[name] = test["name"]
        group["timeout"] = max(group["timeout"], float(properties.get("TIMEOUT", DEFAULT_TIMEOUT)))
    text = []
    count = 0
    # The largest programs first, so that their shards start early.
    for (prefix, _, _), group in sorted(groups.items(), key=lambda item: -len(item[1]["names"])):
        names = group["names"]
        shards = math.ceil(len(names) / shard_size)
        properties = {k: v for k, v in group["properties"].items() if k in SHARED_PROPERTIES}
        # A hung test stops its shard after twice the time one test may take alone.
        properties["TIMEOUT"] = 2 * group["timeout"]
        for index in range(shards):
            chosen = names[index::shards]
            command = [FILTER + ":".join(chosen) if arg.startswith(FILTER) else arg
                       for arg in group["command"]]
            # A shard of one test keeps the test's own name.
            label = group["entry_names"][chosen[0]] if len(chosen) == 1 else f"{prefix}shard{index + 1}of{shards}"
            text.append(entry(label, command, properties))
            count += 1
    text.extend(alone)
    return "".join(text), count + len(alone)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build_dir, options = os.path.abspath(argv[1]), argv[2:]
    tests = selected_tests(build_dir, options)
    if not tests:
        print("run_tests: no test matches", " ".join(options), file=sys.stderr)
        return 8
    shard_size = max(int(os.environ.get("ORBENTA_TEST_SHARD_SIZE") or TESTS_PER_SHARD), 1)
    text, entries = shard_entries(tests, shard_size)
    shard_dir = os.path.join(build_dir, "test-shards")
    os.makedirs(shard_dir, exist_ok=True)
    with open(os.path.join(shard_dir, "CTestTestfile.cmake"), "w", encoding="utf-8") as f:
        f.write("# Written by tools/run_tests.py for this run's selection.\n")
        f.write(text)
    jobs = os.environ.get("ORBENTA_TEST_JOBS") or str(len(os.sched_getaffinity(0)))
    print(f"run_tests: {len(tests)} tests in {entries} processes, {jobs} at once", flush=True)
    return subprocess.run(["ctest", "--test-dir", shard_dir, "--output-on-failure", "-j", jobs]).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
