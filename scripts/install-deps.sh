#!/usr/bin/env bash
# Installs what the build and the test suites need, when run as root and a
# package is missing.  Without root it only reports what is missing.
#   --build-only        only what the build needs
#   --print [CODENAME]  print the package list for this Debian release (or
#                       CODENAME) and install nothing
set -euo pipefail

mode=install
codename=
case "${1:-}" in
  --build-only) mode=build ;;
  --print) mode=print; codename=${2:-} ;;
esac
if [ -z "$codename" ]; then
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
fi

build_pkgs=(cmake g++ make pkg-config libcli11-dev nlohmann-json3-dev)
test_build_pkgs=(libgtest-dev libgmock-dev nlohmann-json3-dev libglib2.0-dev)
test_pkgs=(xvfb xauth xdotool x11-utils imagemagick zenity yad gxmessage python3-tk
           kdialog plasma-integration dialog whiptail xterm tmux libnotify-bin dunst
           dbus dbus-x11 python3-dbus libnet-dbus-perl sox gfortran default-jdk-headless
           valgrind fonts-dejavu-core clang python3-gi gir1.2-pango-1.0 openbox man-db locales
           busybox mksh posh)
# xclip: the clipboard a path is pasted from into a chooser.
test_pkgs+=(xclip)
# strace: the tests that count the system calls of a long file answer.
test_pkgs+=(strace)
# The desktop's file chooser portal, its GTK and KDE choosers, the document
# portal's FUSE mount, and the sandbox the portal suite runs a caller in.
test_pkgs+=(xdg-desktop-portal xdg-desktop-portal-gtk xdg-desktop-portal-kde fuse3 bubblewrap)
# The real programs under Wayland: weston's headless compositor (and its
# Xwayland), answered through the accessibility bus.
test_pkgs+=(weston xwayland at-spi2-core python3-pyatspi)
# The names that differ between releases: libFuzzer comes with the runtime of
# the default clang; on Debian 13 kdialog's Qt 6 needs the SVG image plugin
# for its message icons (only a recommendation there); kdialog's Wayland
# platform is Qt's own package.
case "$codename" in
  trixie) test_pkgs+=(libclang-rt-19-dev qt6-svg-plugins qt6-wayland) ;;
  *)      test_pkgs+=(libclang-rt-14-dev qtwayland5) ;;
esac

# Making and checking the Debian packages: dpkg-shlibdeps, file and readelf
# for CPack, javac for the README's Java example, lintian for what a
# distribution would say of them.
package_pkgs=(dpkg-dev file binutils lintian)

want=("${build_pkgs[@]}")
[ "$mode" = build ] || want+=("${test_build_pkgs[@]}" "${test_pkgs[@]}" "${package_pkgs[@]}")
if [ "$mode" = print ]; then
  printf '%s\n' "${want[@]}"
  exit 0
fi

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
