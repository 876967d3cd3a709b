#!/usr/bin/env bash
# Installs what the benchmarks compare the outputs with and the tests do not need: pandoc
# (RTF) and Sphinx (the web site). LibreOffice and chmcmd come with install-deps.sh.
# Idempotent: when everything is present it does nothing and asks nothing.
set -euo pipefail

PACKAGES=(pandoc python3-sphinx)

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
