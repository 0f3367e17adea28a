#!/usr/bin/env bash
# Installs what is missing, builds the program and starts the simulated device with its console.
# Arguments go to the program: [--home DIR] [--package DIR] [--commands FILE] [ADDRESS]
# The build's progress and errors go to standard error, so that standard output is the console's.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup.sh
if [ ! -f build/default/build.ninja ] && [ ! -f build/default/Makefile ]; then
    echo "run.sh: configuring the first build (this takes a few minutes the first time)" >&2
fi
if ! cmake --preset default 1>&2; then
    echo "run.sh: configuring failed (see the messages above)" >&2
    exit 1
fi
echo "run.sh: building the program" >&2
if ! cmake --build --preset default --target orvitane 1>&2; then
    echo "run.sh: the build failed (see the errors above)" >&2
    exit 1
fi
exec build/default/device/orvitane "$@"
