#!/usr/bin/env bash
# Installs what is missing, builds Orbenta and runs every test: ./test.sh [ctest selection...]
#
#   ./test.sh                       the build in build/ (the one run.sh uses)
#   ./test.sh -R NAME               only the tests whose names match (any of ctest's -R, -E, -L, -LE)
#   SANITIZE=address ./test.sh      every test under the address and undefined-behaviour
#                                   sanitizers, in build-asan/ (what CI runs)
#   SANITIZE=thread ./test.sh       under the thread sanitizer, in build-tsan/: the desktop tests and,
#                                   of the engine's, the files of the threaded code's tests
#                                   (tests/CMakeLists.txt); CI runs their threaded tests (ctest -R)
set -euo pipefail
cd "$(dirname "$0")"
tools/ensure-packages.sh
case "${SANITIZE:-}" in
  "") dir=build options=() ;;
  # Benchmarks measure the release build; sanitized ones would measure the sanitizer.
  address) dir=build-asan options=(-DORBENTA_SANITIZE=ON -DORBENTA_BUILD_BENCH=OFF) ;;
  thread) dir=build-tsan options=(-DORBENTA_SANITIZE_THREAD=ON -DORBENTA_BUILD_BENCH=OFF) ;;
  *)
    echo "test.sh: SANITIZE is address, thread or empty, not '$SANITIZE'" >&2
    exit 2
    ;;
esac
source tools/sanitizers/options.sh
# Tests on explicitly: the build folder is shared with run.sh.
tools/build.sh "$dir" -DORBENTA_BUILD_TESTS=ON "${options[@]}"
# Each test program's tests run in a few processes (tools/run_tests.py); for one process per test,
# or other ctest options, run ctest itself: ctest --test-dir build -R NAME --output-on-failure
tools/run_tests.py "$dir" "$@"
