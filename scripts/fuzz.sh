#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang into build-fuzz/ and runs
# each one for SECONDS, seeded with the game's own files. Fails on the first
# crash, sanitizer report, leak, out-of-memory or input that takes longer
# than the per-input timeout; the input that did it is kept in
# build-fuzz/artifacts/ and the run's output in build-fuzz/logs/.
#   scripts/fuzz.sh SECONDS [harness...]     (harness: track, sound_wav, ...)
# The corpus each run grows stays in build-fuzz/corpus/<harness>/, so later
# runs start where earlier ones stopped.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:?usage: scripts/fuzz.sh SECONDS [harness...]}"; shift
dir="$root/build-fuzz"
per_input_timeout=10     # seconds one input may take
max_seed_bytes=262144    # bigger game files are left out of the seeds: they slow every run

mkdir -p "$dir"
cmake -S "$root" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DRAVELIN_FUZZ=ON -DRAVELIN_TESTS=OFF -DRAVELIN_BENCH=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
      > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" --target fuzzers -j2

# Which of the game's files seed which harness.
seed_patterns() {
    case "$1" in
        track)         echo "*.track" ;;
        wpnlocation)   echo "*.wpnlocation" ;;
        chklocation)   echo "*.chklocation" ;;
        carproperties) echo "*.car" ;;
        sound_wav)     echo "*.wav" ;;
        sound_flac)    echo "*.flac" ;;
        dotscene)      echo "*.scene" ;;
        carloader)     echo "*.scene" ;;
        ogrecfg)       echo "Ogre.cfg *.cfg" ;;
        replay)        echo "*.replay" ;;
        settings)      echo "settings.json" ;;
        records)       echo "records.json" ;;
        circuit)       echo "*.circuit" ;;
        ghost)         echo "*.ghost" ;;
        *)             echo "" ;;
    esac
}

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
    for program in "$dir"/fuzz/fuzz_*; do
        [ -x "$program" ] && harnesses+=("$(basename "$program" | sed 's/^fuzz_//')")
    done
fi

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:suppressions=$root/tests/sanitizers/asan.supp"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/tests/sanitizers/ubsan.supp"
export ALSOFT_DRIVERS=null

mkdir -p "$dir/artifacts" "$dir/logs"
failed=()
for name in "${harnesses[@]}"; do
    corpus="$dir/corpus/$name"
    mkdir -p "$corpus"
    # Seeds: the game's own files and the small hand-made ones in fuzz/seeds/.
    for pattern in $(seed_patterns "$name"); do
        for place in "$root/data" "$root/media" "$root/build/game"; do
            [ -d "$place" ] || continue
            find "$place" -name "$pattern" -type f -size -"$max_seed_bytes"c \
                 -exec cp -n {} "$corpus"/ \; 2>/dev/null || true
        done
    done
    [ -d "$root/fuzz/seeds/$name" ] && cp -n "$root/fuzz/seeds/$name"/* "$corpus"/ 2>/dev/null || true

    log="$dir/logs/$name.log"
    set +e
    (cd "$dir" && "$dir/fuzz/fuzz_$name" "$corpus" -max_total_time="$seconds" \
        -timeout="$per_input_timeout" -rss_limit_mb=2048 -malloc_limit_mb=1024 \
        -artifact_prefix="$dir/artifacts/$name-" -print_final_stats=1) > "$log" 2>&1
    status=$?
    set -e
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    if [ $status -eq 0 ]; then
        echo "fuzz $name: ok, $runs inputs in ${seconds}s, corpus $(ls "$corpus" | wc -l)"
    else
        echo "fuzz $name: FAILED (exit $status), see $log"
        grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|.*Test unit written)' "$log" | head -5 || true
        failed+=("$name")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzzing found faults in: ${failed[*]}"
    exit 1
fi
