#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
source "$(dirname "$0")/scripts/common.sh"
install_missing_packages
configure_and_build
(cd "$build_dir" && ctest --output-on-failure --parallel "$(nproc)" --timeout 300 "$@")
sanitizer_tests
