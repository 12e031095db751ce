#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, test and run.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools qt6-webchannel-dev
  libqt6opengl6-dev libgl-dev qt6-tools-dev qt6-pdf-dev
  libxml2-dev libxslt1-dev
  libsqlite3-dev sqlite3 libicu-dev
  libpq-dev postgresql util-linux
  mdbtools mdbtools-dev libglib2.0-dev
  libxapian-dev
  libsodium-dev
  libspdlog-dev libfmt-dev
  libcli11-dev nlohmann-json3-dev
  libboost-dev zlib1g-dev wrk
  libgtest-dev libgmock-dev libbenchmark-dev python3.11-doc zim-tools kiwix-tools
  xvfb xauth fonts-dejavu-core
  dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 qt6-qpa-plugins qt6-l10n-tools qt6-translations-l10n
  qt6-speech-dev qt6-speech-flite-plugin
  desktop-file-utils appstream shared-mime-info libglib2.0-bin groff-base file dpkg-dev
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "install-deps: installed ${missing[*]}"
