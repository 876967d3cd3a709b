#!/usr/bin/env bash
# Installs every Debian package Quorvane builds, tests or runs with.
# Idempotent: when everything is present it does nothing and asks nothing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-qpa-plugins libgl-dev
  libqscintilla2-qt6-dev
  libsqlite3-dev sqlite3
  zlib1g-dev libzip-dev libgif-dev
  libcurl4-openssl-dev libssl-dev
  libhunspell-dev hunspell-en-us libmythes-dev mythes-en-us
  hunspell-de-de hunspell-es hunspell-it hunspell-fr hunspell-pl hunspell-hu
  libchm-dev libchm-bin libgumbo-dev libpodofo-dev libspdlog-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
  fp-utils
  fonts-liberation2 fonts-dejavu fonts-noto-cjk
  xvfb xauth unzip zip poppler-utils
  libreoffice-writer-nogui
  libwmf-bin
  xdotool imagemagick libxml2-utils
  breeze-icon-theme libqt6svg6 qt6-translations-l10n
  python3-aiosmtpd python3-pyftpdlib python3 openssl
  qpdf python3-pypdf fonts-wqy-microhei
  chromium chromium-driver python3-selenium
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq || true
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
