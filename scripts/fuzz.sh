#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-16 (AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# each for SECONDS (default 60) on a copy of its seed corpus in fuzz/corpus/<target>/. Findings go to
# build/fuzz/findings/<target>/; the script fails when any target found one.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
seconds=${1:-60}
shift || true

packages=(clang-16 libclang-rt-16-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "fuzz: needs ${missing[*]}; install them with apt-get" >&2
    exit 1
  fi
  echo "fuzz: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
bash scripts/setup.sh

build=build/fuzz
jobs=${ORVI_FUZZ_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DORVI_FUZZ=ON -DORVI_SANITIZE=ON -DORVI_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzzers -j "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

# The engine's and GLib's own allocations that live until exit are not ours to report.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
printf '%-22s %10s %10s %8s  %s\n' target runs exec/s corpus result
for target in "${targets[@]}"; do
  work=$(mktemp -d)
  findings="$build/findings/$target"
  mkdir -p "$findings"
  log="$build/findings/$target.log"
  status=0
  # A target that needs longer inputs (deep nesting) names its limit in fuzz/<target>.max_len.
  max_len=$(cat "fuzz/$target.max_len" 2>/dev/null || echo 4096)
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -max_len="$max_len" \
    -artifact_prefix="$findings/" "$work" "fuzz/corpus/$target" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  units=$(find "$work" -type f | wc -l)
  rm -rf "$work"
  result=clean
  if [ "$status" -ne 0 ]; then
    result="FOUND (see $log)"
    failed+=("$target")
  fi
  printf '%-22s %10s %10s %8s  %s\n' "$target" "${runs:-?}" "${rate:-?}" "$units" "$result"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]}" >&2
  for target in "${failed[@]}"; do
    grep -m1 -E 'ERROR:|property violated|runtime error|Assertion' "$build/findings/$target.log" >&2 || true
  done
  exit 1
fi
