#!/usr/bin/env bash
# Installs what is missing, builds the program and starts the simulated device with its console.
# Arguments go to the program: [--home DIR] [--package DIR] [--commands FILE] [ADDRESS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target orvitane >/dev/null
exec build/default/device/orvitane "$@"
