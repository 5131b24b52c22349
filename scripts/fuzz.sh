#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang, the sanitizers, every
# unit instrumented) and runs each for a while, one after the other.
#   scripts/fuzz.sh [seconds per target, 600 by default] [target ...]
# The corpora grow in build/fuzz/corpus/<target>, seeded from tests/dados;
# a crash leaves its input as build/fuzz/achados/<target>/crash-*, which
# the target alone replays: build/fuzz/.../<target> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
segundos=${1:-600}
shift || true

declare -A sementes=(
  [fuzz_resposta_classico]=tests/dados/resposta_pathfind_classico
  [fuzz_resposta_14_6]=tests/dados/resposta_pathfind_14_6
  [fuzz_resposta_roadnet]=tests/dados/resposta_roadnet
  [fuzz_conversoes]=
  [fuzz_retorno_341_400]=tests/dados/retorno/341_cnab400
  [fuzz_retorno_104_240]=tests/dados/retorno/104_cnab240
  [fuzz_retorno_104_400]=tests/dados/retorno/104_cnab400
  [fuzz_json]=tests/dados/sementes_fuzz/fuzz_json
  [fuzz_soap]=tests/dados/sementes_fuzz/fuzz_soap
  [fuzz_cadastro]=tests/dados/sementes_fuzz/fuzz_cadastro
  [fuzz_rotas_visilog]=tests/dados/sementes_fuzz/fuzz_rotas_visilog
  [fuzz_rotas_ravex]=tests/dados/sementes_fuzz/fuzz_rotas_ravex
  [fuzz_pix]=tests/dados/sementes_fuzz/fuzz_pix
)
alvos=("$@")
[ ${#alvos[@]} -gt 0 ] || alvos=(fuzz_resposta_classico fuzz_resposta_14_6 fuzz_resposta_roadnet fuzz_conversoes
                                   fuzz_retorno_341_400 fuzz_retorno_104_240 fuzz_retorno_104_400
                                   fuzz_json fuzz_soap fuzz_cadastro fuzz_rotas_visilog fuzz_rotas_ravex fuzz_pix)

[ -f /work/ccache-env.sh ] && source /work/ccache-env.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${KAVRO_JOBS:-$(nproc)}" --target "${alvos[@]}"

# The shared libraries take the sanitizers' run-time from the executable.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LC_ALL=pt_BR.UTF-8 QT_QPA_PLATFORM=offscreen
for alvo in "${alvos[@]}"; do
  programa=$(find build/fuzz/tests -type f -name "$alvo" -perm -u+x | head -n 1)
  corpus=build/fuzz/corpus/$alvo achados=build/fuzz/achados/$alvo
  mkdir -p "$corpus" "$achados"
  semente=${sementes[$alvo]:-}
  if [ -n "$semente" ]; then
    # one name per case: the folders hold files of the same name
    find "$semente" -type f ! -name esperado.txt | while read -r f; do cp -n "$f" "$corpus/semente_${f//\//_}"; done
  fi
  echo "== $alvo: $segundos s"
  "$programa" -max_total_time="$segundos" -print_final_stats=1 -artifact_prefix="$achados/" "$corpus"
done
