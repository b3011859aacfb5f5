#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/: the core (every source but the system platforms
# and main), the in-memory test platform and one fuzz/*.cpp per target, all instrumented for
# coverage with AddressSanitizer and UndefinedBehaviorSanitizer. Undefined behaviour is built
# recoverable only so that run.sh can suppress a known fault during a long campaign; the
# targets' default options (FuzzOptions.cpp) still stop at the first report.
set -euo pipefail
cd "$(dirname "$0")/.."

CXX=${FUZZ_CXX:-clang++-14}
OUT=${FUZZ_OUT:-build-fuzz}
JOBS=${JOBS:-8}
FLAGS=(-fsanitize=fuzzer,address,undefined -fsanitize-recover=undefined -fno-omit-frame-pointer
       -std=c++20 -g -O1 -Wall -Wextra -Isrc -Itests/support -Ifuzz)

# The fuzzer runtime comes with Debian's libclang-rt-14-dev.
runtime="$("$CXX" -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a"
if [ ! -f "$runtime" ]; then
  if [ "$(id -u)" = 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q && apt-get install -y -q libclang-rt-14-dev
  else
    echo "build.sh: $runtime is missing; install libclang-rt-14-dev" >&2
    exit 1
  fi
fi

# The Windows build's CRC (zlib) and its gzip-only archive reader are not built here:
# libdeflate's CRC and libarchive are, as in the POSIX build.
# Processor-specific kernels as the CMake build chooses them: the SIMD files on x86, the
# *Portable.cpp ones elsewhere. FUZZ_KERNELS=portable fuzzes the portable ones on x86 too.
KERNELS=${FUZZ_KERNELS:-}
if [ -z "$KERNELS" ]; then
  case "$(uname -m)" in x86_64|amd64|i?86) KERNELS=simd ;; *) KERNELS=portable ;; esac
fi
if [ "$KERNELS" = simd ]; then
  skip=(! -name '*Portable.cpp')
else
  skip=(! -name '*Sse[0-9]*.cpp' ! -name '*Ssse3.cpp' ! -name '*Avx*.cpp')
fi
OBJ="$OUT/obj-$KERNELS"
mkdir -p "$OBJ"
mapfile -t core < <(find src -name '*.cpp' ! -path src/app/main.cpp ! -path src/platform/PlatformPosix.cpp ! -path src/platform/UnnamedPool.cpp ! -path src/platform/PlatformWin32.cpp ! -path 'src/platform/System*.cpp' ! -path src/yenc/Crc32Zlib.cpp ! -path src/input/ArchiveZlib.cpp "${skip[@]}" | sort)
sources=("${core[@]}" tests/support/MemoryPlatform.cpp)

# One object per source, compiled in parallel; a failed compile fails the build.
compile() {
  local src=$1 obj=$2; shift 2
  "$@" -c "$src" -o "$obj"
}
export -f compile
objects=()
for src in "${sources[@]}"; do
  objects+=("$OBJ/$(echo "${src%.cpp}" | tr / _).o")
done
for i in "${!sources[@]}"; do
  printf '%s\0%s\0' "${sources[$i]}" "${objects[$i]}"
done | xargs -0 -n 2 -P "$JOBS" bash -c 'compile "$1" "$2" '"$CXX ${FLAGS[*]}" _

targets=(FuzzRun FuzzRunFaults FuzzPlainFast FuzzSubject FuzzHeaders FuzzChecksumLine FuzzDataLine FuzzCommandLine FuzzFold FuzzYenc FuzzBinHex FuzzBase64 FuzzMimeHeader FuzzXx)
for target in "${targets[@]}"; do
  "$CXX" "${FLAGS[@]}" "fuzz/$target.cpp" fuzz/FuzzOptions.cpp "${objects[@]}" -ldeflate -larchive -lz -o "$OUT/$target" &
done
status=0
for job in $(jobs -p); do wait "$job" || status=1; done
[ "$status" = 0 ] || { echo "build.sh: a target failed to build" >&2; exit 1; }
echo "build.sh: built ${targets[*]} in $OUT/ ($KERNELS kernels)"
