#include "platform/SystemPlatform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/PlatformWin32.h"

int RunOnSystem(int ArgumentCount, char** Arguments, ProgramEntry Program)
{
    // Nothing may turn a line feed into CR LF behind the platform's back: it writes CR LF
    // itself, and a CR LF written as three bytes would no longer be the DOS program's.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    // main's arguments are in the ANSI code page, which cannot hold every name; the UTF-16
    // command line can.
    int WideCount = 0;
    wchar_t** WideArguments = CommandLineToArgvW(GetCommandLineW(), &WideCount);
    std::vector<std::string> Texts;
    std::vector<char*> Pointers;
    if (WideArguments != nullptr) {
        Texts.resize(static_cast<size_t>(WideCount));
        for (int I = 0; I < WideCount; ++I) {
            int Need = WideCharToMultiByte(CP_UTF8, 0, WideArguments[I], -1, nullptr, 0, nullptr, nullptr);
            if (Need > 1) {
                Texts[I].resize(static_cast<size_t>(Need - 1));
                WideCharToMultiByte(CP_UTF8, 0, WideArguments[I], -1, Texts[I].data(), Need, nullptr, nullptr);
            }
        }
        LocalFree(WideArguments);
        for (std::string& Text : Texts)
            Pointers.push_back(Text.data());
        Pointers.push_back(nullptr);
        ArgumentCount = WideCount;
        Arguments = Pointers.data();
    }

    PlatformWin32 System;
    int Code = Program(System, ArgumentCount, Arguments);
    System.FlushConsole();
    return Code;
}
