// Shared by the fuzz targets: a failed invariant prints what broke and aborts, which libFuzzer
// reports as a crash and saves the input for.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

[[noreturn]] inline void FailInvariant(const char* What, std::string_view Detail)
{
    std::string Shown;
    for (unsigned char C : Detail) {
        if (C >= 32 && C < 127 && C != '\\') {
            Shown += static_cast<char>(C);
        } else {
            char Hex[8];
            std::snprintf(Hex, sizeof(Hex), "\\x%02X", C);
            Shown += Hex;
        }
    }
    std::fprintf(stderr, "INVARIANT VIOLATED: %s: \"%s\"\n", What, Shown.c_str());
    std::abort();
}

#define FUZZ_CHECK(Condition, Detail)                      \
    do {                                                   \
        if (!(Condition))                                  \
            FailInvariant(#Condition, std::string_view(Detail)); \
    } while (0)

// The BSD sum -r step, written out here so the checks do not lean on the decoder's own.
inline unsigned ReferenceFold(unsigned Sum, unsigned char Byte)
{
    Sum = (Sum >> 1) | ((Sum & 1u) << 15);
    return (Sum + Byte) & 0xFFFFu;
}
