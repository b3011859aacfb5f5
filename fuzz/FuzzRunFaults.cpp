// FuzzRun with a fault injected into the platform: the first two input bytes choose it.
#define FUZZ_RUN_FAULTS 1
#include "FuzzRun.cpp"
