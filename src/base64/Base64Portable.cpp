// The kernels of processors without the x86 instructions: the table-driven one alone.
#include "base64/Base64Decode.h"

Base64Kernel Ssse3Base64Kernel()
{
    return nullptr;
}

Base64Kernel Avx2Base64Kernel()
{
    return nullptr;
}
