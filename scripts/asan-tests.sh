#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer into build-asan/ and runs them (arguments go to ctest, for
# example -R Suite). By hand: a second full build does not fit in the test command's time budget.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

export CCACHE_BASEDIR="$(dirname "$root")"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=time_macros
flags="-fsanitize=address -fno-omit-frame-pointer"
cmake -S "$root" -B "$root/build-asan" -G Ninja \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address"
cmake --build "$root/build-asan" --parallel "$(nproc)" --target velmora_unit_tests

# Leaks are not checked: the framework keeps singletons until exit.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
exec "$root/scripts/ctest-with-displays.sh" "$root/build-asan" -L unit "$@"
