#!/usr/bin/env bash
# Installs the Debian 12 packages Vendrel builds and runs with, when any is missing.
set -euo pipefail
PACKAGES=(cmake ninja-build g++ pkg-config ccache libgtest-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-charts-dev qt6-webengine-dev
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n qt6-image-formats-plugins libsqlite3-dev sqlite3
  libxlsxwriter-dev libcurl4-openssl-dev fonts-wqy-microhei xvfb xauth poppler-utils
  python3-aiosmtpd python3-openpyxl openssl openbox x11-utils)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
