#!/usr/bin/env bash
# Installs what the build and the test suites need, when run as root and a
# package is missing.  Without root it only reports what is missing.
set -euo pipefail

build_pkgs=(cmake g++ make pkg-config)
test_build_pkgs=(libgtest-dev libgmock-dev nlohmann-json3-dev)
test_pkgs=(xvfb xauth xdotool x11-utils imagemagick zenity yad gxmessage python3-tk
           kdialog plasma-integration dialog whiptail xterm tmux libnotify-bin dunst
           dbus dbus-x11 python3-dbus libnet-dbus-perl sox gfortran default-jdk-headless
           valgrind fonts-dejavu-core clang libclang-rt-14-dev python3-gi gir1.2-pango-1.0 locales)

want=("${build_pkgs[@]}")
[ "${1:-}" = "--build-only" ] || want+=("${test_build_pkgs[@]}" "${test_pkgs[@]}")

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages (install them as root): ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
