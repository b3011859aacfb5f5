// The single output of a file that a form other than UU's carries (begin-base64, a MIME body,
// yEnc, xx, BinHex): named by the form's own header under the rules of a begin line's name, or
// UNKNOWN.nnn without one, opened as a final output and ended with the program's own lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/ReportData.h"

struct DecoderState;

// Opens the final output for Name (empty: a nameless output) with the permission bits Mode (-1:
// those of a new file). False, with "Can not create" printed, when it can't be made; the
// file's bytes are then to be read and dropped.
bool StartFormOutput(DecoderState& State, std::string_view Name, int32_t Mode, FileForm Form);

enum class FormEnding : uint8_t {
    Whole,          // every byte arrived and every check the form has passed
    Damaged,        // the body did not decode: "Failed to decode completely"
    NotTerminated,  // the body ended before its end line: "File is not terminated"
    Mismatched,     // a check of the form failed, and its lines are printed already
};

// A check the form made, for the report's line of the file.
struct FormCheck {
    CheckKind Kind;
    CheckResult Result;
};

// Gives the open output its name and prints its line: the success line with Suffix when Whole.
// The report gets the file's line, with the checks the form made.
void EndFormOutput(DecoderState& State, FormEnding Ending, std::string_view Suffix, const FormCheck* Checks = nullptr,
                   uint32_t CheckCount = 0);
