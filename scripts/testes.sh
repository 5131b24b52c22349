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
ctest --preset "$preset" -j "$(nproc)" "$@" && exit 0

# The leak checker's own stop-the-world thread now and then dies at a busy
# machine's exit, after the program has passed; that is the checker failing,
# not the test, so such a test runs once more. Any other failure stands.
temporario="build/$preset/Testing/Temporary"
mapfile -t falhos < <(cut -d: -f2- "$temporario/LastTestsFailed.log")
de_novo=()
for t in "${falhos[@]}"; do
    saida=$(awk -v t="$t" 'index($0, " Testing: " t) && substr($0, index($0, " Testing: ") + 10) == t { dentro = 1 }
                           dentro { print }
                           dentro && index($0, "\"" t "\" end time:") == 1 { exit }' "$temporario/LastTest.log")
    if grep -q '^Tracer caught signal' <<<"$saida" &&
        grep -q 'LeakSanitizer has encountered a fatal error' <<<"$saida" &&
        grep -q '^\[  PASSED  \]' <<<"$saida"; then
        de_novo+=("$t")
    else
        exit 1
    fi
done
echo "O verificador de vazamentos caiu ao fim de ${#de_novo[@]} teste(s) aprovado(s); rodando-os de novo:" \
    "${de_novo[*]}"
padrao=$(printf '%s\n' "${de_novo[@]}" | sed 's/[].[*^$()+?|\\]/\\&/g' | paste -sd '|')
ctest --preset "$preset" --output-on-failure -R "^($padrao)\$"
