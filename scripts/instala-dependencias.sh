#!/usr/bin/env bash
# Installs on a Debian 12 machine the packages the build, the tests and the
# demonstration need, and the pt_BR.UTF-8 locale the users run under.
set -euo pipefail

pacotes=(
  cmake ninja-build g++ clang lld pkg-config
  # The formatter CI checks the tree with, its version named: another
  # formats some code differently (scripts/verifica-formatacao.sh).
  clang-format-14
  qt6-base-dev qt6-base-dev-tools
  libsqlite3-dev sqlite3
  postgresql libpq-dev
  nlohmann-json3-dev
  libxlsxwriter-dev
  libqrencode-dev
  libssl-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  libcpp-httplib-dev
  libgsf-1-dev
  fonts-liberation2
  zbar-tools poppler-utils libfreexl-dev libminizip-dev
  locales
  qt6-translations-l10n
  xvfb openbox
)

faltam=()
for p in "${pacotes[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltam+=("$p")
done

sudo_=""
[ "$(id -u)" -eq 0 ] || sudo_="sudo"

if [ ${#faltam[@]} -gt 0 ]; then
  echo "Instalando: ${faltam[*]}"
  $sudo_ apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_ apt-get install -y -qq --no-install-recommends "${faltam[@]}"
fi

# The tests' PostgreSQL server runs as an account of its own: initdb refuses
# root, and CI runs as root.
if [ "$(id -u)" -eq 0 ] && ! getent passwd kavro-pg >/dev/null; then
  echo "Criando a conta kavro-pg do servidor de testes"
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin kavro-pg
fi

if ! locale -a 2>/dev/null | grep -qi '^pt_BR\.utf-\?8$'; then
  echo "Gerando a localidade pt_BR.UTF-8"
  $sudo_ sed -i 's/^# *\(pt_BR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' | $sudo_ tee -a /etc/locale.gen >/dev/null
  $sudo_ locale-gen >/dev/null
fi
