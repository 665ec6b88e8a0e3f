#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test, skipping what is there.
set -euo pipefail

packages=(
    # build
    g++ cmake ninja-build pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev
    juce-modules-source fst-dev libjack-jackd2-dev ladspa-sdk libltc-dev libx11-dev libxtst-dev libxcb1-dev
    libcurl4-gnutls-dev
    # run time and tests
    xvfb xauth jackd2 libasound2-plugins liblo-tools fonts-liberation2 fonts-dejavu-core
    dragonfly-reverb-lv2 dragonfly-reverb-vst dpf-plugins-lv2 dpf-plugins-vst lsp-plugins-lv2
    imagemagick x11-utils procps libxtst6 openbox
    # the stacks of a test process that crashes
    gdb
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
