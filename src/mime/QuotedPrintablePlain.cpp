// The plain twin of the quoted-printable line decoder: one byte at a time, nothing shared with
// the fast one, so that each checks the other.
#include "mime/QuotedPrintable.h"

namespace {

int HexDigit(char C)
{
    if (C >= '0' && C <= '9')
        return C - '0';
    if (C >= 'A' && C <= 'F')
        return C - 'A' + 10;
    if (C >= 'a' && C <= 'f')
        return C - 'a' + 10;
    return -1;
}

}  // namespace

size_t DecodeQuotedPrintableLinePlain(const char* In, size_t Length, uint8_t* Out, bool& SoftBreak, bool& Malformed)
{
    while (Length > 0 && (In[Length - 1] == ' ' || In[Length - 1] == '\t'))
        --Length;
    SoftBreak = Length > 0 && In[Length - 1] == '=';
    if (SoftBreak)
        --Length;
    size_t Written = 0;
    for (size_t At = 0; At < Length; ++At) {
        char C = In[At];
        if (C == '=') {
            int High = At + 1 < Length ? HexDigit(In[At + 1]) : -1;
            int Low = At + 2 < Length ? HexDigit(In[At + 2]) : -1;
            if (High >= 0 && Low >= 0) {
                Out[Written++] = static_cast<uint8_t>(High * 16 + Low);
                At += 2;
                continue;
            }
            Malformed = true;
        }
        Out[Written++] = static_cast<uint8_t>(C);
    }
    if (!SoftBreak) {
        Out[Written++] = '\r';
        Out[Written++] = '\n';
    }
    return Written;
}
