#!/usr/bin/env bash
# Installs what is missing, builds Orbenta and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh
tools/build.sh build
ctest --test-dir build --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" "$@"
