#!/usr/bin/env bash
# posts.sh: files posted in parts numbered only in their Subject, against the same articles
# with section headers. A mailbox of BENCH_MB MiB (default 512: 2,000 files of 8 parts, the
# articles shuffled) is decoded both ways, each in a fresh folder, BENCH_RUNS times in turn;
# every file is compared with its payload. Prints the median and range of each and of their
# ratio, and the peak RSS of each (the goal: posts within 1.2x of sections, memory flat).
set -euo pipefail
Root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
Out=$Root/bench/out/posts
Mib=${BENCH_MB:-512}
Runs=${BENCH_RUNS:-5}
Uuvorn=${BENCH_UUVORN:-$Root/build-bench/uuvorn}
if [[ ! -x $Uuvorn ]]; then
    cmake -S "$Root" -B "$Root/build-bench" -DCMAKE_BUILD_TYPE=Release -DUUVORN_TESTS=OFF >/dev/null
    cmake --build "$Root/build-bench" -j "$(nproc)" --target uuvorn >/dev/null
fi
mkdir -p "$Out"
if [[ ! -f $Out/posts-$Mib.done ]]; then
    python3 "$Root/bench/mkinputs.py" posts "$Out" "$Mib" 20240501
    touch "$Out/posts-$Mib.done"
fi
# One run of Input in a fresh folder: prints its seconds; checks every file on the last run.
run() {
    local input=$1 check=$2 dir=$Out/scratch start end
    rm -rf "$dir" && mkdir -p "$dir"
    start=$(date +%s.%N)
    (cd "$dir" && "$Uuvorn" -q "$input" >"$Out/console.txt")
    end=$(date +%s.%N)
    echo "$end - $start" | bc
    if [[ $check = 1 ]]; then
        local bad=0
        for f in "$Out"/posts-expect/*; do cmp -s "$f" "$dir/$(basename "$f")" || bad=$((bad + 1)); done
        if [[ $bad != 0 || -s $Out/console.txt ]]; then
            echo "posts.sh: $bad files wrong, console: $(head -3 "$Out/console.txt")" >&2
            exit 1
        fi
    fi
}
median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.3f (%.3f to %.3f)", m, a[1], a[NR]}'; }
rss() { local dir=$Out/scratch; rm -rf "$dir" && mkdir -p "$dir"; (cd "$dir" && /usr/bin/time -f %M "$Uuvorn" -q "$1" 2>&1 >/dev/null | tail -1); }
posts=() sections=() ratios=()
for ((i = 0; i < Runs; i++)); do
    last=$((i == Runs - 1 ? 1 : 0))
    p=$(run "$Out/posts.mbox" $last)
    s=$(run "$Out/posts-sections.mbox" $last)
    posts+=("$p") sections+=("$s") ratios+=("$(echo "$p / $s" | bc -l)")
done
echo "posts numbered in the Subject: $(printf '%s\n' "${posts[@]}" | median) s, peak RSS $(rss "$Out/posts.mbox") KiB"
echo "the same with section headers: $(printf '%s\n' "${sections[@]}" | median) s, peak RSS $(rss "$Out/posts-sections.mbox") KiB"
echo "ratio, posts / sections, in $Runs paired rounds: $(printf '%s\n' "${ratios[@]}" | median) (goal <= 1.20)"
