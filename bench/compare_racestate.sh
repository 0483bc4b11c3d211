#!/usr/bin/env bash
# Compares the race frame of two builds in one sitting: runs bench_racestate
# of build A and of build B in turns (A B A B ...), so that whatever else the
# machine does falls on both alike, and prints each run's figures and then
# the median of the runs side by side with B's gain over A.
#
#   bench/compare_racestate.sh BUILD_A BUILD_B [runs per build, default 4] [seconds per run, default 20]
#
# BUILD_A and BUILD_B are build directories holding bench/bench_racestate,
# e.g. a worktree of an older commit (git worktree add ../base <commit>; build
# it with scripts/build.sh) and this one:
#   bench/compare_racestate.sh ../base/build build
set -euo pipefail
a="${1:?build directory A}"; b="${2:?build directory B}"
runs="${3:-4}"; seconds="${4:-20}"
for dir in "$a" "$b"; do
  [ -x "$dir/bench/bench_racestate" ] || { echo "no $dir/bench/bench_racestate" >&2; exit 1; }
done

# One run of one build: "frame-median frame-p99 processor-median".
one() {
  local out
  out="$("$1/bench/bench_racestate" 2 "$seconds" 2>/dev/null)" || { echo "bench_racestate of $1 failed" >&2; return 1; }
  local frame processor
  frame="$(sed -n 's/^frame time over .*: median \([0-9.]*\) ms, p99 \([0-9.]*\) ms$/\1 \2/p' <<<"$out")"
  processor="$(sed -n 's/^processor time per frame (all threads): median \([0-9.]*\) ms.*/\1/p' <<<"$out")"
  echo "$frame $processor"
}

declare -a am ap aq bm bp bq
for ((i = 1; i <= runs; i++)); do
  read -r m p q < <(one "$a"); am+=("$m"); ap+=("$p"); aq+=("$q")
  echo "run $i A: frame median $m ms, p99 $p ms, processor $q ms"
  read -r m p q < <(one "$b"); bm+=("$m"); bp+=("$p"); bq+=("$q")
  echo "run $i B: frame median $m ms, p99 $p ms, processor $q ms"
done

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }
row() {
  local name="$1" x="$2" y="$3"
  awk -v n="$name" -v x="$x" -v y="$y" 'BEGIN { printf "%-34s %9.2f %9.2f %8.0f%%\n", n, x, y, (x > 0 ? 100 * (x - y) / x : 0) }'
}
echo
echo "median of $runs runs of $seconds s each (A = $a, B = $b)"
printf '%-34s %9s %9s %9s\n' "" "A (ms)" "B (ms)" "B saves"
row "frame time, median" "$(median "${am[@]}")" "$(median "${bm[@]}")"
row "frame time, 99th percentile" "$(median "${ap[@]}")" "$(median "${bp[@]}")"
row "processor time per frame, median" "$(median "${aq[@]}")" "$(median "${bq[@]}")"
