#!/usr/bin/env bash
# The model does not include the user interface: names every file of the model folders that includes a
# header of src/ui, with the lines, and fails if there is one. Only the program's start-up and its window
# (the application class, the application window, the about box and main) may.
set -euo pipefail
src="$1"
cd "$src"

allowed='^app/(VelmoraApplication|ApplicationWindow|AboutBox|Main)\.(h|cpp)$'

status=0
while IFS= read -r file; do
    if [[ "$file" =~ $allowed ]]; then
        continue
    fi

    echo "$file includes the user interface:"
    grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]ui/' "$file"
    status=1
done < <(grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]ui/' engine processors cues controllers redundancy app | sort)

exit $status
