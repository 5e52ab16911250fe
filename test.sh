#!/usr/bin/env bash
# Installs what is missing, builds Orbenta and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh
# Tests on explicitly: the build folder is shared with run.sh.
tools/build.sh build -DORBENTA_BUILD_TESTS=ON
ctest --test-dir build --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
