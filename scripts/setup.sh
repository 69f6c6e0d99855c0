#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12 (run as root; skips what is there).
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libsqlite3-dev sqlite3 libssl-dev libglib2.0-dev desktop-file-utils
  libgtest-dev libgmock-dev googletest libbenchmark-dev lld
  fonts-liberation fonts-dejavu-core fonts-urw-base35 fontconfig
  python3 python3-ezdxf python3-matplotlib poppler-utils
  xvfb xauth openbox x11-utils wmctrl xdotool imagemagick gdb
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
