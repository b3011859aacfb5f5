// Who owns each article or message, decided here alone. Explicit MIME structure comes first:
// a message/partial header joins its article by id, number and total, whatever its Subject
// says; then a section header, which reads its article by itself; then a Subject numbering.
// And one form's start line ends the UU data still open before it, as that data's next header
// would, so no form reads another's lines.
#pragma once

struct DecoderState;

// A header block has closed: its body is read for what the block says it is. Over UU data
// being decoded, only a block that starts a file, a multipart or a part of a message in parts
// ends that data; one of text (plain headers) ends nothing.
void StartArticleBody(DecoderState& State);
// Another form starts (begin-base64, yEnc's begin line, BinHex's start line) while UU data is
// being decoded: a single-part output ends unterminated, a section or part as at its next
// header, a numbered post's part 1 as at the end of its article.
void EndOpenData(DecoderState& State);
// A UU begin line in a quoted-printable text body: the body from it on is read as an input of
// its own once its quoted-printable is undone.
void ReadQuotedText(DecoderState& State);
// At the end of the run: the block that held the text parts read once undone.
void ReleaseTextBodies(DecoderState& State);
