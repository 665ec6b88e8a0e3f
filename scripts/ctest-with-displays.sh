#!/usr/bin/env bash
# Runs ctest in the build folder given first (further arguments go to ctest) with a pool of X servers,
# one for each test that may run at once. ctest hands each unit test process one of them as a "display"
# resource, so that a process does not start (and stop) a server of its own, which costs more than most
# unit tests. Tests that start the program give it an X server of its own.
set -euo pipefail
build="$1"
shift
# Most tests spend their time waiting for the program, a server cycle or a message rather than computing:
# two at a time for each core keeps the cores busy.
jobs="$(( $(nproc) * 2 ))"

pool="$(mktemp -d)"
pids=()
stop_pool() {
    if [ ${#pids[@]} -gt 0 ]; then kill "${pids[@]}" 2>/dev/null || true; fi
    rm -rf "$pool"
}
trap stop_pool EXIT

# Each server writes its display number to the pipe once it accepts connections. It resets as each test
# process leaves, which puts the pointer a test moved back in the middle of the screen for the next one.
slots=()
for i in $(seq "$jobs"); do
    mkfifo "$pool/display-$i"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$pool/display-$i" >"$pool/xvfb-$i.log" 2>&1 &
    pids+=($!)
    read -r -t 30 number <"$pool/display-$i"
    slots+=("{\"id\": \"$number\", \"slots\": 1}")
done
(IFS=,; echo "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"display\": [${slots[*]}]}]}") >"$pool/resources.json"

cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --parallel "$jobs" --timeout 600 \
        --resource-spec-file "$pool/resources.json" "$@"
