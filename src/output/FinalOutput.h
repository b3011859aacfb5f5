// The final output of a file, a single-part one or a join: opened under its own name, and only
// where no name the run itself still needs is replaced.
#pragma once

struct DecoderState;

// Opens OutName as a final output (a single-part file or a join). A name that is not a plain
// name of the current directory, or is the temporary file of a section still waiting for its
// join, is not created; that and a failed create print "Can not create" and return false.
// (OpenOutput itself refuses the input.)
bool OpenFinalOutput(DecoderState& State);
