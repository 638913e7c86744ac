#!/usr/bin/env bash
# Configures and builds Vendrel into build/ (compiler cache kept outside the checkout).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/vendrel-ccache}"
mkdir -p "$CCACHE_DIR"
# Paths below the checkout are hashed relative to it, so several checkouts share the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -G Ninja -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$top/build" "$@"
