// The record of the MIME structure being read: the header block being gathered and the
// boundaries of the multiparts the line stands in (their operations are in mime/MimeParts.h).
#pragma once

#include <cstdint>

#include "text/FixedText.h"

// Multiparts nest deeper than this only in crafted mail; the parts of deeper ones are read as
// the text of the deepest part known.
constexpr uint32_t MaxMimeDepth = 8;
// RFC 2046 keeps a boundary to 70 characters.
using BoundaryText = FixedText<70>;
// A header field's value, its continuation lines joined; a longer one is cut.
using FieldText = FixedText<2048>;

enum class MimeField : uint8_t { None, ContentType, TransferEncoding, Disposition };

struct MimeData {
    bool HeaderOpen = false;  // the lines are those of a header block, up to its empty line
    MimeField Field = MimeField::None;  // the field the last line belonged to
    bool HaveType = false;
    bool HaveEncoding = false;
    bool HaveDisposition = false;
    FieldText Type;         // the block's Content-Type value
    FieldText Encoding;     // its Content-Transfer-Encoding value
    FieldText Disposition;  // its Content-Disposition value
    bool InFragment = false;  // the message is a piece of one sent in parts (message/partial)
                              // read as a numbered post: a body that ends with it may be cut
    BoundaryText Boundaries[MaxMimeDepth];  // outermost first
    uint32_t Depth = 0;                     // how many of them are open
    uint32_t Input = 0;  // the input the structure was opened in: the end of it ends all
    bool OverData = false;  // the block opened while a UU encoding was being decoded: only a
                            // body that is a file or a multipart ends that encoding
    bool QuotedText = false;  // the lines are a plain-text body in quoted-printable, read as
                              // they stand until a UU begin line shows a file pasted into it
};
