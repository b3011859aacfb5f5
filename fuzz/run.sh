#!/usr/bin/env bash
# fuzz/run.sh [SECONDS]: builds the fuzz targets and runs each for SECONDS seconds (default 60),
# with the keyword dictionary, starting from the committed seeds and regression inputs. New
# inputs go to a working corpus in build-fuzz/corpus/<Target>, so the committed corpus stays as
# it is. Exits non-zero when any target finds a fault (crash, sanitizer report, failed
# invariant, timeout, leak); the inputs are saved in build-fuzz/artifacts/<Target>/.
#
# Environment:
#   FUZZ_TARGETS   targets to run (default: all of them)
#   FUZZ_PARALLEL  1 runs the targets at the same time instead of one after the other
#   FUZZ_FORKS     N > 0 runs each target in libFuzzer's fork mode with N workers, going on
#                  after a fault so that one campaign collects them all
#   FUZZ_OUT       build folder (default build-fuzz)
#   FUZZ_SEED      a fixed random seed (for reproducible smoke runs)
#   FUZZ_FRESH     1 starts from an empty working corpus
#   FUZZ_SUPPRESS_KNOWN  1 looks past the faults listed in fuzz/known-faults.supp (campaigns)
set -uo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-60}
TARGETS=(${FUZZ_TARGETS:-FuzzRun FuzzRunFaults FuzzPlainFast FuzzSubject FuzzHeaders FuzzChecksumLine FuzzDataLine FuzzCommandLine FuzzFold FuzzYenc FuzzBinHex FuzzBase64 FuzzMimeHeader FuzzXx})
OUT=${FUZZ_OUT:-build-fuzz}

fuzz/build.sh || exit 1
if [ "${FUZZ_SUPPRESS_KNOWN:-0}" = 1 ]; then
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/fuzz/known-faults.supp"
fi

declare -A MAX_LEN=([FuzzRun]=16384 [FuzzRunFaults]=16384 [FuzzPlainFast]=16384 [FuzzSubject]=1024 [FuzzHeaders]=512 [FuzzChecksumLine]=512 [FuzzDataLine]=300 [FuzzCommandLine]=256 [FuzzFold]=4096 [FuzzYenc]=4096 [FuzzBinHex]=8192 [FuzzBase64]=4096 [FuzzMimeHeader]=1024 [FuzzXx]=1024)

run_target() {
  local target=$1
  local work="$OUT/corpus/$target" artifacts="$OUT/artifacts/$target" log="$OUT/logs/$target.log"
  [ "${FUZZ_FRESH:-0}" = 1 ] && rm -rf "$work"
  rm -rf "$artifacts"
  mkdir -p "$work" "$artifacts" "$OUT/logs"
  local dirs=("$work" "fuzz/corpus/$target")
  [ -d "fuzz/regressions/$target" ] && dirs+=("fuzz/regressions/$target")
  # A target with a dictionary of its own (fuzz/<Target>.dict) uses that one.
  local dict=fuzz/uu.dict
  [ -f "fuzz/$target.dict" ] && dict="fuzz/$target.dict"
  local options=(-max_total_time="$SECONDS_EACH" -dict="$dict" -timeout=10 -rss_limit_mb=2048
                 -max_len="${MAX_LEN[$target]}" -print_final_stats=1 -artifact_prefix="$artifacts/")
  [ -n "${FUZZ_SEED:-}" ] && options+=(-seed="$FUZZ_SEED")
  if [ "${FUZZ_FORKS:-0}" -gt 0 ]; then
    options+=(-fork="$FUZZ_FORKS" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  local start=$SECONDS status cpu
  local timer=()
  rm -f "$OUT/logs/$target.time"
  [ -x /usr/bin/time ] && timer=(/usr/bin/time -f '%U %S' -o "$OUT/logs/$target.time")
  "${timer[@]}" "$OUT/$target" "${options[@]}" "${dirs[@]}" >"$log" 2>&1
  status=$?
  cpu=$(awk '/^[0-9.]+ [0-9.]+$/ {printf "%.0f", $1 + $2}' "$OUT/logs/$target.time" 2>/dev/null)
  local found
  found=$(find "$artifacts" -type f | wc -l)
  local final
  final=$(grep -aE '^#[0-9]+' "$log" | tail -1)
  printf '%-17s exit %-3s faults %-3s wall %4ss cpu %5ss  %s\n' "$target" "$status" "$found" $((SECONDS - start)) "${cpu:-?}" "$final"
  [ "$status" = 0 ] && [ "$found" = 0 ]
}

failed=()
if [ "${FUZZ_PARALLEL:-0}" = 1 ]; then
  declare -A pids
  for target in "${TARGETS[@]}"; do
    run_target "$target" &
    pids[$target]=$!
  done
  for target in "${TARGETS[@]}"; do
    wait "${pids[$target]}" || failed+=("$target")
  done
else
  for target in "${TARGETS[@]}"; do
    run_target "$target" || failed+=("$target")
  done
fi

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: faults found by ${failed[*]}; inputs in $OUT/artifacts/, logs in $OUT/logs/" >&2
  exit 1
fi
echo "fuzz: no faults found"
