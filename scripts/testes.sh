#!/usr/bin/env bash
# Builds everything with the sanitizers and runs every test. KAVRO_PRESET
# names the preset (CI passes "ci": the same build in unity units, which a
# developer's incremental builds would pay for).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${KAVRO_PRESET:-teste}"
bash scripts/instala-dependencias.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)" "$@"
