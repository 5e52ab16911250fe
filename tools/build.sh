#!/usr/bin/env bash
# Configures and builds one build tree: tools/build.sh BUILD_DIR [cmake options...]
set -euo pipefail
dir=$1; shift
jobs=$(nproc 2>/dev/null || echo 2)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S . -B "$dir" -G Ninja -DORBENTA_WERROR="$werror" "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
