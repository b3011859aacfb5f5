// The plain yEnc decoder: one byte at a time, straight from the format's definition.
#include "yenc/YencDecode.h"

size_t DecodeYencPlain(const char* In, size_t Length, uint8_t* Out, bool& Escape)
{
    size_t Written = 0;
    for (size_t At = 0; At < Length; ++At) {
        uint8_t Byte = static_cast<uint8_t>(In[At]);
        if (Escape) {
            Out[Written++] = static_cast<uint8_t>(Byte - 42 - 64);
            Escape = false;
        } else if (Byte == '=') {
            Escape = true;
        } else {
            Out[Written++] = static_cast<uint8_t>(Byte - 42);
        }
    }
    return Written;
}
