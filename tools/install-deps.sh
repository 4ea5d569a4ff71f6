#!/usr/bin/env bash
# Installs the Debian packages that building and testing the engine needs.
# As root it installs whatever is missing (after one apt-get update); as any
# other user it prints the command that would do it and fails if anything is
# missing.
set -euo pipefail

packages=(
    cmake
    ninja-build
    g++
    clang
    libclang-rt-14-dev
    pkg-config
    ccache
    python3
    lua5.4
    libicu-dev
    libpcre2-dev
    zlib1g-dev
    libpng-dev
    libgif-dev
    libjpeg62-turbo-dev
    netpbm
    libffi-dev
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    libssl-dev
    openssl
    binutils
    libcairo2-dev
    libpixman-1-dev
    libfontconfig-dev
    libfreetype-dev
    libharfbuzz-dev
    libpango1.0-dev
    fonts-dejavu-core
    poppler-utils
    # the system printer's queues, and the private print server its tests start
    libcups2-dev
    cups-daemon
    cups-client
    liblcms2-dev
    libgstreamer1.0-dev
    libgstreamer-plugins-base1.0-dev
    gstreamer1.0-plugins-base
    gstreamer1.0-plugins-good
    gstreamer1.0-tools
    # read the RTF and HTML the engine writes, in the text tests and the RTF
    # benchmark
    unrtf
    pandoc
    duktape-dev
    # the web-browser kit's stand-in: web views in offscreen windows
    libwebkit2gtk-4.1-dev
    libxcb1-dev
    libxcb-shape0-dev
    libxcb-shm0-dev
    libxcb-xkb-dev
    libxkbcommon-dev
    libxkbcommon-x11-dev
    libx11-dev
    libxtst-dev
    libxext-dev
    xvfb
    xauth
    # the other programs of the clipboard tests on a display
    xclip
    xsel
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: every package is installed"
    exit 0
fi

command="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    # shellcheck disable=SC2086
    $command
else
    echo "install-deps: missing packages: ${missing[*]}"
    echo "install-deps: run as root: apt-get update && $command"
    exit 1
fi
