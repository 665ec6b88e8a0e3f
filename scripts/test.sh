#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Tests that show windows get a private X server
# (Xvfb); tests that need audio start their own JACK dummy server.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$root/build"

jobs="$(nproc)"

# A pool of X servers, one for each test that may run at once. ctest hands each test process one of
# them as a "display" resource, so that a process does not start (and stop) a server of its own, which
# costs more than most unit tests. Each server reports its display number once it accepts connections.
pool="$(mktemp -d)"
pids=()
stop_pool() {
    if [ ${#pids[@]} -gt 0 ]; then kill "${pids[@]}" 2>/dev/null || true; fi
    rm -rf "$pool"
}
trap stop_pool EXIT

slots=()
for i in $(seq "$jobs"); do
    mkfifo "$pool/display-$i"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$pool/display-$i" >"$pool/xvfb-$i.log" 2>&1 &
    pids+=($!)
    read -r -t 30 number <"$pool/display-$i"
    slots+=("{\"id\": \"$number\", \"slots\": 1}")
done
(IFS=,; echo "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"display\": [${slots[*]}]}]}") >"$pool/resources.json"

xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --parallel "$jobs" --timeout 600 --resource-spec-file "$pool/resources.json"
