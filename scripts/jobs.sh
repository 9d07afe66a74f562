# shellcheck shell=bash
# Sourced by the build scripts: how many compilers and tests run at once, JOBS when it is set,
# otherwise one for every processor.
jobs=${JOBS:-$(nproc)}
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a whole number above 0, not \"$jobs\"" >&2
  exit 2
fi
