#!/usr/bin/env bash
# compare.sh: uuvorn against the other UU decoders of Debian, and against the physical
# references (cp of the input, wc -l, coreutils "sum -r", the bare checksum chains, the bare
# making of files), on the same seeded inputs in one run.
#
# Inputs (made once under bench/out/ and reused while the settings stay the same), with the
# group that BENCH_ONLY names them by:
#   single    single-part LF and CR LF: one payload of BENCH_MB MiB
#   pipe      the single-part LF input through a pipe (cat FILE | uuvorn -) against the file
#   multi     multi-part: the same payload in 64 shuffled sections with checksum lines,
#             against sum -r on the joined file
#   many      10,000 single-part files of 1 to 20 KiB in one input, against filesfloor
#   mailbox   a mailbox of 2 x BENCH_MB MiB: mail headers, paragraphs, quotes, signatures and
#             all-caps lines, with a 1 MiB attachment now and then (a fifth of the bytes)
#   scale     16,384 and 65,535 one-line sections of one file, shuffled
#   big (BENCH_BIG=1)  2.5 GiB single-part, and the same in 4 shuffled sections
#   base64    the payload as one base64 attachment of a mailbox message, against coreutils
#             "base64 -d" on the bare base64 text
#   mixedmail a mailbox of 2 x BENCH_MB MiB of mixed mail: text messages (plain, quoted-
#             printable, multipart/alternative), base64 attachments (some in nested
#             multiparts), quoted-printable text attachments and UU posts, against wc -l
#   yenc      the payload as single-part yEnc, and in 40 shuffled parts, against cp (and
#             uudeview beside)
# Every input also has a row of the limit (bench/limit.c): the input read once in 1 MiB blocks
# and the decoded output's bytes written once to a new entry renamed onto the output, the least
# any streaming decoder can take; uuvorn and the limit are also timed in paired rounds.
#   xx        the payload xxencoded, against GNU uudecode on the single-part LF input
#   binhex    the payload as a BinHex 4.0 data fork (macutils' binhex), against GNU
#             uudecode on the single-part LF input
# Each program runs in a fresh scratch folder: one untimed run first (warms the page cache and
# measures the peak RSS with /usr/bin/time), then BENCH_RUNS timed runs (hyperfine when it is
# there, a timed loop otherwise); the output of the last run is compared byte for byte with
# the payload (for a reference that decodes, such as base64 -d, too). Times are the median of the runs, with their range; every ratio is one of two
# medians of this run. MB/s are 10^6 bytes of encoded input per second.
#
# Settings (environment):
#   BENCH_MB=256     payload size in MiB; smaller for a quick run
#   BENCH_RUNS=3     timed runs per program (2 for programs whose first run takes over 3 s)
#   BENCH_ONLY=      only these groups, comma-separated (e.g. mailbox,pipe); all by default
#   BENCH_QUICK=1    leave out the peers whose runs take seconds (uudeview, busybox, GNU
#                    uudecode per file): their goals read "not measured"
#   BENCH_PAIRS=0    leave out the paired rounds (uuvorn and a fast reference timed back to
#                    back, BENCH_RUNS rounds) that the goals against cp, wc -l, sum -r,
#                    filesfloor, the limit and the named file also show
#   BENCH_PROFILE=1  also profile uuvorn with perf: perf record -g on the mailbox, the
#                    multi-part, many-files and single-part inputs and on each input of the
#                    other encodings, and perf stat on the single-part inputs
#                    (bench/out/profile-*.txt)
#   BENCH_FILES=     files of the many-files input (default 10,000, scaled down with BENCH_MB)
#   BENCH_FULL=1     also measure the peak RSS on a 1 GiB single-part input
#   BENCH_BIG=1      also decode 2.5 GiB outputs once each (needs 15 GB free in bench/out)
#   BENCH_KEEP=1     keep the 2.5 GiB inputs for the next run (they are deleted otherwise)
#   BENCH_MICRO=1    also run the micro-benchmarks (bench/out/micro.txt)
#   BENCH_PUBLISH=1  copy the results to bench/results/ even for a payload under 256 MiB;
#                    BENCH_PUBLISH=0 never copies them
#   BENCH_BUILD=dir  the CMake build folder (default build-bench)
#   BENCH_JOBS=      parallel build jobs (default: all CPUs; the machine may be shared)
#   BENCH_UUVORN=    the uuvorn to measure, e.g. one built in another worktree (default: the
#                    one of BENCH_BUILD)
# Beside every uuvorn row is a uuvorn-plain row: the plain build (the same core with every
# shortcut off) on the same input in the same run, so the table shows what the shortcuts buy.
# It is the uuvorn-plain of BENCH_BUILD, or the one beside BENCH_UUVORN (no rows when none).
# Writes bench/out/results.md and bench/out/throughput.png; a run of every group with
# BENCH_MB >= 256 also copies both to bench/results/.
set -euo pipefail

Root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
Bench=$Root/bench
Out=$Bench/out
Build=${BENCH_BUILD:-$Root/build-bench}
# The rows run in scratch folders: a relative folder is taken from where the script started.
[[ $Build == /* ]] || Build=$PWD/$Build
Mib=${BENCH_MB:-256}
Runs=${BENCH_RUNS:-3}
Full=${BENCH_FULL:-0}
Big=${BENCH_BIG:-0}
Keep=${BENCH_KEEP:-0}
OnlyList=${BENCH_ONLY:-}
Quick=${BENCH_QUICK:-0}
Profile=${BENCH_PROFILE:-0}
MailboxMib=$(( 2 * Mib ))
# Other work on the machine slows every row: the load is shown beside the figures.
LoadStart=$(cut -d' ' -f1-3 /proc/loadavg)
ScaleCounts=(16384 65535)
Seed=20240501
Sections=64
YencParts=40
if [[ -n ${BENCH_FILES:-} ]]; then
    Files=$BENCH_FILES
elif (( Mib >= 256 )); then
    Files=10000
else
    Files=$(( 10000 * Mib / 256 ))
    (( Files < 64 )) && Files=64
fi

Say() { printf '%s\n' "$*" >&2; }
Die() { Say "compare.sh: $*"; exit 1; }

Groups=(single pipe multi many mailbox scale base64 mixedmail yenc xx binhex)
for Group in ${OnlyList//,/ }; do
    [[ " ${Groups[*]} " == *" $Group "* ]] || Die "BENCH_ONLY: no group $Group (groups: ${Groups[*]})"
done
# True when the group Name is to be run.
Only() { [[ -z $OnlyList || ",$OnlyList," == *",$1,"* ]]; }
# True when the peer rows that take seconds per run are to be run.
Slow() { [[ $Quick != 1 ]]; }

# ---- tools: install what is missing when root, otherwise say what to install
AptUpdated=0
Missing=()
# Install PACKAGE unless COMMAND exists; false when it is still missing.
Need() {
    local Command=$1 Package=$2
    command -v "$Command" >/dev/null 2>&1 && return 0
    if (( EUID == 0 )) && command -v apt-get >/dev/null 2>&1; then
        Say "installing $Package"
        if (( AptUpdated == 0 )); then
            DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null 2>&1 || true
            AptUpdated=1
        fi
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$Package" >/dev/null 2>&1 || true
    fi
    command -v "$Command" >/dev/null 2>&1 && return 0
    Missing+=("$Package")
    return 1
}

Need cmake cmake || Die "cmake is needed (apt-get install cmake)"
Need c++ g++ || Die "a C++ compiler is needed (apt-get install g++)"
Need python3 python3 || Die "python3 is needed to make the inputs (apt-get install python3)"
[[ -x /usr/bin/time ]] || Need /usr/bin/time time || Die "/usr/bin/time is needed (apt-get install time)"
HaveGnu=0; Need uudecode sharutils && HaveGnu=1
HaveBusybox=0; Need busybox busybox && HaveBusybox=1
HaveUudeview=0; Need uudeview uudeview && HaveUudeview=1
HaveHyperfine=0; Need hyperfine hyperfine && HaveHyperfine=1
HaveGnuplot=0; Need gnuplot gnuplot-nox && HaveGnuplot=1
HaveBinhex=0
if Only binhex; then Need binhex macutils && HaveBinhex=1; fi
if [[ ${BENCH_MICRO:-0} == 1 ]] && (( EUID == 0 )) && ! dpkg -s libbenchmark-dev >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libbenchmark-dev >/dev/null 2>&1 || true
fi
for Package in "${Missing[@]}"; do
    Say "missing: $Package (install it with: apt-get install $Package); its rows are skipped"
done

# ---- build
if [[ ! -f $Build/CMakeCache.txt ]]; then
    cmake -S "$Root" -B "$Build" -DCMAKE_BUILD_TYPE=Release -DUUVORN_BENCH=ON -DUUVORN_TESTS=OFF >/dev/null
fi
Targets=(uuvorn uuvorn-plain sumchains)
[[ ${BENCH_MICRO:-0} == 1 ]] && Targets+=(uuvorn_microbench)
cmake --build "$Build" -j "${BENCH_JOBS:-$(nproc)}" --target "${Targets[@]}" >/dev/null
Uuvorn=${BENCH_UUVORN:-$Build/uuvorn}
[[ -x $Uuvorn ]] || Die "no uuvorn at $Uuvorn"
UuvornPlain=$(dirname "$Uuvorn")/uuvorn-plain
[[ -x $UuvornPlain ]] || { Say "no uuvorn-plain beside $Uuvorn: no plain rows"; UuvornPlain=""; }
Sumchains=$Build/bench/sumchains
# The floor program is plain C with no part in the CMake project; built beside sumchains.
Floor=$Build/bench/filesfloor
if [[ ! -x $Floor || $Bench/filesfloor.c -nt $Floor ]]; then
    "${CC:-cc}" -O2 -Wall -Wextra -o "$Floor" "$Bench/filesfloor.c" || Die "filesfloor.c does not build"
fi
# The limit of a streaming decode (read the input once, write the output's bytes once), built
# the same way.
Limit=$Build/bench/limit
if [[ ! -x $Limit || $Bench/limit.c -nt $Limit ]]; then
    "${CC:-cc}" -O2 -Wall -Wextra -o "$Limit" "$Bench/limit.c" || Die "limit.c does not build"
fi

# ---- inputs
mkdir -p "$Out/inputs" "$Out/scratch" "$Out/logs"
In=$Out/inputs
# MakeInputs NAME ARGS...: runs mkinputs.py ARGS unless the stamp NAME says these inputs
# exist for these settings and this version of their files (raised whenever mkinputs.py
# changes what it writes).
InputsVersion=2
MakeInputs() {
    local Stamp=$In/$1.stamp Key="v$InputsVersion ${*:2}"
    shift
    [[ -f $Stamp && $(cat "$Stamp") == "$Key" ]] && return 0
    Say "making inputs: $1"
    rm -f "$Stamp"
    python3 "$Bench/mkinputs.py" "$@"
    printf '%s\n' "$Key" >"$Stamp"
}
# The inputs of the other encodings carry this payload; xx and binhex are set against GNU
# uudecode on its single-part LF encoding.
if Only single || Only pipe || Only multi || Only base64 || Only yenc || Only xx || Only binhex; then
    MakeInputs big single "$In" big "$Mib" "$Seed"
    # The C chain must agree with coreutils on the payload, or every section line is wrong.
    read -r ChainSum _ < <("$Sumchains" "$In/big.bin")
    read -r CoreSum _ < <(sum -r "$In/big.bin")
    (( 10#$ChainSum == 10#$CoreSum )) || Die "sumchains ($ChainSum) and coreutils sum -r ($CoreSum) disagree"
fi
Only multi && MakeInputs multi multi "$In" "$Mib" "$Seed" "$Sections" "$Sumchains"
Only many && MakeInputs many many "$In" "$Files" "$Seed"
Only mailbox && MakeInputs mailbox mailbox "$In" "$MailboxMib" "$Seed"
MakeInputs rss1m single "$In" rss1m 1 "$Seed" lf
Only scale && MakeInputs scale scale "$In" "$Seed" "$Sumchains" "${ScaleCounts[@]}"
Only base64 && MakeInputs base64 base64 "$In" "$Mib" "$Seed"
Only mixedmail && MakeInputs mixedmail mixedmail "$In" "$MailboxMib" "$Seed"
Only yenc && MakeInputs yenc yenc "$In" "$Mib" "$Seed" "$YencParts"
Only yenc && MakeInputs yenc1 yenc1 "$In" "$Mib" "$Seed"
Only xx && MakeInputs xx xx "$In" "$Mib" "$Seed"
Only binhex && (( HaveBinhex )) && MakeInputs binhex binhex "$In" "$Mib" "$Seed"
if [[ $Full == 1 ]]; then
    MakeInputs rss1g single "$In" rss1g 1024 "$Seed" lf
fi

# ---- running and checking
Results=$Out/results.tsv
: >"$Results"
Timer=$([[ $HaveHyperfine == 1 ]] && echo hyperfine || echo "bash loop")

# Seconds (median, least and most) of Count runs of Command in Scratch, each run in a fresh
# folder; the output of the last run stays there.
TimeRuns() {
    local Scratch=$1 Count=$2 Command=$3 Json=$Out/logs/last.json
    # sync: dirty pages of the run before must not be written back during this one.
    local Prepare="rm -rf $(printf %q "$Scratch") && mkdir -p $(printf %q "$Scratch") && sync"
    if [[ $HaveHyperfine == 1 ]]; then
        hyperfine --runs "$Count" --ignore-failure --style none --shell bash \
            --prepare "$Prepare" --export-json "$Json" \
            "cd $(printf %q "$Scratch") && $Command" >/dev/null 2>&1
        python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print(r["median"], r["min"], r["max"])' "$Json"
        return
    fi
    local Times=() Start End
    for (( Run = 0; Run < Count; ++Run )); do
        bash -c "$Prepare"
        Start=$(date +%s.%N)
        (cd "$Scratch" && bash -c "$Command" >/dev/null 2>&1) || true
        End=$(date +%s.%N)
        Times+=("$(echo "$End - $Start" | bc -l 2>/dev/null || python3 -c "print($End-$Start)")")
    done
    python3 -c 'import statistics,sys; t=[float(x) for x in sys.argv[1:]]; print(statistics.median(t), min(t), max(t))' "${Times[@]}"
}

# The verdict on the output left in Scratch: Check is "file EXPECTED" (one output, PAYLOAD.BIN),
# "named NAME EXPECTED" (one output, NAME), or "folder DIR" (every file of DIR, nothing
# else), or "none" for a reference.
Verdict() {
    local Scratch=$1 Check=$2
    case $Check in
        none) echo "n/a" ;;
        file\ *) Verdict "$Scratch" "named PAYLOAD.BIN ${Check#file }" ;;
        named\ *)
            local Name Expected
            read -r _ Name Expected <<<"$Check"
            if [[ ! -e $Scratch/$Name ]]; then echo "no (no output)"
            elif ! cmp -s "$Scratch/$Name" "$Expected"; then echo "no (differs)"
            elif [[ $(ls -A "$Scratch" | wc -l) != 1 ]]; then echo "yes, with stray files"
            else echo "yes"; fi ;;
        folder\ *)
            local Expect=${Check#folder } Report Wrong Stray Total
            Total=$(ls -A "$Expect" | wc -l)
            Report=$(diff -rq "$Expect" "$Scratch" 2>&1 || true)
            Wrong=$(grep -c -e ' differ$' -e "^Only in $Expect" <<<"$Report" || true)
            Stray=$(grep -c "^Only in $Scratch" <<<"$Report" || true)
            if (( Wrong == 0 && Stray == 0 )); then echo "yes"
            elif (( Wrong == 0 )); then echo "yes, with $Stray stray files"
            else echo "no ($(( Total - Wrong )) of $Total files right$( (( Stray )) && echo ", $Stray stray"))"; fi ;;
    esac
}

# One row: KIND LABEL INPUT CHECK COMMAND. COMMAND runs in the scratch folder.
declare -A CommandOf  # the command of each row, by "KIND|LABEL", for the paired rounds
Row() {
    local Kind=$1 Label=$2 Input=$3 Check=$4 Command=$5
    local Slug Scratch Log Rss Seconds Count Median Least Most Bytes Verdict
    Slug=$(tr -c 'A-Za-z0-9' '-' <<<"$Kind-$Label")
    Scratch=$Out/scratch/$Slug
    Log=$Out/logs/$Slug.log
    Bytes=$(stat -c %s "$Input")
    rm -rf "$Scratch" && mkdir -p "$Scratch"
    Say "  $Kind: $Label"
    (cd "$Scratch" && /usr/bin/time -f '%e %M' -o "$Log.time" bash -c "$Command" >"$Log" 2>&1) || true
    Seconds=$(tail -1 "$Log.time")
    Rss=${Seconds##* }
    Seconds=${Seconds%% *}
    Count=$Runs
    # Fewer runs for a slow peer; never for uuvorn or the references its goals are set against.
    if [[ $Label != *uuvorn* && $Check != none && $Label != filesfloor ]]; then
        awk -v S="$Seconds" 'BEGIN { exit !(S > 3) }' && (( Count > 2 )) && Count=2
    fi
    read -r Median Least Most < <(TimeRuns "$Scratch" "$Count" "$Command")
    Verdict=$(Verdict "$Scratch" "$Check")
    if [[ $Label == *uuvorn* ]] && grep -aq '^ \* ' "$Log"; then
        Verdict="$Verdict; error lines: $(grep -a '^ \* ' "$Log" | head -3 | tr '\n' ' ')"
    fi
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$Kind" "$Label" "$Bytes" "$Median" "$Least" "$Most" "$Rss" "$Count" "$Verdict" >>"$Results"
    CommandOf[$Kind|$Label]=$Command
    rm -rf "$Scratch"
}

Q() { printf %q "$1"; }
U=$(Q "$Uuvorn")
P=$([[ -n $UuvornPlain ]] && Q "$UuvornPlain")
# The uuvorn row of KIND and, under it, the uuvorn-plain row: KIND INPUT CHECK ARGUMENTS.
UuvornRows() {
    Row "$1" uuvorn "$2" "$3" "$U $4"
    [[ -n $P ]] && Row "$1" uuvorn-plain "$2" "$3" "$P $4"
    return 0
}
# The limit row of KIND: INPUT read once, BYTES (the size of the decoded output, or a file or
# folder whose size that is) written once, to PAYLOAD.BIN.
LimitRow() {
    local Bytes=$3
    if [[ -d $Bytes ]]; then Bytes=$(find "$Bytes" -type f -printf '%s\n' | awk '{ S += $1 } END { print S + 0 }')
    elif [[ -f $Bytes ]]; then Bytes=$(stat -c %s "$Bytes"); fi
    Row "$1" limit "$2" none "$(Q "$Limit") $(Q "$2") PAYLOAD.BIN $Bytes"
}
if Only single; then
    for Variant in lf crlf; do
        Kind=$([[ $Variant == lf ]] && echo "single-part LF" || echo "single-part CR LF")
        Input=$In/big-$Variant.uue
        I=$(Q "$Input")
        Check="file $In/big.bin"
        Say "$Kind ($(( $(stat -c %s "$Input") / 1000000 )) MB)"
        UuvornRows "$Kind" "$Input" "$Check" "$I"
        LimitRow "$Kind" "$Input" "$In/big.bin"
        (( HaveGnu )) && Row "$Kind" "GNU uudecode" "$Input" "$Check" "uudecode $I"
        (( HaveBusybox )) && Slow && Row "$Kind" "busybox uudecode" "$Input" "$Check" "busybox uudecode $I"
        (( HaveUudeview )) && Slow && Row "$Kind" uudeview "$Input" "$Check" "uudeview -i -o -q $I"
        Row "$Kind" "cp" "$Input" none "cp $I copy"
        Row "$Kind" "sum -r" "$Input" none "sum -r $I"
    done
fi

# ---- pipe: the same input from standard input, against the named file
PipeNote=""
# True when this uuvorn reads standard input from the name "-": its --help exits with 0 and
# a small encoding piped into "uuvorn -" comes out whole (an older build also exits with 0
# on --help, taking it for a file name it cannot find).
ReadsStandardInput() {
    local Scratch=$Out/scratch/probe
    "$Uuvorn" --help >/dev/null 2>&1 || { PipeNote="uuvorn --help exits with $?"; return 1; }
    rm -rf "$Scratch" && mkdir -p "$Scratch"
    python3 -c 'import binascii, sys; sys.stdout.buffer.write(b"begin 644 PROBE.BIN\n" + binascii.b2a_uu(b"probe of standard input", backtick=True) + b"`\nend\n")' \
        | (cd "$Scratch" && "$Uuvorn" - >/dev/null 2>&1) || true
    if [[ $(cat "$Scratch/PROBE.BIN" 2>/dev/null) != "probe of standard input" ]]; then
        PipeNote="uuvorn --help exits with 0, but \"uuvorn -\" made no PROBE.BIN from a pipe"
        rm -rf "$Scratch"
        return 1
    fi
    rm -rf "$Scratch"
}
if Only pipe; then
    Kind="pipe, single-part LF"
    Input=$In/big-lf.uue
    I=$(Q "$Input")
    Say "$Kind ($(( $(stat -c %s "$Input") / 1000000 )) MB)"
    if ReadsStandardInput; then
        UuvornRows "$Kind" "$Input" "file $In/big.bin" "$I"
        Row "$Kind" "cat | uuvorn -" "$Input" "file $In/big.bin" "cat $I | $U -"
        LimitRow "$Kind" "$Input" "$In/big.bin"
        Row "$Kind" "cat | cat" "$Input" none "cat $I | cat >/dev/null"
    else
        Say "  skipped: $PipeNote"
    fi
fi

if Only multi; then
    Kind="multi-part"
    Input=$In/multi.uue
    I=$(Q "$Input")
    Say "$Kind: $Sections sections, order $(head -c 40 "$In/multi.order")..."
    UuvornRows "$Kind" "$Input" "file $In/big.bin" "$I"
    LimitRow "$Kind" "$Input" "$In/big.bin"
    (( HaveGnu )) && Row "$Kind" "GNU uudecode" "$Input" "file $In/big.bin" "uudecode $I"
    (( HaveUudeview )) && Slow && Row "$Kind" uudeview "$Input" "file $In/big.bin" "uudeview -i -o -q $I"
    Row "$Kind" "cp" "$Input" none "cp $I copy"
    # The goal is against sum -r on the joined file alone: the 256 MiB a decoder must check,
    # not the encoded text, which is a third larger and would flatter the ratio.
    Row "$Kind" "sum -r" "$Input" none "sum -r $(Q "$In/big.bin")"
    Row "$Kind" "sumchains" "$Input" none "$(Q "$Sumchains") $I $(Q "$In/big.bin")"
fi

if Only many; then
    Kind="many files"
    Input=$In/many.uue
    I=$(Q "$Input")
    Expect="folder $In/many-expect"
    Say "$Kind: $Files files"
    UuvornRows "$Kind" "$Input" "$Expect" "$I"
    LimitRow "$Kind" "$Input" "$In/many-expect"
    Row "$Kind" filesfloor "$Input" "$Expect" "$(Q "$Floor") $(Q "$In/many.list") $(Q "$In/many-payload.bin")"
    (( HaveUudeview )) && Slow && Row "$Kind" uudeview "$Input" "$Expect" "uudeview -i -o -q $I"
    if (( HaveGnu )); then
        Slow && Row "$Kind" "GNU uudecode per file" "$Input" "$Expect" "for F in $(Q "$In/many-parts")/*.uue; do uudecode \"\$F\"; done"
        Row "$Kind" "GNU uudecode one run" "$Input" "$Expect" "uudecode $I"
    fi
    Row "$Kind" "cp" "$Input" none "cp $I copy"
    Row "$Kind" "sum -r" "$Input" none "sum -r $I"
fi

if Only mailbox; then
    Kind="mailbox"
    Input=$In/mailbox.mbox
    I=$(Q "$Input")
    Expect="folder $In/mailbox-expect"
    Say "$Kind ($(( $(stat -c %s "$Input") / 1000000 )) MB, $(wc -l <"$In/mailbox.list") attachments)"
    UuvornRows "$Kind" "$Input" "$Expect" "$I"
    LimitRow "$Kind" "$Input" "$In/mailbox-expect"
    (( HaveUudeview )) && Slow && Row "$Kind" uudeview "$Input" "$Expect" "uudeview -i -o -q $I"
    Row "$Kind" "wc -l" "$Input" none "wc -l $I"
fi

# ---- the other encodings
if Only base64; then
    Kind="base64 attachment"
    Input=$In/b64.mbox
    Say "$Kind ($(( $(stat -c %s "$Input") / 1000000 )) MB)"
    UuvornRows "$Kind" "$Input" "file $In/big.bin" "$(Q "$Input")"
    LimitRow "$Kind" "$Input" "$In/big.bin"
    Row "$Kind" "base64 -d" "$In/b64.txt" "file $In/big.bin" "base64 -d $(Q "$In/b64.txt") >PAYLOAD.BIN"
fi

if Only mixedmail; then
    Kind="mixed mail"
    Input=$In/mixed.mbox
    I=$(Q "$Input")
    Say "$Kind ($(( $(stat -c %s "$Input") / 1000000 )) MB, $(wc -l <"$In/mixed.list") files)"
    UuvornRows "$Kind" "$Input" "folder $In/mixed-expect" "$I"
    LimitRow "$Kind" "$Input" "$In/mixed-expect"
    Row "$Kind" "wc -l" "$Input" none "wc -l $I"
fi

if Only yenc; then
    Kind="yEnc single-part"
    Input=$In/yenc1.ync
    I=$(Q "$Input")
    Say "$Kind ($(( $(stat -c %s "$Input") / 1000000 )) MB)"
    UuvornRows "$Kind" "$Input" "file $In/big.bin" "$I"
    LimitRow "$Kind" "$Input" "$In/big.bin"
    (( HaveUudeview )) && Slow && Row "$Kind" uudeview "$Input" "file $In/big.bin" "uudeview -i -o -q $I"
    Row "$Kind" "cp" "$Input" none "cp $I copy"
    Kind="yEnc $YencParts parts"
    Input=$In/yenc.ync
    I=$(Q "$Input")
    Say "$Kind ($(( $(stat -c %s "$Input") / 1000000 )) MB), order $(head -c 40 "$In/yenc.order")..."
    UuvornRows "$Kind" "$Input" "file $In/big.bin" "$I"
    LimitRow "$Kind" "$Input" "$In/big.bin"
    (( HaveUudeview )) && Slow && Row "$Kind" uudeview "$Input" "file $In/big.bin" "uudeview -i -o -q $I"
    Row "$Kind" "cp" "$Input" none "cp $I copy"
fi

# The goal of these two is a throughput against GNU uudecode on the same payload UU-encoded.
if Only xx; then
    Kind="xxencode"
    Input=$In/xx.xxe
    Say "$Kind ($(( $(stat -c %s "$Input") / 1000000 )) MB)"
    UuvornRows "$Kind" "$Input" "file $In/big.bin" "$(Q "$Input")"
    LimitRow "$Kind" "$Input" "$In/big.bin"
    (( HaveGnu )) && Row "$Kind" "GNU uudecode, UU" "$In/big-lf.uue" "file $In/big.bin" "uudecode $(Q "$In/big-lf.uue")"
fi

if Only binhex; then
    Kind="BinHex 4.0"
    Input=$In/binhex.hqx
    if (( HaveBinhex )); then
        Say "$Kind ($(( $(stat -c %s "$Input") / 1000000 )) MB)"
        UuvornRows "$Kind" "$Input" "file $In/big.bin" "$(Q "$Input")"
        LimitRow "$Kind" "$Input" "$In/big.bin"
        (( HaveGnu )) && Row "$Kind" "GNU uudecode, UU" "$In/big-lf.uue" "file $In/big.bin" "uudecode $(Q "$In/big-lf.uue")"
    else
        Say "$Kind: skipped, no binhex (apt-get install macutils) to make the input"
    fi
fi

# ---- paired rounds: the goals against a fast reference, timed back to back
# The rows of a kind run minutes apart, and other work on the machine can change in between;
# so each such goal is also measured in rounds that time uuvorn and its reference one right
# after the other, in alternating order, and the ratio of each round is kept.
Pairs=$Out/pairs.tsv
: >"$Pairs"
# PairRounds KIND SLOW FAST: BENCH_RUNS rounds of the rows SLOW and FAST of KIND; one line of
# pairs.tsv: KIND SLOW FAST and the median, least and most of the ratios SLOW time / FAST time.
PairRounds() {
    local Kind=$1 Slow=$2 Fast=$3 Round First Second Ratios=() Times
    [[ -n ${CommandOf[$Kind|$Slow]:-} && -n ${CommandOf[$Kind|$Fast]:-} ]] || return 0
    local Scratch=$Out/scratch/pair
    local Prepare="rm -rf $(printf %q "$Scratch") && mkdir -p $(printf %q "$Scratch") && sync"
    Say "  $Kind: $Slow against $Fast"
    for (( Round = 1; Round <= Runs; ++Round )); do
        First=$Slow Second=$Fast
        (( Round % 2 == 0 )) && First=$Fast Second=$Slow
        Times=()
        for Label in "$First" "$Second"; do
            Times+=("$(TimeRuns "$Scratch" 1 "${CommandOf[$Kind|$Label]}" | cut -d' ' -f1)")
        done
        (( Round % 2 == 0 )) && Times=("${Times[1]}" "${Times[0]}")
        Ratios+=("${Times[0]}/${Times[1]}")
    done
    rm -rf "$Scratch"
    python3 -c 'import statistics, sys
r = [float(a) / float(b) for a, b in (x.split("/") for x in sys.argv[1:])]
print(statistics.median(r), min(r), max(r), len(r))' "${Ratios[@]}" \
        | awk -v K="$Kind" -v S="$Slow" -v F="$Fast" '{ printf "%s\t%s\t%s\t%s\t%s\t%s\t%s\n", K, S, F, $1, $2, $3, $4 }' >>"$Pairs"
}
if [[ ${BENCH_PAIRS:-1} == 1 ]]; then
    Say "paired rounds"
    PairRounds mailbox uuvorn "wc -l"
    PairRounds "single-part LF" cp uuvorn
    PairRounds "single-part CR LF" cp uuvorn
    PairRounds "pipe, single-part LF" "cat | uuvorn -" uuvorn
    PairRounds multi-part "sum -r" uuvorn
    PairRounds "many files" uuvorn filesfloor
    PairRounds "base64 attachment" "base64 -d" uuvorn
    PairRounds "mixed mail" uuvorn "wc -l"
    PairRounds "yEnc $YencParts parts" uuvorn cp
    PairRounds xxencode "GNU uudecode, UU" uuvorn
    PairRounds "BinHex 4.0" "GNU uudecode, UU" uuvorn
    # Every kind against the limit, the plain build beside.
    for Kind in "single-part LF" "single-part CR LF" "pipe, single-part LF" multi-part "many files" mailbox \
                "base64 attachment" "mixed mail" "yEnc single-part" "yEnc $YencParts parts" xxencode "BinHex 4.0"; do
        PairRounds "$Kind" uuvorn limit
    done
fi

# ---- scale: the time per section must not grow with their number
if Only scale; then
    for Count in "${ScaleCounts[@]}"; do
        Kind="scale $(sed -E ':a; s/([0-9])([0-9]{3})($|,)/\1,\2\3/; ta' <<<"$Count") sections"
        Input=$In/scale-$Count.uue
        Say "$Kind"
        UuvornRows "$Kind" "$Input" "named SCALE.BIN $In/scale-$Count.bin" "$(Q "$Input")"
    done
fi

# ---- big: 2.5 GiB outputs, past every 32-bit size, decoded once each
BigRows=$Out/big.tsv
: >"$BigRows"
BigNote=""
# One decoding of Input by uuvorn in a fresh folder, checked against the payload, with a
# success line ending in Suffix and no error line; one row of big.tsv: KIND BYTES SECONDS RSS
# VERDICT.
BigRow() {
    local Kind=$1 Input=$2 Expected=$3 Suffix=$4 Scratch=$Out/scratch/big Log=$Out/logs/big.log
    local Bytes Seconds Rss Verdict
    Bytes=$(stat -c %s "$Input")
    rm -rf "$Scratch" && mkdir -p "$Scratch"
    sync
    Say "  $Kind ($(( Bytes / 1000000 )) MB)"
    (cd "$Scratch" && /usr/bin/time -f '%e %M' -o "$Log.time" "$Uuvorn" "$Input" >"$Log" 2>&1) || true
    read -r Seconds Rss < <(tail -1 "$Log.time")
    cp "$Log" "$Out/logs/big-${Kind%% *}.log"
    if [[ ! -e $Scratch/PAYLOAD.BIN ]]; then Verdict="no (no output)"
    elif ! cmp -s "$Scratch/PAYLOAD.BIN" "$Expected"; then Verdict="no (differs)"
    elif [[ $(ls -A "$Scratch" | wc -l) != 1 ]]; then Verdict="yes, with stray files"
    else Verdict="yes"; fi
    if grep -aq '^ \* ' "$Log"; then
        Verdict="$Verdict; error lines: $(grep -a '^ \* ' "$Log" | head -3 | tr '\n' ' ')"
    elif ! grep -aqE "^ [^ *].*$Suffix\$" "$Log"; then
        Verdict="$Verdict; no success line"
    fi
    printf '%s\t%s\t%s\t%s\t%s\n' "$Kind" "$Bytes" "$Seconds" "$Rss" "$Verdict" >>"$BigRows"
    rm -rf "$Scratch"
}
if [[ $Big == 1 ]]; then
    BigIn=$Out/big
    mkdir -p "$BigIn"
    BigStamp=$BigIn/big.stamp
    Held=0
    if [[ -f $BigStamp && $(cat "$BigStamp") == "$Seed" ]]; then
        Held=$(du -sb "$BigIn" | cut -f1)
    else
        rm -rf "${BigIn:?}"/*  # the rest of a run that stopped half-way
    fi
    # Even when this script stops half-way, 12 GB of inputs must not stay behind.
    [[ $Keep == 1 ]] || trap 'rm -rf "$BigIn" "$Out/scratch/big"' EXIT
    Free=$(( $(df -B1 --output=avail "$Out" | tail -1) + Held ))
    if (( Free < 15000000000 )); then
        BigNote="The 2.5 GiB check was skipped: $(( Free / 1000000000 )) GB free in bench/out, 15 GB needed."
        Say "big: skipped, only $(( Free / 1000000000 )) GB free in $Out (15 GB needed)"
    else
        if (( Held == 0 )); then
            Say "making inputs: big (2.5 GiB)"
            python3 "$Bench/mkinputs.py" big "$BigIn" "$Seed" "$Sumchains"
            printf '%s\n' "$Seed" >"$BigStamp"
        fi
        Say "big: 2.5 GiB outputs"
        BigRow "single file, 2.5 GiB" "$BigIn/big-single.uue" "$BigIn/big.bin" ""
        # The single-part input is not needed any more: the join needs the room.
        [[ $Keep == 1 ]] || rm -f "$BigIn/big-single.uue" "$BigStamp"
        BigRow "joined file, 2.5 GiB, 4 sections (order $(cat "$BigIn/big-multi.order"))" "$BigIn/big-multi.uue" "$BigIn/big.bin" " \\(4\\)"
        if [[ $Keep == 1 ]]; then
            Say "big: inputs kept in $BigIn (BENCH_KEEP=1)"
        else
            rm -rf "$BigIn"
        fi
    fi
fi

# ---- memory: peak RSS against the input's size
# Peak RSS in KiB of uuvorn on Input, checked against Expected.
PeakRss() {
    local Input=$1 Expected=$2 Scratch=$Out/scratch/rss
    rm -rf "$Scratch" && mkdir -p "$Scratch"
    (cd "$Scratch" && /usr/bin/time -f %M -o "$Out/logs/rss.time" "$Uuvorn" "$Input" >/dev/null 2>&1)
    cmp -s "$Scratch/PAYLOAD.BIN" "$Expected" || Die "uuvorn's output of $Input differs from its payload"
    rm -rf "$Scratch"
    tail -1 "$Out/logs/rss.time"
}
Say "peak RSS"
Rss1m=$(PeakRss "$In/rss1m-lf.uue" "$In/rss1m.bin")
Rss1g=""
[[ $Full == 1 ]] && Rss1g=$(PeakRss "$In/rss1g-lf.uue" "$In/rss1g.bin")

# ---- memory and disk of open sets: 100,000 files of two sections, section 1 of each alone, so
# every set stays open to the end of the run (each then fails with its missing section).
# OpenSets prints "PEAK_KIB DISK_KIB": peak RSS of uuvorn and what its folder holds at the end.
OpenSets() {
    local Input=$In/opensets.uue Scratch=$Out/scratch/opensets
    [[ -s $Input ]] || python3 -c 'import binascii, sys
with open(sys.argv[1], "wb") as Out:
    for I in range(100000):
        Name = b"f%06d.bin" % I
        Out.write(b"section 1 of 2 of file %s\nbegin 644 %s\n%s`\n" % (Name, Name, binascii.b2a_uu(bytes([I % 256]) * 45)))' "$Input"
    rm -rf "$Scratch" && mkdir -p "$Scratch"
    (cd "$Scratch" && /usr/bin/time -f %M -o "$Out/logs/opensets.time" "$Uuvorn" "$Input" >/dev/null 2>&1) || true
    # Each set ends as a partial file of its one section, what its temporary file held.
    local Files
    Files=$(find "$Scratch" -type f -name 'F*.BIN' -size 45c | wc -l)
    [[ $Files == 100000 ]] || Die "uuvorn left $Files partial files of 45 bytes for 100,000 open sets"
    echo "$(tail -1 "$Out/logs/opensets.time") $(du -sk "$Scratch" | cut -f1)"
    rm -rf "$Scratch"
}
Say "open sets"
OpenSetsRow=$(OpenSets)

# ---- profiles (BENCH_PROFILE=1): where uuvorn's time goes, for choosing what to speed up
# ProfileRecord NAME INPUT: perf record -g of one run of uuvorn on INPUT in a fresh folder;
# writes profile-NAME.txt (self time per function, kernel included, from perf report
# --no-children) and profile-NAME-callers.txt (the call chains that lead to each, from a
# second run recorded with DWARF call graphs, since the release build keeps no frame pointers).
ProfileRecord() {
    local Name=$1 Input=$2 Scratch=$Out/scratch/profile Data=$Out/logs/$1.perf.data
    rm -rf "$Scratch" && mkdir -p "$Scratch" && sync
    (cd "$Scratch" && perf record -q -g -F 10000 -o "$Data" -- "$Uuvorn" "$Input" >/dev/null 2>&1) \
        || { Say "  perf record failed on $Input"; return 0; }
    perf report -i "$Data" --no-children --stdio -g none --percent-limit 0.3 \
        --sort symbol,dso 2>/dev/null | grep -v -e '^$' -e '^# *$' -e 'Tip:' >"$Out/profile-$Name.txt" || true
    rm -rf "$Scratch" && mkdir -p "$Scratch" && sync
    (cd "$Scratch" && perf record -q --call-graph dwarf -F 5000 -o "$Data" -- "$Uuvorn" "$Input" >/dev/null 2>&1) \
        || { Say "  perf record --call-graph dwarf failed on $Input"; return 0; }
    perf report -i "$Data" --no-children --stdio -g caller,0.5,callee --percent-limit 2 \
        --sort symbol 2>/dev/null | grep -v -e '^$' -e '^# *$' -e 'Tip:' >"$Out/profile-$Name-callers.txt" || true
    rm -rf "$Scratch" "$Data"
}
# ProfileStat NAME INPUT: perf stat of BENCH_RUNS runs of uuvorn on INPUT, each in a fresh
# folder; profile-NAME-stat.txt lists elapsed, user and system seconds of each run and their
# medians, then the full perf stat of the last run.
ProfileStat() {
    local Name=$1 Input=$2 Scratch=$Out/scratch/profile Log=$Out/logs/$1.stat Report=$Out/profile-$1-stat.txt
    local Run
    : >"$Log.all"
    for (( Run = 1; Run <= Runs; ++Run )); do
        rm -rf "$Scratch" && mkdir -p "$Scratch" && sync
        (cd "$Scratch" && perf stat -o "$Log" -- "$Uuvorn" "$Input" >/dev/null 2>&1) || true
        awk '/seconds time elapsed/ { E = $1 } /seconds user/ { U = $1 } /seconds sys/ { S = $1 }
             END { print E, U, S }' "$Log" >>"$Log.all"
    done
    rm -rf "$Scratch"
    {
        echo "perf stat of uuvorn $(basename "$Input"), $Runs runs, each in a fresh folder"
        echo
        awk '{ printf "run %d: elapsed %.3f s, user %.3f s, sys %.3f s\n", NR, $1, $2, $3 }' "$Log.all"
        python3 -c 'import statistics, sys
rows = [list(map(float, line.split())) for line in open(sys.argv[1])]
e, u, s = (statistics.median(c) for c in zip(*rows))
print(f"median: elapsed {e:.3f} s, user {u:.3f} s ({100 * u / (u + s):.0f} % of CPU), sys {s:.3f} s ({100 * s / (u + s):.0f} % of CPU)")' "$Log.all"
        echo
        echo "last run:"
        cat "$Log"
    } >"$Report"
}
if [[ $Profile == 1 ]]; then
    if Need perf linux-perf; then
        Say "profiles"
        if Only mailbox; then
            ProfileRecord mailbox "$In/mailbox.mbox"
            ProfileStat mailbox "$In/mailbox.mbox"
        fi
        if Only single; then
            ProfileRecord single-lf "$In/big-lf.uue"
            ProfileStat single-lf "$In/big-lf.uue"
            ProfileStat single-crlf "$In/big-crlf.uue"
        fi
        Only multi && ProfileRecord multi "$In/multi.uue"
        Only many && ProfileRecord many "$In/many.uue"
        Only base64 && ProfileRecord base64 "$In/b64.mbox"
        Only mixedmail && ProfileRecord mixedmail "$In/mixed.mbox"
        Only yenc && ProfileRecord yenc "$In/yenc.ync"
        Only xx && ProfileRecord xx "$In/xx.xxe"
        Only binhex && (( HaveBinhex )) && ProfileRecord binhex "$In/binhex.hqx"
        Say "profiles in $Out/profile-*.txt"
    else
        Say "perf is missing (apt-get install linux-perf): no profiles"
    fi
fi

if [[ ${BENCH_MICRO:-0} == 1 && -x $Build/bench/uuvorn_microbench ]]; then
    Say "micro-benchmarks"
    "$Build/bench/uuvorn_microbench" >"$Out/micro.txt" 2>&1 || Say "micro-benchmarks failed: see $Out/micro.txt"
fi

# ---- report
Cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
Memory=$(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
Commit=$(git -C "$Root" rev-parse --short HEAD 2>/dev/null || echo unknown)
[[ -n $(git -C "$Root" status --porcelain -- src 2>/dev/null) ]] && Commit="$Commit with uncommitted changes in src/"
[[ -n ${BENCH_UUVORN:-} ]] && Commit="$Uuvorn (BENCH_UUVORN)"
Report=$Out/results.md
Partial=""
[[ -n $OnlyList ]] && Partial="Only the groups $OnlyList (BENCH_ONLY). "
[[ $Quick == 1 ]] && Partial="${Partial}Without the peers whose runs take seconds (BENCH_QUICK=1). "
{
    echo "# uuvorn benchmark"
    echo
    echo "Machine: $(nproc) CPUs, $Cpu, $Memory RAM, Linux $(uname -r)."
    echo "Date: $(date -u '+%Y-%m-%d %H:%M UTC'). uuvorn at $Commit."
    echo "Payload: $Mib MiB (seed $Seed); many files: $Files files of 1 to 20 KiB; mailbox and mixed mail: $MailboxMib MiB; yEnc: $YencParts parts. Timing: $Timer, median of the runs with their range, page cache warm."
    echo "Load average (1, 5, 15 minutes) at the start: $LoadStart; at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
    [[ -n $Partial ]] && echo "$Partial"
    echo
    echo "MB/s are 10^6 bytes of encoded input per second. \"uuvorn ×\" is this program's time"
    echo "divided by uuvorn's on the same input: above 1, uuvorn is faster."
    echo
    awk -F'\t' '
        BEGIN {
            print "| Input | Program | Time (s) | MB/s | uuvorn × | × limit | Peak RSS | Output identical |"
            print "|---|---|---:|---:|---:|---:|---:|---|"
        }
        $2 == "uuvorn" { Base[$1] = $4 }
        $2 == "limit" { Floor[$1] = $4 }
        { Row[NR] = $0 }
        END {
            for (N = 1; N <= NR; ++N) {
                split(Row[N], F, "\t")
                Ratio = (F[1] in Base && Base[F[1]] > 0) ? sprintf("%.2f", F[4] / Base[F[1]]) : "-"
                AtLimit = (F[1] in Floor && Floor[F[1]] > 0) ? sprintf("%.2f", F[4] / Floor[F[1]]) : "-"
                gsub(/\|/, "\\|", F[2])  # a pipe in a cell would end it
                printf "| %s | %s | %.3f (%.3f to %.3f, %d runs) | %.0f | %s | %s | %.1f MiB | %s |\n", \
                    F[1], F[2], F[4], F[5], F[6], F[8], F[3] / F[4] / 1e6, Ratio, AtLimit, F[7] / 1024, F[9]
            }
        }' "$Results"
    echo
    echo "Peak RSS of uuvorn on a single-part input: 1 MiB payload $(awk -v K="$Rss1m" 'BEGIN { printf "%.1f MiB", K / 1024 }')$(
        [[ -n $Rss1g ]] && awk -v A="$Rss1m" -v B="$Rss1g" 'BEGIN { printf ", 1 GiB payload %.1f MiB (difference %.2f MiB)", B / 1024, (B - A) / 1024 }'
        [[ -z $Rss1g ]] && echo ' (the 1 GiB payload is measured with BENCH_FULL=1)')."
    echo
    awk -v Row="$OpenSetsRow" 'BEGIN {
        split(Row, F, " ")
        printf "- memory, 100,000 open sets (section 1 of 2 of each file): peak RSS %.1f MiB (goal < 16 MiB): %s; disk %.0f MiB (%.1f KiB a set: one temporary file each, the partial file at the end)\n", \
            F[1] / 1024, (F[1] / 1024 < 16) ? "met" : "NOT met", F[2] / 1024, F[2] / 100000 }'
    if [[ -s $BigRows ]]; then
        echo "2.5 GiB outputs (2,684,354,560 bytes), each decoded once by uuvorn; MB/s of encoded input:"
        echo
        awk -F'\t' '
            BEGIN {
                print "| Input | Time (s) | MB/s | Peak RSS | Output identical |"
                print "|---|---:|---:|---:|---|"
            }
            { printf "| %s | %.2f | %.0f | %.1f MiB | %s |\n", $1, $3, ($3 > 0) ? $2 / $3 / 1e6 : 0, $4 / 1024, $5 }' "$BigRows"
        echo
    elif [[ -n $BigNote ]]; then
        echo "$BigNote"
        echo
    fi
    echo "## Goals"
    echo
    echo "Each a ratio of two medians of this run. Against a fast reference, also the median and range"
    echo "of the ratios of $Runs paired rounds, each timing both programs back to back (in turn first),"
    echo "so that a change in the machine's load between two rows does not move the ratio."
    echo
    awk -F'\t' -v Rss1m="$Rss1m" -v Rss1g="$Rss1g" -v PipeNote="$PipeNote" -v Results="$Results" -v YencParts="$YencParts" '
        FILENAME != Results { Pair[$1 "|" $2 "|" $3] = sprintf("; in %d paired rounds %.2f (%.2f to %.2f)", $7, $4, $5, $6)
                              PairMedian[$1 "|" $2 "|" $3] = $4; PairLeast[$1 "|" $2 "|" $3] = $5
                              PairMost[$1 "|" $2 "|" $3] = $6; PairCount[$1 "|" $2 "|" $3] = $7; next }
        { T[$1 "|" $2] = $4; Rss[$1 "|" $2] = $7; Size[$1 "|" $2] = $3
          # The fast build only: the plain one is there to compare with, not to ship.
          if ($2 ~ /uuvorn/ && $2 != "uuvorn-plain") { ++Rows; if ($7 > Top) { Top = $7; TopRow = $1 ": " $2 } } }
        # The goal "the time of Slow / the time of Fast" at least Factor (Most 0) or at most
        # Factor (Most 1), on the input Kind.
        # Where uuvorn is one side, the same ratio with uuvorn-plain in its place follows, so the
        # line shows what the shortcuts buy.
        function Goal(Text, Kind, Slow, Fast, Factor, Most,    A, B, Met, PA, PB, Plain) {
            A = T[Kind "|" Slow]; B = T[Kind "|" Fast]
            if (A == "" || B == "" || B <= 0) { printf "- %s: not measured\n", Text; return }
            Met = Most ? A / B <= Factor : A / B >= Factor
            Plain = ""
            if ((Slow == "uuvorn" || Fast == "uuvorn") && (Kind "|uuvorn-plain") in T) {
                PA = Slow == "uuvorn" ? T[Kind "|uuvorn-plain"] : A
                PB = Fast == "uuvorn" ? T[Kind "|uuvorn-plain"] : B
                if (PB > 0) Plain = sprintf("; uuvorn-plain in its place %.2f", PA / PB)
            }
            printf "- %s: %.2f (goal %s %.2f): %s%s%s\n", Text, A / B, Most ? "<=" : ">=", Factor, Met ? "met" : "NOT met", \
                Pair[Kind "|" Slow "|" Fast], Plain
        }
        # The goal "MB/s of Mine / MB/s of Theirs" at least Factor on the kind Kind, where the
        # two rows read inputs of different sizes; the paired rounds (Theirs time / Mine time)
        # are scaled by the same ratio of sizes.
        function RateGoal(Text, Kind, Mine, Theirs, Factor,    A, B, R, Scale, K, Paired, Plain) {
            A = T[Kind "|" Mine]; B = T[Kind "|" Theirs]
            if (A == "" || B == "" || A <= 0 || B <= 0) { printf "- %s: not measured\n", Text; return }
            Scale = Size[Kind "|" Mine] / Size[Kind "|" Theirs]
            R = B / A * Scale
            Paired = ""; K = Kind "|" Theirs "|" Mine
            if (K in PairMedian)
                Paired = sprintf("; in %d paired rounds %.2f (%.2f to %.2f)", PairCount[K], PairMedian[K] * Scale, \
                    PairLeast[K] * Scale, PairMost[K] * Scale)
            Plain = ""
            if (Mine == "uuvorn" && T[Kind "|uuvorn-plain"] > 0)
                Plain = sprintf("; uuvorn-plain in its place %.2f", B / T[Kind "|uuvorn-plain"] * Scale)
            printf "- %s: %.0f / %.0f MB/s = %.2f (goal >= %.2f): %s%s%s\n", Text, Size[Kind "|" Mine] / A / 1e6, \
                Size[Kind "|" Theirs] / B / 1e6, R, Factor, (R >= Factor) ? "met" : "NOT met", Paired, Plain
        }
        END {
            Goal("mailbox, at most 2x the time of wc -l: uuvorn time / wc -l time", "mailbox", "uuvorn", "wc -l", 2, 1)
            Goal("mailbox, 20x uudeview: its time / uuvorn time", "mailbox", "uudeview", "uuvorn", 20, 0)
            Goal("single-part LF, 6x GNU uudecode: its time / uuvorn time", "single-part LF", "GNU uudecode", "uuvorn", 6, 0)
            Goal("single-part CR LF, 6x GNU uudecode: its time / uuvorn time", "single-part CR LF", "GNU uudecode", "uuvorn", 6, 0)
            Goal("single-part LF, no slower than cp: cp time / uuvorn time", "single-part LF", "cp", "uuvorn", 1, 0)
            Goal("single-part CR LF, no slower than cp: cp time / uuvorn time", "single-part CR LF", "cp", "uuvorn", 1, 0)
            if (PipeNote != "") printf "- pipe, at most 1.25x the named file: not measured (%s)\n", PipeNote
            else Goal("pipe, at most 1.25x the named file: cat | uuvorn - time / uuvorn FILE time", "pipe, single-part LF", "cat | uuvorn -", "uuvorn", 1.25, 1)
            Goal("multi-part, 2x sum -r on the joined file: its time / uuvorn time", "multi-part", "sum -r", "uuvorn", 2, 0)
            Goal("multi-part, within 2x of sumchains: its time / uuvorn time", "multi-part", "sumchains", "uuvorn", 0.5, 0)
            Goal("many files, at most 1.10x the floor: uuvorn time / filesfloor time", "many files", "uuvorn", "filesfloor", 1.1, 1)
            Goal("many files, 10x uudeview: its time / uuvorn time", "many files", "uudeview", "uuvorn", 10, 0)
            Goal("many files, 3x GNU uudecode per file: its time / uuvorn time", "many files", "GNU uudecode per file", "uuvorn", 3, 0)
            Goal("base64 attachment, 3x base64 -d on the bare text: its time / uuvorn time", "base64 attachment", "base64 -d", "uuvorn", 3, 0)
            Goal("mixed mail, at most 2.5x the time of wc -l: uuvorn time / wc -l time", "mixed mail", "uuvorn", "wc -l", 2.5, 1)
            Goal("yEnc " YencParts " parts, at most 1.5x the time of cp: uuvorn time / cp time", "yEnc " YencParts " parts", "uuvorn", "cp", 1.5, 1)
            Goal("yEnc single-part, at most 1.3x the limit: uuvorn time / limit time", "yEnc single-part", "uuvorn", "limit", 1.3, 1)
            Goal("yEnc " YencParts " parts, at most 1.3x the limit: uuvorn time / limit time", "yEnc " YencParts " parts", "uuvorn", "limit", 1.3, 1)
            Goal("base64 attachment, at most 1.5x the limit: uuvorn time / limit time", "base64 attachment", "uuvorn", "limit", 1.5, 1)
            Goal("multi-part, at most 1.6x the limit: uuvorn time / limit time", "multi-part", "uuvorn", "limit", 1.6, 1)
            RateGoal("xxencode, the MB/s of GNU uudecode on UU: uuvorn MB/s / its MB/s", "xxencode", "uuvorn", "GNU uudecode, UU", 1)
            RateGoal("BinHex 4.0, the MB/s of GNU uudecode on UU: uuvorn MB/s / its MB/s", "BinHex 4.0", "uuvorn", "GNU uudecode, UU", 1)
            # Flat: the peak on the large inputs is that on 1 MiB, give or take a megabyte.
            Flat = ""; Good = 1
            Count = split("single-part LF|mailbox|base64 attachment|mixed mail|yEnc single-part|yEnc " YencParts " parts|xxencode|BinHex 4.0", Large, "|")
            for (N = 1; N <= Count; ++N) {
                if (!((Large[N] "|uuvorn") in Rss)) continue
                D = (Rss[Large[N] "|uuvorn"] - Rss1m) / 1024
                Flat = Flat sprintf("%s%s %.2f MiB", Flat == "" ? "" : ", ", Large[N], D)
                if (D > 1 || D < -1) Good = 0
            }
            if (Rss1g != "") {
                D = (Rss1g - Rss1m) / 1024
                Flat = Flat sprintf("%s1 GiB single-part %.2f MiB", Flat == "" ? "" : ", ", D)
                if (D > 1 || D < -1) Good = 0
            }
            if (Flat == "") print "- memory, flat: not measured"
            else printf "- memory, flat: peak RSS minus that on a 1 MiB input: %s (goal within 1 MiB): %s\n", Flat, Good ? "met" : "NOT met"
            if (Rows == 0) print "- memory, under 8 MiB: not measured"
            else printf "- memory, under 8 MiB on every row: highest peak RSS of uuvorn over its %d rows: %.1f MiB (%s) (goal < 8 MiB): %s\n", \
                Rows, Top / 1024, TopRow, (Top / 1024 < 8) ? "met" : "NOT met"
            A = T["scale 16,384 sections|uuvorn"]; B = T["scale 65,535 sections|uuvorn"]
            if (A == "" || B == "" || A <= 0) print "- scale, 65,535 sections: not measured"
            else printf "- scale, 65,535 sections of one file: its time / that of 16,384 sections: %.2f (goal <= 4.5): %s\n", \
                B / A, (B / A <= 4.5) ? "met" : "NOT met"
            # Every kind against the limit: the ratio of medians, the paired rounds, and the plain
            # build in uuvorn'"'"'s place.
            print ""
            print "Every input against the limit (read the input once in 1 MiB blocks, write the decoded bytes once):"
            print ""
            print "| Input | uuvorn / limit | paired rounds: median (range) | uuvorn-plain / limit |"
            print "|---|---:|---|---:|"
            Count = split("single-part LF|single-part CR LF|pipe, single-part LF|multi-part|many files|mailbox|base64 attachment|mixed mail|yEnc single-part|yEnc " YencParts " parts|xxencode|BinHex 4.0", Kinds, "|")
            for (N = 1; N <= Count; ++N) {
                K = Kinds[N]; L = T[K "|limit"]
                if (L == "" || L <= 0 || T[K "|uuvorn"] == "") continue
                P = (K "|uuvorn|limit") in PairMedian ? sprintf("%.2f (%.2f to %.2f, %d rounds)", PairMedian[K "|uuvorn|limit"], \
                    PairLeast[K "|uuvorn|limit"], PairMost[K "|uuvorn|limit"], PairCount[K "|uuvorn|limit"]) : "-"
                Plain = (T[K "|uuvorn-plain"] > 0) ? sprintf("%.2f", T[K "|uuvorn-plain"] / L) : "-"
                printf "| %s | %.2f | %s | %s |\n", K, T[K "|uuvorn"] / L, P, Plain
            }
        }' "$Pairs" "$Results"
    if [[ -s $BigRows ]]; then
        awk -F'\t' '
            { ++N; if ($5 == "yes") ++Good }
            END { printf "- scale, 2.5 GiB single-part and joined outputs whole and identical: %d of %d: %s\n", \
                Good, N, (N == 2 && Good == 2) ? "met" : "NOT met" }' "$BigRows"
    else
        echo "- scale, 2.5 GiB outputs: not measured (BENCH_BIG=1 measures them)"
    fi
    echo
    echo "![throughput per input kind](throughput.png)"
} >"$Report"

# ---- plot: MB/s per input kind, one bar per program
if (( HaveGnuplot )); then
    Data=$Out/throughput.dat
    awk -F'\t' '
        BEGIN {
            # Peers of a kind side by side, the references last.
            NP = split("uuvorn;uuvorn-plain;limit;cat | uuvorn -;GNU uudecode;GNU uudecode per file;GNU uudecode one run;busybox uudecode;uudeview;cp;cat | cat;wc -l;sum -r;sumchains;filesfloor", Order, ";")
            for (P = 1; P <= NP; ++P) Known[Order[P]] = 1
        }
        $9 ~ /^no/ { next }  # a wrong output is no throughput
        $1 ~ /^scale/ { next }  # a test of growth, not of throughput
        { if (!($1 in KindSeen)) { KindSeen[$1] = 1; Kinds[++NK] = $1 }
          if (!($2 in Known)) { Known[$2] = 1; Order[++NP] = $2 }
          Seen[$2] = 1
          V[$1 "|" $2] = $3 / $4 / 1e6 }
        END {
            N = 0
            for (P = 1; P <= NP; ++P) if (Order[P] in Seen) Progs[++N] = Order[P]
            NP = N
            printf "\"Input\""; for (P = 1; P <= NP; ++P) printf "\t\"%s\"", Progs[P]; print ""
            for (K = 1; K <= NK; ++K) {
                printf "\"%s\"", Kinds[K]
                for (P = 1; P <= NP; ++P) printf "\t%s", ((Kinds[K] "|" Progs[P]) in V) ? sprintf("%.1f", V[Kinds[K] "|" Progs[P]]) : "?"
                print ""
            }
        }' "$Results" >"$Data"
    Columns=$(head -1 "$Data" | awk -F'\t' '{ print NF }')
    gnuplot <<EOF || Say "gnuplot failed: no plot"
set terminal png size 1100,600 font ",10"
set output "$Out/throughput.png"
set title "Throughput per input kind ($Mib MiB payload; $(nproc) x $Cpu; programs with wrong output left out)"
set ylabel "MB/s of encoded input (log scale)"
set datafile separator "\t"
set datafile missing "?"
set style data histograms
set style histogram clustered gap 1
set style fill solid 0.85 border -1
set boxwidth 0.9
set logscale y
set yrange [1:*]
set linetype 1 lc rgb "#d62728"
set linetype 2 lc rgb "#1f77b4"
set linetype 3 lc rgb "#6baed6"
set linetype 4 lc rgb "#c6dbef"
set linetype 5 lc rgb "#2ca02c"
set linetype 6 lc rgb "#ff7f0e"
set linetype 7 lc rgb "#7f7f7f"
set linetype 8 lc rgb "#bcbd22"
set linetype 9 lc rgb "#17becf"
set grid ytics
set key outside right top
plot for [C=2:$Columns] "$Data" using C:xtic(1) title columnheader(C)
EOF
fi

cat "$Report"
Publish=${BENCH_PUBLISH:-}
if [[ -z $Publish ]]; then
    # Only a whole run at full size stands for the build.
    Publish=0
    (( Mib >= 256 )) && [[ -z $OnlyList && $Quick != 1 ]] && Publish=1
fi
if [[ $Publish == 1 ]]; then
    mkdir -p "$Bench/results"
    cp "$Report" "$Bench/results/results.md"
    [[ -f $Out/throughput.png ]] && cp "$Out/throughput.png" "$Bench/results/throughput.png"
    Say "copied to bench/results/"
else
    Say "not copied to bench/results/ (a whole run with BENCH_MB >= 256 is; BENCH_PUBLISH=1 copies any run)"
fi
