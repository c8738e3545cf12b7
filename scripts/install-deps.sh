#!/usr/bin/env bash
# Installs what building and testing need on Debian 12: the system packages (only those missing)
# and the front end's npm packages (when package-lock.json changed since the last install).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libbrotli-dev nlohmann-json3-dev libsodium-dev
  libcurl4-openssl-dev zlib1g-dev libgtest-dev libpoppler-glib-dev
  webkit2gtk-driver xvfb xauth xdotool imagemagick poppler-utils libreoffice-writer-nogui
  clang libclang-rt-14-dev
  python3-psutil x11-utils libx11-dev libxext-dev libxtst-dev dbus
  librsvg2-bin desktop-file-utils appstream dpkg-dev
)
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

node_major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 20 ]; then
  echo "Node.js 20.19 or newer is needed to build the interface; found $(node --version)." >&2
  exit 1
fi

stamp=node_modules/.installed-lock
if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi
