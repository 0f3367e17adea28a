#!/usr/bin/env bash
# Builds the ThreadSanitizer configuration and runs the tests of our own threads under it: foundation,
# script host, runtime host and launcher. A report that tests/tsan.supp does not suppress fails its test.
#   scripts/check-threads.sh            every test of those programs
#   scripts/check-threads.sh REGEX      only the tests whose names match (ctest -R)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
jobs=${JOBS:-$(nproc)}
programs='^(foundation_dispatch_tests|foundation_net_tests|foundation_storage_tests|script_tests|brovak_tests|launcher_widgets_tests|qrview_tests|sampleapps_tests)$'

# JavaScriptCore is not built with the sanitizer. Its collector stops the other threads that use the
# engine with a signal and waits for them, and under the sanitizer a signal reaches a thread only at its
# next intercepted call, so the wait can last for ever. With the JIT, the concurrent collector and the
# signal-based traps off, and one marking thread, the engine runs everything on the thread that calls it.
export JSC_useJIT=false
export JSC_useConcurrentJIT=false
export JSC_useConcurrentGC=false
export JSC_usePollingTraps=true
export JSC_numberOfGCMarkers=1
export JSC_useParallelMarkingConstraintSolver=false
export JSC_useWasm=false
export JSC_useWasmFaultSignalHandler=false

cmake --preset tsan >/dev/null
targets=$(sed -e 's/^\^(//' -e 's/)\$$//' -e 's/|/ /g' <<<"$programs")
# shellcheck disable=SC2086
cmake --build --preset tsan -j "$jobs" --target $targets
start=$(date +%s)
ctest --preset tsan -j "$jobs" -L "$programs" ${1:+-R "$1"}
echo "== thread check: $(($(date +%s) - start)) s"
