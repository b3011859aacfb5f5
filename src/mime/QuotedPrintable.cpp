#include "mime/QuotedPrintable.h"

#include <cstring>

namespace {

// 0 to 15, or 16 for a byte that is no hexadecimal digit: the case bit folded so that one
// range test covers both cases of the letters.
unsigned NibbleOf(unsigned char C)
{
    unsigned Digit = static_cast<unsigned>(C) - '0';
    if (Digit < 10)
        return Digit;
    unsigned Letter = (static_cast<unsigned>(C) | 0x20u) - 'a';
    return Letter < 6 ? Letter + 10 : 16;
}

}  // namespace

size_t DecodeQuotedPrintableLine(const char* In, size_t Length, uint8_t* Out, bool& SoftBreak, bool& Malformed)
{
    // Text lines are mostly runs without "=": each is found with memchr and copied whole, the
    // blanks at the end already cut off so that no run needs looking at again.
    size_t End = Length;
    while (End > 0 && (In[End - 1] == ' ' || In[End - 1] == '\t'))
        --End;
    bool Soft = End > 0 && In[End - 1] == '=';
    End -= Soft ? 1 : 0;
    uint8_t* To = Out;
    const char* At = In;
    const char* Stop = In + End;
    while (At < Stop) {
        const void* Found = std::memchr(At, '=', static_cast<size_t>(Stop - At));
        const char* Mark = Found != nullptr ? static_cast<const char*>(Found) : Stop;
        size_t Run = static_cast<size_t>(Mark - At);
        std::memcpy(To, At, Run);
        To += Run;
        At = Mark;
        if (At == Stop)
            break;
        // On a "=": two hexadecimal digits before the end make a byte, else it stays.
        if (Stop - At > 2) {
            unsigned High = NibbleOf(static_cast<unsigned char>(At[1]));
            unsigned Low = NibbleOf(static_cast<unsigned char>(At[2]));
            if ((High | Low) < 16) {
                *To++ = static_cast<uint8_t>(High << 4 | Low);
                At += 3;
                continue;
            }
        }
        Malformed = true;
        *To++ = '=';
        ++At;
    }
    if (!Soft) {
        *To++ = '\r';
        *To++ = '\n';
    }
    SoftBreak = Soft;
    return static_cast<size_t>(To - Out);
}
