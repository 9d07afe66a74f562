#!/usr/bin/env bash
# Builds with a sanitizer and runs every test under it: "thread" (data races) or "address"
# (address and undefined behaviour, leaks). Run scripts/dev.sh once first for the packages.
# JOBS sets how many compilers and tests run at once (default: every processor).
set -euo pipefail

kind=${1:-}
case "$kind" in
  thread) flags="-fsanitize=thread" ;;
  address) flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined" ;;
  *)
    echo "usage: $0 thread|address" >&2
    exit 2
    ;;
esac

top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-$kind"
supp="$top/scripts/sanitizers"
source "$top/scripts/jobs.sh"

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" -j"$jobs"

cd "$build"
export TSAN_OPTIONS="suppressions=$supp/thread.supp halt_on_error=1"
export LSAN_OPTIONS="suppressions=$supp/leak.supp"
export UBSAN_OPTIONS="print_stacktrace=1"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs"
