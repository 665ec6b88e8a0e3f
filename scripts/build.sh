#!/usr/bin/env bash
# Configures and builds into build/ at the repository's root. Extra arguments go to the configure step;
# VELMORA_BUILD_JOBS sets how many compile at once (default: one for each core).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# A fresh clone elsewhere on the same machine (as CI makes) still hits the compiler cache.
export CCACHE_BASEDIR="$(dirname "$root")"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=time_macros
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

cmake -S "$root" -B "$root/build" -G Ninja "$@"
# The LV2 bundles' descriptions are written by a helper that loads each test plug-in, and the framework
# connects to an X server as it loads (":0" when DISPLAY is unset). One that goes away meanwhile (another
# checkout's test servers come and go there) ends the helper and the build: the build is given none.
DISPLAY=:no-display-for-the-build cmake --build "$root/build" --parallel "${VELMORA_BUILD_JOBS:-$(nproc)}"
