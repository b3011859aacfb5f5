// MIME in the stream of lines: the header blocks of messages and body parts, the boundaries of
// multiparts, and the bodies that are files. A part is a file when its headers name one or its
// type is no text; its body is then decoded by its transfer encoding and written under that
// name. Every other body is text, left to the scanner, which finds UU encodings in it as
// anywhere.
#pragma once

#include <cstdint>
#include <string_view>

#include "mime/MimeFields.h"
#include "state/GrowableArray.h"

struct DecoderState;

// True when Line is a Content-Type, Content-Transfer-Encoding or Content-Disposition field
// (the name in any case).
bool IsMimeFieldLine(std::string_view Line);
// Line is such a field outside any header block: a message's header block is open from here.
void OpenMimeHeader(DecoderState& State);
// What a line of an open header block was.
enum class MimeLine : uint8_t {
    Taken,       // one of the block's fields or a continuation of one
    BodyStarts,  // the empty line that ends the block, or the first line of a body written
                 // straight after it (handed back to be read again): the block is closed
    Other,       // any other line, which the scanner takes (a Subject line, or one that shows
                 // the block was none)
};
MimeLine TakeMimeHeaderLine(DecoderState& State);
// What a closed header block says its body is.
enum class MimeBody : uint8_t {
    Text,       // read by the scanner, which finds the encodings it holds
    Multipart,  // its parts begin at its boundary
    Message,    // a message inside: its header block follows
    Partial,    // a part of a message sent in parts, with its id and number: kept to be joined
    Fragment,   // a message/partial that names no place among the parts
    File,       // a file, decoded by its transfer encoding
    EncodedText,  // plain text in base64, read by the scanner once undone
    QuotedText,   // plain text in quoted-printable: read as it stands, up to a UU begin line
};
// A closed header block: its Content-Type, parsed once, and what its body is.
struct MimeBlock {
    ContentType Type;
    MimeBody Kind;
};
void ReadMimeBlock(const DecoderState& State, MimeBlock& Block);
// Reads the body of an EncodedText block up to its end, its base64 undone, into
// Text (grown in the run's heap; its last line ended, the reader's tail guard after it zeroed); a boundary that ends it is acted on.
void ReadTextBody(DecoderState& State, GrowableArray<char>& Text);
// Reads the rest of a QuotedText body, from the line just read (its begin line) up to its
// end, its quoted-printable undone, into Text, as ReadTextBody does.
void ReadQuotedTextBody(DecoderState& State, GrowableArray<char>& Text);
// Reads the body of the block just closed as Kind says (for a file or a part, up to its end).
void StartMimeBody(DecoderState& State, const MimeBlock& Block);
// Line starts with "--" while a multipart is open: true when it is one of the open
// boundaries, which it then acts on.
bool TakeBoundaryLine(DecoderState& State);
// A mailbox's From line: the message ends, and every multipart of it.
void EndMimeMessage(DecoderState& State);
// At every line: a line of a later input than the structure's ends the structure, as the end
// of a message does.
void EndMimeInput(DecoderState& State);
// A Subject line: a new article, no longer a piece of a message in parts.
void EndMimeFragment(DecoderState& State);
