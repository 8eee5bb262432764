#!/usr/bin/env bash
# scripts/fuzz.sh [seconds] [target ...]: build the fuzz targets (clang,
# build-fuzz/) and run each for `seconds` (default 300), a few at a time.
# What they learn stays in build-fuzz/corpus/<target>/ for the next run;
# a crash or a broken property lands in build-fuzz/crashes/ and fails the run.
#   FUZZ_JOBS  targets run at once (default: half the cores, at least 1)
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-300}
shift || true
jobs=${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}

cmake --preset fuzz -S "$top" >/dev/null
cmake --build --preset fuzz   # Ninja: every core, or CMAKE_BUILD_PARALLEL_LEVEL
tree=$top/build-fuzz
targets=("$@")
[ ${#targets[@]} -gt 0 ] || mapfile -t targets < <(ls "$tree/fuzzers")

# The seed folder of each target, as tests/fuzz/CMakeLists.txt names it.
seeds() {
  sed -n "s/.*NAME $1 .*CORPUS \${seeds}\/\([a-z0-9_-]*\).*/\1/p" "$top/tests/fuzz/CMakeLists.txt"
}

mkdir -p "$tree/crashes" "$tree/logs"
run_one() {
  local name=$1 seed
  seed=$(seeds "$name")
  mkdir -p "$tree/corpus/$name"
  if "$tree/fuzzers/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$tree/crashes/$name-" "$tree/corpus/$name" "$top/tests/fuzz/corpus/$seed" \
       >"$tree/logs/$name.log" 2>&1; then
    echo "$name: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$tree/logs/$name.log"), nothing found"
  else
    echo "$name: FOUND A FAULT, see $tree/logs/$name.log and $tree/crashes/"
    return 1
  fi
}

status=0
running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
