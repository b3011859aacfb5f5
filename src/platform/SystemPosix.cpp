#include "platform/SystemPlatform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/PlatformPosix.h"

int RunOnSystem(int ArgumentCount, char** Arguments, ProgramEntry Program)
{
    PlatformPosix System(LocaleIsUtf8());
    int Code = Program(System, ArgumentCount, Arguments);
    // A report that did not reach its reader is no success.
    if (!System.FlushConsole()) {
        fprintf(stderr, "uuvorn: standard output: %s\n", strerror(errno != 0 ? errno : EIO));
        if (Code == 0)
            Code = 1;
    }
    return Code;
}
