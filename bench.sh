#!/usr/bin/env bash
# Builds the benchmarks in an optimised tree and runs them (by hand; never part of the tests).
source "$(dirname "$0")/scripts/common.sh"
install_missing_packages
install_missing_packages "$top/bench-packages.txt"
build_dir=${ZUV_BENCH_BUILD_DIR:-$top/build-bench}
ZUV_BUILD_TYPE=Release configure_and_build
for b in "$build_dir"/bin/zuv_bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
