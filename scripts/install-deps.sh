#!/usr/bin/env bash
# Installs the Debian 12 packages that building and running need; with --test also those the
# test suite needs (a virtual X display, xdotool, image and PDF tools, a private print system,
# a window manager, the accessibility bus, the Orca screen reader with speech-dispatcher (its
# dummy voice), Qt's private headers for the accessibility test, the desktop entry and
# AppStream validators, Qt's GTK3 platform theme for the dark-desktop checks, lintian for the
# package; build-essential brings the Debian package tools).
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-qpa-plugins libcups2-dev
          libsqlite3-dev fonts-dejavu-core fonts-liberation2)
if [ "${1:-}" = "--test" ]; then
    packages+=(xvfb xauth xdotool imagemagick poppler-utils libbenchmark-dev clang clang-format libclang-rt-14-dev
               cups printer-driver-cups-pdf cups-client
               desktop-file-utils appstream sqlite3
               openbox x11-utils at-spi2-core python3-pyatspi dbus-x11 qt6-base-private-dev
               qt6-gtk-platformtheme lintian orca speech-dispatcher
               libxcb-damage0-dev)
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${packages[@]}"
