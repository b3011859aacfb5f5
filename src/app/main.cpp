// uuvorn: extracts every file carried inside UU-encoded text.
#include "app/RunDecoder.h"
#include "platform/SystemPlatform.h"

// The plain build runs every path without its shortcuts: the reference of the fast one.
#ifndef UUVORN_PLAIN_PATHS
#define UUVORN_PLAIN_PATHS 0
#endif

namespace {

// The system hands over the whole vector; the program takes what follows its name.
int RunArguments(Platform& System, int ArgumentCount, char** Arguments)
{
    return RunProgram(System, ArgumentCount - 1, Arguments + 1, UUVORN_PLAIN_PATHS != 0);
}

}  // namespace

int main(int ArgumentCount, char** Arguments)
{
    return RunOnSystem(ArgumentCount, Arguments, RunArguments);
}
