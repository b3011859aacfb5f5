#include "base64/Base64Stream.h"

#include "text/TextOps.h"

int Base64AlphabetValue(char Char)
{
    unsigned char C = static_cast<unsigned char>(Char);
    if (C >= 'A' && C <= 'Z')
        return C - 'A';
    if (C >= 'a' && C <= 'z')
        return C - 'a' + 26;
    if (C >= '0' && C <= '9')
        return C - '0' + 52;
    if (C == '+')
        return 62;
    if (C == '/')
        return 63;
    return -1;
}

void StartBase64(Base64Stream& Stream)
{
    Stream = Base64Stream{};
}

size_t FeedBase64(Base64Stream& Stream, const char* Line, size_t Length, uint8_t* Out, Base64Kernel Kernel)
{
    size_t At = 0;
    size_t Written = 0;
    while (At < Length) {
        if (Stream.PendingCount == 0 && !Stream.SawPadding) {
            // On a group boundary the kernel takes every whole group it can; for a line of the
            // alphabet that is the line, or all of it but its last one to three characters.
            size_t Done = Kernel(Line + At, Length - At, Out + Written);
            At += Done;
            Written += Done / 4 * 3;
        }
        // A character at a time to the end of the group the kernel stopped before.
        for (; At < Length; ++At) {
            char C = Line[At];
            if (IsBlankOrTab(C))
                continue;
            if (Stream.SawPadding) {
                if (C != '=')
                    Stream.SawInvalid = true;
                continue;
            }
            if (C == '=') {
                Stream.SawPadding = true;
                continue;
            }
            if (Base64AlphabetValue(C) < 0) {
                Stream.SawInvalid = true;
                continue;
            }
            Stream.Pending[Stream.PendingCount++] = static_cast<uint8_t>(C);
            if (Stream.PendingCount == 4) {
                Kernel(reinterpret_cast<const char*>(Stream.Pending), 4, Out + Written);
                Written += 3;
                Stream.PendingCount = 0;
                ++At;
                break;
            }
        }
    }
    return Written;
}

size_t FinishBase64(Base64Stream& Stream, uint8_t* Out)
{
    uint32_t Count = Stream.PendingCount;
    Stream.PendingCount = 0;
    // Without its padding a group short of four characters is a body cut short: its bytes are
    // kept, but the body is not whole.
    if (Count == 1 || (Count > 0 && !Stream.SawPadding))
        Stream.SawInvalid = true;
    if (Count < 2)
        return 0;
    uint32_t Bits = 0;
    for (uint32_t K = 0; K < Count; ++K)
        Bits |= static_cast<uint32_t>(Base64AlphabetValue(static_cast<char>(Stream.Pending[K]))) << (18 - 6 * K);
    Out[0] = static_cast<uint8_t>(Bits >> 16);
    if (Count == 3)
        Out[1] = static_cast<uint8_t>(Bits >> 8);
    return Count - 1;
}
