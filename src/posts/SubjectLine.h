// The part designation of a Subject line: which part of how many, and of which file.
//
// A file posted in parts, one article each, is numbered only in the Subject:
// "holiday.zip (2/3)", "[2/3]", "holiday.zip - part 2 of 3", "\"holiday.zip\" (02/10)". The
// last designation of the Subject counts, and only with 1 <= part <= total and total >= 2. The
// file is named by a quoted name, else by the last word with a dot before the designation,
// else by the whole Subject without the designation and its reply prefixes.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/FixedText.h"

struct SubjectPart {
    uint32_t Part = 0;   // 1..Total
    uint32_t Total = 0;  // 2 or more
    FixedText<255> Name;  // the file the Subject names, never empty
};

// Parses Text, the Subject after "Subject:"; true when it designates a part. Plain leaves out
// the shortcut that rules out a Subject without a digit at once, so the plain build tries
// every place.
bool ParseSubjectPart(std::string_view Text, SubjectPart& Out, bool Plain);
// True when Line starts with "Subject:", in any case.
bool IsSubjectLine(std::string_view Line);
// True when Line starts with "From ", the separator of a mailbox.
bool IsMailboxSeparator(std::string_view Line);
