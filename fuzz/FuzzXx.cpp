// The fast xx line reader against its plain twin. The first byte picks how the rest is read
// (bit 0: the bytes as they are, or mapped onto the alphabet but for bytes from 0xF0 up, which
// stay foreign) and moves the lines off their alignment (the other bits); the rest is cut into
// lines at line feeds. On every line both give the same verdict, the same bytes and, on a line
// turned down, the count the first character asks for; the fast one stays inside the line and
// its 63 bytes of room.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "xx/XxLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 1)
        return 0;
    static const char Alphabet[] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    bool Mapped = (Data[0] & 1) != 0;
    size_t Shift = (Data[0] >> 1) & 63;
    std::string Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
    if (Mapped)
        for (char& C : Text)
            if (C != '\n' && static_cast<uint8_t>(C) < 0xF0)
                C = Alphabet[static_cast<uint8_t>(C) % 64];
    for (size_t At = 0; At <= Text.size();) {
        size_t End = Text.find('\n', At);
        if (End == std::string::npos)
            End = Text.size();
        std::string Line = Text.substr(At, End - At);
        At = End + 1;
        // The line alone in a heap block and the room at its end, so ASan sees a step outside.
        std::vector<char> In(Shift + Line.size());
        std::copy(Line.begin(), Line.end(), In.begin() + static_cast<std::ptrdiff_t>(Shift));
        std::vector<uint8_t> Room(63);
        size_t Count = 0;
        bool Fast = DecodeXxLineFast(In.data() + Shift, Line.size(), Room.data(), Count);
        bool Plain = IsXxDataLinePlain(Line.data(), Line.size());
        FUZZ_CHECK(Fast == Plain, Line);
        if (Plain) {
            uint8_t Out[63];
            size_t PlainCount = DecodeXxLinePlain(Line.data(), Line.size(), Out);
            FUZZ_CHECK(Count == PlainCount, Line);
            FUZZ_CHECK(std::memcmp(Room.data(), Out, Count) == 0, Line);
        } else {
            uint8_t Asked = Line.empty() ? 0 : XxValuePlain(Line[0]);
            FUZZ_CHECK(Count == (Asked == 64 ? 0u : Asked), Line);
        }
    }
    return 0;
}
