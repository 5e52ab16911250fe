# Sourced by test.sh and .ci/run: the run-time options of the sanitizer that $SANITIZE names
# (address: address and undefined behaviour; thread), exported for the programs started after.
# The suppression files beside this one name only faults inside Qt's and the system's own
# libraries, each with its reason; none names our code.
sanitizers_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
case "${SANITIZE:-}" in
  address)
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
    export LSAN_OPTIONS="suppressions=$sanitizers_dir/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
    ;;
  thread)
    # Qt's and the system's libraries are not built with the sanitizer: the memory calls they make
    # among their own threads (Qt's thread pool paints in pieces) are left unchecked, as the
    # sanitizer cannot see the locks they take. Every access of our code is checked.
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$sanitizers_dir/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
    ;;
esac
