// The plain base64 kernel: one character at a time, its value found by comparisons. It is the
// reference the table-driven and SIMD kernels are tested against, so it shares no table or
// helper with them.
#include "base64/Base64Decode.h"

namespace {

// The 6-bit value of an alphabet character, or -1 for any other byte.
int PlainValue(unsigned char C)
{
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

}  // namespace

size_t DecodeBase64Plain(const char* In, size_t Count, uint8_t* Out)
{
    size_t Done = 0;
    while (Count - Done >= 4) {
        int Values[4];
        for (int K = 0; K < 4; ++K) {
            Values[K] = PlainValue(static_cast<unsigned char>(In[Done + K]));
            if (Values[K] < 0)
                return Done;
        }
        *Out++ = static_cast<uint8_t>(Values[0] << 2 | Values[1] >> 4);
        *Out++ = static_cast<uint8_t>((Values[1] & 15) << 4 | Values[2] >> 2);
        *Out++ = static_cast<uint8_t>((Values[2] & 3) << 6 | Values[3]);
        Done += 4;
    }
    return Done;
}
