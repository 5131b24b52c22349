#!/usr/bin/env bash
# Builds everything with the sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/instala-dependencias.sh
cmake --preset teste >/dev/null
cmake --build --preset teste -j "$(nproc)"
ctest --preset teste -j "$(nproc)" "$@"
