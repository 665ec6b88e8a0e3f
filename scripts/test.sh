#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Tests that show windows get a private X server
# (Xvfb); tests that need audio start their own JACK dummy server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "$root/scripts/ctest-with-displays.sh" "$root/build"
