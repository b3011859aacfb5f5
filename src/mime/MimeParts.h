// MIME in the stream of lines: the header blocks of messages and body parts, the boundaries of
// multiparts, and the bodies that are files. A part is a file when its headers name one or its
// type is no text; its body is then decoded by its transfer encoding and written under that
// name. Every other body is text, left to the scanner, which finds UU encodings in it as
// anywhere.
#pragma once

#include <string_view>

struct DecoderState;

// True when Line is a Content-Type, Content-Transfer-Encoding or Content-Disposition field
// (the name in any case).
bool IsMimeFieldLine(std::string_view Line);
// Line is such a field outside any header block: a message's header block is open from here.
void OpenMimeHeader(DecoderState& State);
// While a header block is open: true when Line was the block's (one of its fields, a
// continuation of one, or the empty line that ends it, after which a body that is a file has
// been read); false for any other line, which the scanner takes (a Subject line, or one that
// shows the block was none).
bool TakeMimeHeaderLine(DecoderState& State);
// Line starts with "--" while a multipart is open: true when it is one of the open
// boundaries, which it then acts on.
bool TakeBoundaryLine(DecoderState& State);
// A mailbox's From line: the message ends, and every multipart of it.
void EndMimeMessage(DecoderState& State);
// A Subject line: a new article, no longer a piece of a message in parts.
void EndMimeFragment(DecoderState& State);
