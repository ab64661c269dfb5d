#!/usr/bin/env bash
# Installs what is missing, builds, and starts the player with the given files.
source "$(dirname "$0")/scripts/common.sh"
install_missing_packages
configure_and_build
if [ -x "$build_dir/bin/Rerudoza" ]; then
  exec "$build_dir/bin/Rerudoza" "$@"
fi
echo "The player program is not built yet; the libraries and tools in $build_dir/bin were built." >&2
ls "$build_dir/bin" 2>/dev/null >&2 || true
exit 1
