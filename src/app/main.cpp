// uuvorn: extracts every file carried inside one UU-encoded text file.
#include "app/RunDecoder.h"
#include "platform/SystemPlatform.h"

namespace {

int RunArguments(Platform& System, int ArgumentCount, char** Arguments)
{
    return RunProgram(System, ArgumentCount - 1, Arguments + 1);
}

}  // namespace

int main(int ArgumentCount, char** Arguments)
{
    return RunOnSystem(ArgumentCount, Arguments, RunArguments);
}
