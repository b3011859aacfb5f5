// Files posted in parts, one article each, numbered only in the Subject: "holiday.zip (2/4)".
//
// An article starts at a "Subject:" line and runs to the next one, a mailbox's "From " line or
// the end of the input. A numbered article is a section of the file its Subject names: the
// file is keyed by that name and the total, so posts of two files that share a name but not a
// total stay apart. Part 1 is decoded as a single-part encoding is, since a whole file posted
// in one article is no part; only when the article ends while its output is still open does
// that output become part 1. A later part becomes a section at its first full data line; a
// begin line there ends the part being decoded (begin lines belong to part 1: the file it
// starts is one of its own), not the article, so the full lines after that file's end are
// still the part. An article that carries a section header is read by that header alone.
#pragma once

#include <string_view>

struct DecoderState;

// True when Line starts an article or ends one: "Subject:" in any case, or "From ".
bool IsArticleLine(std::string_view Line);
// At such a line: ends the article being read, then starts the next from its Subject.
void HandleArticleLine(DecoderState& State);
// At the end of the input, or before the next article: the part being decoded ends, and part 1
// still open becomes part 1 of its file.
void EndArticle(DecoderState& State);
// At an accepted data line outside any encoding: a full line in a numbered article above part 1
// makes the article that part, a section of its file (the state is left as a section header
// leaves it).
void NoteArticleDataLine(DecoderState& State);
// A section header ends the Subject's say over the article.
void NoteArticleSection(DecoderState& State);
// The article is owned by its MIME structure (a part of a message sent in parts): its Subject
// numbering is dropped.
void ForgetArticleNumbering(DecoderState& State);
// At the terminator of a held nameless line (one data line, then the terminator) in the last
// part of a numbered article: that is the last part, which holds only the file's short last
// line. True when it is; the state is then that part's, a section of its file.
bool TakeHeldAsLastPart(DecoderState& State);
// A single-part output starts: in part 1 of a numbered article it may become that part.
void NoteArticleOutput(DecoderState& State);
// The table's key of a posted file, which no header's name is: it holds control bytes.
bool IsPostKey(std::string_view Name);
