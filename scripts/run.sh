#!/usr/bin/env bash
# Installs what is missing, builds Vendrel and starts it.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/deps.sh"
"$top/scripts/build.sh" --target Vendrel
exec "$top/build/bin/Vendrel"
