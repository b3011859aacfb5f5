// The wide sum -r folds against the serial one and a fold written here from the definition, on
// the input bytes from a starting value taken from the first two bytes. The third byte picks
// how often the input repeats: long inputs of few distinct bytes are where carries fall on
// every lane, and the bytes of a short input alone reach no chunk of the wide folds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "scan/DataLine.h"
#include "scan/Fold.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 3)
        return 0;
    uint16_t Start = static_cast<uint16_t>(Data[0] | Data[1] << 8);
    size_t Repeats = 1 + Data[2] % 32;
    std::vector<uint8_t> Input;
    for (size_t R = 0; R < Repeats; ++R)
        Input.insert(Input.end(), Data + 3, Data + Size);

    unsigned Expected = Start;
    for (uint8_t Byte : Input)
        Expected = ReferenceFold(Expected, Byte);
    uint16_t Serial = Start;
    FoldBytes(Input.data(), Input.size(), Serial);
    FUZZ_CHECK(Serial == Expected, "the serial fold differs from the definition");

    const FoldKernel Folds[] = {FoldBytesFast, Sse2FoldKernel(), Avx2FoldKernel()};
    for (FoldKernel Fold : Folds) {
        if (Fold == nullptr)
            continue;
        uint16_t Sum = Start;
        Fold(Input.data(), Input.size(), Sum);
        FUZZ_CHECK(Sum == Expected, "a wide fold differs from the serial one");
    }
    return 0;
}
