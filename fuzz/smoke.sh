#!/usr/bin/env bash
# A short fixed-seed run of every fuzz target from the committed seeds and regression inputs,
# about a minute in all, so that a regression shows in CI. It builds and works in a folder of
# its own, so the working corpus of longer runs is left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
FUZZ_OUT=build-fuzz/smoke FUZZ_SEED=1 FUZZ_FRESH=1 exec fuzz/run.sh "${SMOKE_SECONDS:-10}"
