// The entry into the platform of the system this build is for: POSIX or Windows. main hands
// it the program; it sets up the console and the arguments as the system needs, makes the
// platform, runs the program on it and writes what the console still holds.
#pragma once

#include "platform/Platform.h"

// The program: the arguments as main has them, the program's own name first and a null
// after the last. On POSIX they are the bytes given; on Windows they come from the UTF-16
// command line as UTF-8, unexpanded (ExpandInputName expands wildcards).
using ProgramEntry = int (*)(Platform& System, int ArgumentCount, char** Arguments);

// Runs Program on the system's platform and returns its exit status.
int RunOnSystem(int ArgumentCount, char** Arguments, ProgramEntry Program);
