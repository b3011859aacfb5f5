#include "platform/SystemPlatform.h"

#include "platform/PlatformPosix.h"

int RunOnSystem(int ArgumentCount, char** Arguments, ProgramEntry Program)
{
    PlatformPosix System(LocaleIsUtf8());
    int Code = Program(System, ArgumentCount, Arguments);
    System.FlushConsole();
    return Code;
}
