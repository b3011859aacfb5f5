// uuvorn: extracts every file carried inside one UU-encoded text file.
#include "app/RunDecoder.h"
#include "platform/PlatformPosix.h"

int main(int ArgumentCount, char** Arguments)
{
    PlatformPosix System(LocaleIsUtf8());
    int Code = RunProgram(System, ArgumentCount - 1, Arguments + 1);
    System.FlushConsole();
    return Code;
}
