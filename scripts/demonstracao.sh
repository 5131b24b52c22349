#!/usr/bin/env bash
# Builds the release and opens the host stand-in on the demonstration database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/instala-dependencias.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target kavro-host kavro_roteirizacao
exec build/release/host/kavro-host --demonstracao "$@"
