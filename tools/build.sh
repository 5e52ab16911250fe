#!/usr/bin/env bash
# Configures and builds one build tree: tools/build.sh BUILD_DIR [cmake options...]
# TARGETS="a b" builds only those targets (and what they need); ORBENTA_BUILD_JOBS sets how many compile at once.
set -euo pipefail
dir=$1; shift
jobs=${ORBENTA_BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
launcher=()
if command -v ccache >/dev/null 2>&1; then
  # Paths relative to the checkout, so separate checkouts share cached objects.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
  # The test targets use precompiled headers, which ccache caches only with these.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja -DORBENTA_WERROR="$werror" "${launcher[@]}" "$@" >/dev/null
targets=()
[ -n "${TARGETS:-}" ] && read -r -a targets <<<"--target $TARGETS"
cmake --build "$dir" -j "$jobs" "${targets[@]}"
