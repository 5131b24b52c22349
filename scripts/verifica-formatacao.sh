#!/usr/bin/env bash
# The tree's C++ sources as the tree's .clang-format writes them. Without
# arguments, lists every file the formatter would change and fails if there
# is one; with --aplica, formats them in place. The formatter is Debian's
# clang-format-14, the one the install step installs: another version
# formats some constructs differently and would refuse a formatted tree.
set -euo pipefail
cd "$(dirname "$0")/.."

formatador=clang-format-14
command -v "$formatador" >/dev/null || { echo "falta $formatador (scripts/instala-dependencias.sh)" >&2; exit 2; }
# A .clang-format it cannot read would otherwise pass every file.
"$formatador" --style=file --dump-config >/dev/null

if [ "${1:-}" = "--aplica" ]; then
  git ls-files -z -- '*.h' '*.cpp' | xargs -0 "$formatador" --style=file -i
  exit 0
fi

# One line per file that would change (the first change it reports).
diferentes=$(git ls-files -z -- '*.h' '*.cpp' |
  xargs -0 "$formatador" --style=file --dry-run --Werror --ferror-limit=1 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u || true)
if [ -n "$diferentes" ]; then
  echo "Arquivos fora da formatação do .clang-format ($formatador --style=file):" >&2
  echo "$diferentes" >&2
  echo "Formate as linhas mudadas com: git clang-format-14 --style=file" >&2
  exit 1
fi
