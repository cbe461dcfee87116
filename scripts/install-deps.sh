#!/usr/bin/env bash
# Installs the Debian 12 packages Solvanta needs to build, run and test, skipping those present
# (MinGW-w64 and Wine build and test the Win32 units of the Windows program).
set -euo pipefail
packages=(
  g++ cmake ninja-build ccache pkg-config curl clang-format
  qt6-base-dev qt6-declarative-dev libqt6opengl6-dev qt6-declarative-dev-tools
  qml6-module-qtqml qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel qml6-module-qtqml-workerscript qml6-module-qttest
  qml6-module-qtquick-shapes
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0 libsimdjson-dev libssl-dev zlib1g-dev libmpv-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri ffmpeg fonts-noto-core
  dbus dbus-x11 gnome-keyring python3 python3-cryptography mpv strace iproute2
  g++-mingw-w64-x86-64-posix wine64
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
