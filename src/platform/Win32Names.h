// What the Windows platform decides about names and text without asking the system: the code
// page 437 mapping, the names Windows would open as a device or store under another name, and
// the shape of a wildcard pattern. No Windows header, so the rules are tested on every system.
#pragma once

#include <cstddef>

// The Unicode character of a code page 437 byte (bytes below 128 are ASCII). Every glyph of the
// code page lies in the Basic Multilingual Plane, so one UTF-16 unit holds it.
char16_t Cp437ToUnicode(unsigned char Byte);

// The code page 437 byte of a UTF-16 unit; false when the code page has no such character.
bool UnicodeToCp437(char16_t Unit, unsigned char& Byte);

// True when Windows would open the name as a device rather than a file: CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9 (and the superscript-two forms, CONIN$ and CONOUT$), in any case,
// alone or with any extension, blanks before the dot ignored as Windows ignores them.
bool IsWindowsDeviceName(const char* Name, size_t Length);

// True when a file of exactly this name (code page 437 bytes, no folder) cannot be made on
// Windows: a device name, a name Windows would silently change (a trailing dot or blank), or
// a name holding a character that Windows refuses in file names (< > : " / \ | ? * and the
// control characters).
bool NameRefusedByWindows(const char* Name, size_t Length);

// True when the name holds a wildcard, * or ?.
bool HasWildcard(const char* Name, size_t Length);

// Length of the folder part of a path: up to and including its last \ or /, or the colon of a
// drive ("c:x.uue"); 0 when the name has none.
size_t FolderPartLength(const char* Name, size_t Length);
