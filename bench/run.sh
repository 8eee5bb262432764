#!/usr/bin/env bash
# Every benchmark with a floor, on one core and on all cores, one after the
# other, so that the figures compare side by side. Each figure is printed
# with its floor (measured in the same run, pinned to the same cores) and
# the ratio.
#
#   bench/run.sh [BUILD_DIR]          (default: build/)
#   CORE=5 bench/run.sh               the one core to use (default: 0)
#   ONLY="book list start keys"       a subset
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
only=${ONLY:-book list start keys}
one=${CORE:-0}
all="0-$(($(nproc) - 1))"

run_set() {
    local cores=$1 label=$2
    echo "=== $label (taskset -c $cores) ==="
    if [[ $only == *book* ]]; then
        echo "--- books: load, save, memory"
        taskset -c "$cores" "$build/bench/bench_dialer_book" \
            --benchmark_filter='BM_LoadBook|BM_SaveBook|BM_ResidentMemory|BM_MillionLoadAndSave' 2>/dev/null |
            sed -n '/^Books, medians/,$p'
    fi
    if [[ $only == *list* ]]; then
        echo "--- 1,000,000-entry book: start to list filled and painted (goal <= 250 ms on all cores)"
        taskset -c "$cores" "$build/bench/bench_dialer_list" --benchmark_filter='OpenAndList/1000000' \
            --benchmark_format=console 2>/dev/null | grep -E '^OpenAndList'
    fi
    if [[ $only == *start* ]]; then
        echo "--- start-up to the first window"
        taskset -c "$cores" "$here/startup/startup.sh" "$build" "${ROUNDS:-12}"
    fi
    if [[ $only == *keys* ]]; then
        echo "--- hotkeys: press to command started, beside sxhkd (goal ratio <= 0.5)"
        taskset -c "$cores" "$here/menu/press_to_run.sh" "$build/bin" "${PRESSES:-40}" 2>&1 | tail -6
    fi
}

run_set "$one" "one core"
run_set "$all" "all cores"
