#!/bin/sh
# The whole run of `harkwell-cli guess-bar`, process start and loading the
# tune included: three bars of plucked notes at 70 bpm (the longest bar the
# guess is asked about) made with sox, the middle bar guessed RUNS times.
#
#   bench/guess-bar-cli.sh [BUILD_DIR] [RUNS]
set -eu
build=${1:-build}
runs=${2:-20}
cli="$build/tools/cli/harkwell-cli"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# 48 sixteenths of 60/70/4 s each, a walk through C major.
sixteenth=$(awk 'BEGIN { printf "%.6f", 60 / 70 / 4 }')
i=0
for note in C4 D4 E4 F4 G4 A4 G4 F4 E4 D4 C4 E4 G4 C5 G4 E4; do
    for bar in 0 1 2; do
        sox -n -r 44100 -b 16 -c 1 "$dir/$bar-$(printf %02d $i).wav" synth "$sixteenth" pluck "$note" vol 0.5
    done
    i=$((i + 1))
done
sox $(ls "$dir"/*.wav | sort -t/ -k2) "$dir/bars.wav"
frames=$(awk -v s="$sixteenth" 'BEGIN { printf "%d", s * 44100 * 16 }')
first=$frames
last=$((2 * frames - 1))

"$cli" guess-bar "$dir/bars.wav" "$first" "$last" > "$dir/draft.txt"
start=$(date +%s%N)
n=0
while [ "$n" -lt "$runs" ]; do
    "$cli" guess-bar "$dir/bars.wav" "$first" "$last" > /dev/null
    n=$((n + 1))
done
end=$(date +%s%N)
echo "notes guessed: $(wc -l < "$dir/draft.txt")"
# What the dynamic loader loads before main, without starting the program.
echo "shared libraries loaded at the start: $(LD_TRACE_LOADED_OBJECTS=1 "$cli" | wc -l)"
awk -v ns=$((end - start)) -v runs="$runs" 'BEGIN { printf "harkwell-cli guess-bar, whole run: %.1f ms a bar (mean of %d)\n", ns / runs / 1e6, runs }'
