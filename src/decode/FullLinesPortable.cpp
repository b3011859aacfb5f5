#include "decode/FullLines.h"

FullLineKernel SimdFullLineKernel()
{
    return nullptr;
}
