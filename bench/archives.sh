#!/usr/bin/env bash
# archives.sh: compressed inputs and archives, read by uuvorn in one pass, against the same data
# decompressed by its own tool into a pipe to uuvorn:
#   zst   the mailbox of compare.sh (BENCH_MB MiB, default 1024) as .mbox.zst (zstd -3):
#         uuvorn box.mbox.zst  against  zstd -dc box.mbox.zst | uuvorn
#   zip   10,000 single-part files of 1 to 20 KiB, one zip entry each (zip -6):
#         uuvorn many.zip  against  unzip -p many.zip | uuvorn
#   bomb  an article, 10 GiB of zeros (160 gzip members of 64 MiB: 10 MB on disk) and an
#         article with a file: uuvorn bomb.gz alone (time and memory)
# Each pair runs BENCH_RUNS times in turn (paired rounds), each run in a fresh folder; the last
# run's files are compared with the payloads. Prints the median and range of each time and of
# the ratio, and the peak RSS of each (the goals: within 1.2x of the pipe, under 16 MiB).
# BENCH_ONLY=zst,zip,bomb picks groups.
set -euo pipefail
Root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
Out=$Root/bench/out/archives
Mib=${BENCH_MB:-1024}
Runs=${BENCH_RUNS:-5}
Only=${BENCH_ONLY:-zst,zip,bomb}
Uuvorn=${BENCH_UUVORN:-$Root/build-bench/uuvorn}
if [[ ! -x $Uuvorn ]]; then
    cmake -S "$Root" -B "$Root/build-bench" -DCMAKE_BUILD_TYPE=Release -DUUVORN_TESTS=OFF >/dev/null
    cmake --build "$Root/build-bench" -j "$(nproc)" --target uuvorn >/dev/null
fi
mkdir -p "$Out"
Seed=20240501

# One timed run of a shell command in a fresh folder: prints its seconds; on the last run checks
# every expected file and that the console says nothing but what it must.
run() {
    local command=$1 expect=$2 check=$3 dir=$Out/scratch start end
    rm -rf "$dir" && mkdir -p "$dir"
    start=$(date +%s.%N)
    (cd "$dir" && bash -c "$command" >"$Out/console.txt" 2>&1) || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc
    if [[ $check = 1 ]]; then
        local bad=0
        for f in "$expect"/*; do cmp -s "$f" "$dir/$(basename "$f")" || bad=$((bad + 1)); done
        if [[ $bad != 0 || -s $Out/console.txt ]]; then
            echo "archives.sh: $bad files wrong for: $command; console: $(head -3 "$Out/console.txt")" >&2
            exit 1
        fi
    fi
}
median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.3f (%.3f to %.3f)", m, a[1], a[NR]}'; }
# Peak RSS in KiB of uuvorn alone (the last command of a pipe, under /usr/bin/time).
rss() {
    local dir=$Out/scratch
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && bash -c "$1" 2>&1 >/dev/null | tail -1)
}
pair() {
    local name=$1 ours=$2 theirs=$3 expect=$4 a=() b=() r=() i ta tb
    for ((i = 1; i <= Runs; i++)); do
        ta=$(run "$ours" "$expect" $((i == Runs)))
        tb=$(run "$theirs" "$expect" $((i == Runs)))
        a+=("$ta") b+=("$tb") r+=("$(echo "$ta / $tb" | bc -l)")
    done
    echo "$name: uuvorn $(printf '%s\n' "${a[@]}" | median) s; pipe $(printf '%s\n' "${b[@]}" | median) s;" \
         "ratio $(printf '%s\n' "${r[@]}" | median)"
    echo "$name: peak RSS uuvorn $(rss "/usr/bin/time -f %M $ours") KiB"
}

if [[ $Only == *zst* ]]; then
    if [[ ! -f $Out/zst-$Mib.done ]]; then
        python3 "$Root/bench/mkinputs.py" mailbox "$Out" "$Mib" $Seed
        zstd -q -f -3 -o "$Out/box.mbox.zst" "$Out/mailbox.mbox"
        rm -f "$Out/mailbox.mbox"
        touch "$Out/zst-$Mib.done"
    fi
    echo "zst: $(stat -c %s "$Out/box.mbox.zst") bytes packed, $Mib MiB of mailbox"
    pair zst "$Uuvorn -q $Out/box.mbox.zst" "zstd -dc $Out/box.mbox.zst | $Uuvorn -q" "$Out/mailbox-expect"
fi
if [[ $Only == *zip* ]]; then
    if [[ ! -f $Out/zip.done ]]; then
        python3 "$Root/bench/mkinputs.py" many "$Out" 10000 $Seed
        rm -f "$Out/many.zip"
        (cd "$Out/many-parts" && zip -q -r ../many.zip .)
        rm -rf "$Out/many-parts" "$Out/many.uue" "$Out/many-payload.bin"
        touch "$Out/zip.done"
    fi
    echo "zip: $(stat -c %s "$Out/many.zip") bytes, 10000 entries"
    pair zip "$Uuvorn -q $Out/many.zip" "unzip -p $Out/many.zip | $Uuvorn -q" "$Out/many-expect"
fi
if [[ $Only == *bomb* ]]; then
    if [[ ! -f $Out/bomb.done ]]; then
        mkdir -p "$Out/bomb-expect"
        python3 - "$Out" <<'PY'
import binascii, os, sys, zlib
out = sys.argv[1]
def member(data):
    z = zlib.compressobj(9, zlib.DEFLATED, 31)
    return z.compress(data) + z.flush()
data = bytes((i * 7 + 3) % 256 for i in range(100000))
uu = b"begin 644 after.bin\n" + b"".join(binascii.b2a_uu(data[i:i + 45]) for i in range(0, len(data), 45)) + b"`\nend\n"
with open(os.path.join(out, "bomb.gz"), "wb") as f:
    f.write(member(b"From a@example.org Sat Jan  2 10:00:00 2027\nSubject: zeros\n\nZeros follow.\n"))
    zeros = member(bytes(64 << 20))
    for _ in range(160):
        f.write(zeros)
    f.write(member(b"\nFrom a@example.org Sat Jan  2 10:00:00 2027\nSubject: after\n\n" + uu))
with open(os.path.join(out, "bomb-expect", "AFTER.BIN"), "wb") as f:
    f.write(data)
PY
        touch "$Out/bomb.done"
    fi
    echo "bomb: $(stat -c %s "$Out/bomb.gz") bytes, 10 GiB of zeros"
    echo "bomb: uuvorn $(run "$Uuvorn -q $Out/bomb.gz" "$Out/bomb-expect" 1) s;" \
         "pipe $(run "gzip -dc $Out/bomb.gz | $Uuvorn -q" "$Out/bomb-expect" 1) s;" \
         "peak RSS $(rss "/usr/bin/time -f %M $Uuvorn -q $Out/bomb.gz") KiB"
fi
