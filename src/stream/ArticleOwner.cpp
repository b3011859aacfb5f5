#include "stream/ArticleOwner.h"

#include <cstring>

#include "state/DecoderState.h"
#include "decode/DecodingPasses.h"
#include "mime/MimeParts.h"
#include "posts/Articles.h"
#include "scan/KeywordLines.h"

namespace {

// What a text part read as an input of its own changes and the input around it needs back:
// the reader's place in its block and the line ends marked there, and the MIME structure the
// part stands in. The rest of the reader (its copies of a cut line among them) and of the
// structure's record is left alone or of no use once the part is over: a header block is
// either closed or just opened, empty.
struct AroundText {
    char* Buffer;
    size_t Start;
    size_t End;
    bool FileDone;
    bool Stopped;
    bool SkipLineFeed;
    NextInputHandler NextInput;
    size_t BitsFrom;
    size_t BitsLength;
    uint64_t EndBits[MarkedWords + 1];
    bool HeaderOpen;
    bool OverData;
    bool InFragment;
    uint32_t Depth;
    uint32_t Input;
    BoundaryText Boundaries[MaxMimeDepth];
    TextSpan Line;
    TextSpan Work;
    bool Replay;
};

void ClearStructure(MimeData& Mime, uint32_t Input)
{
    Mime.HeaderOpen = false;
    Mime.Field = MimeField::None;
    Mime.HaveType = Mime.HaveEncoding = Mime.HaveDisposition = false;
    Mime.Type.Length = Mime.Encoding.Length = Mime.Disposition.Length = 0;
    Mime.InFragment = false;
    Mime.OverData = false;
    Mime.QuotedText = false;
    Mime.Depth = 0;
    Mime.Input = Input;
}

// A plain-text part whose transfer encoding is undone into State.TextBody, a UU file pasted
// into it above all: that text is read as an input of its own, the lines of the input around
// it left as they were. What is open in it at its end ends there, as at an article's end.
void ReadUndoneText(DecoderState& State)
{
    GrowableArray<char>& Text = State.TextBody;
    if (Text.Count > 0) {
        LineReader& Reader = State.Reader;
        MimeData& Mime = State.Mime;
        AroundText Around;
        Around.Buffer = Reader.Buffer;
        Around.Start = Reader.Start;
        Around.End = Reader.End;
        Around.FileDone = Reader.FileDone;
        Around.Stopped = Reader.Stopped;
        Around.SkipLineFeed = Reader.SkipLineFeed;
        Around.NextInput = Reader.NextInput;
        Around.BitsFrom = Reader.BitsFrom;
        Around.BitsLength = Reader.BitsLength;
        std::memcpy(Around.EndBits, Reader.EndBits, sizeof Around.EndBits);
        Around.HeaderOpen = Mime.HeaderOpen;
        Around.OverData = Mime.OverData;
        Around.InFragment = Mime.InFragment;
        Around.Depth = Mime.Depth;
        Around.Input = Mime.Input;
        for (uint32_t I = 0; I < Mime.Depth; ++I)
            Around.Boundaries[I] = Mime.Boundaries[I];
        Around.Line = State.Line;
        Around.Work = State.Work;
        Around.Replay = State.ReplayLine;
        // The line that ended the part, to be read again, may lie in the reader's own copy of
        // a cut line, which the part's lines may take.
        char* Copy = nullptr;
        if (Around.Replay && Around.Line.Data >= Reader.RawLine && Around.Line.Data < Reader.RawLine + RawLineLength)
            Copy = Reader.RawLine;
        else if (Around.Replay && Around.Line.Data >= Reader.CutLine && Around.Line.Data < Reader.CutLine + LongLineLength)
            Copy = Reader.CutLine;
        char Kept[RawLineLength];
        if (Copy != nullptr)
            std::memcpy(Kept, Copy, Copy == Reader.RawLine ? RawLineLength : LongLineLength);

        Reader.Buffer = Text.Items;
        Reader.Start = 0;
        Reader.End = Text.Count;
        Reader.FileDone = true;
        Reader.NextInput = nullptr;
        Reader.SkipLineFeed = false;
        Reader.BitsLength = 0;
        ClearStructure(Mime, Reader.InputsOpened);
        State.ReplayLine = false;
        State.JustAnnounced = false;
        State.PendingTerminator = false;
        State.InTextBody = true;
        DecodeStream(State);
        EndArticle(State);
        if (State.Decoding)
            FinishOutput(State);
        State.InTextBody = false;

        Reader.Buffer = Around.Buffer;
        Reader.Start = Around.Start;
        Reader.End = Around.End;
        Reader.FileDone = Around.FileDone;
        Reader.Stopped = Around.Stopped;
        Reader.SkipLineFeed = Around.SkipLineFeed;
        Reader.NextInput = Around.NextInput;
        Reader.BitsFrom = Around.BitsFrom;
        Reader.BitsLength = Around.BitsLength;
        std::memcpy(Reader.EndBits, Around.EndBits, sizeof Around.EndBits);
        ClearStructure(Mime, Around.Input);
        Mime.HeaderOpen = Around.HeaderOpen;
        Mime.OverData = Around.OverData;
        Mime.InFragment = Around.InFragment;
        Mime.Depth = Around.Depth;
        for (uint32_t I = 0; I < Around.Depth; ++I)
            Mime.Boundaries[I] = Around.Boundaries[I];
        if (Copy != nullptr)
            std::memcpy(Copy, Kept, Copy == Reader.RawLine ? RawLineLength : LongLineLength);
        State.Line = Around.Line;
        State.Work = Around.Work;
        State.ReplayLine = Around.Replay;
        State.JustAnnounced = false;
        State.PendingTerminator = false;
    }
}

void ReadEncodedText(DecoderState& State)
{
    State.TextBody.Count = 0;
    ReadTextBody(State, State.TextBody);
    ReadUndoneText(State);
}

}  // namespace

void ReadQuotedText(DecoderState& State)
{
    State.TextBody.Count = 0;
    ReadQuotedTextBody(State, State.TextBody);
    ReadUndoneText(State);
}

void EndOpenData(DecoderState& State)
{
    if (!State.Decoding)
        return;
    if (State.ArticlePartOpen || State.ArticleOutput)
        EndArticle(State);
    FinishIfDecoding(State);
}

void StartArticleBody(DecoderState& State)
{
    MimeBlock Block;
    ReadMimeBlock(State, Block);
    MimeBody Kind = Block.Kind;
    bool OverData = State.Mime.OverData && State.Decoding;
    State.Mime.OverData = false;
    bool TakesOver = Kind == MimeBody::File || Kind == MimeBody::Multipart || Kind == MimeBody::Partial;
    if (OverData && TakesOver)
        EndOpenData(State);
    // A part of a message in parts is joined by its own numbers: a Subject numbering on its
    // article says nothing more.
    if (Kind == MimeBody::Partial)
        ForgetArticleNumbering(State);
    // Text over open UU data, or inside text already undone, is read as it stands.
    if (Kind == MimeBody::EncodedText && !State.Decoding && !State.InTextBody) {
        ReadEncodedText(State);
        return;
    }
    StartMimeBody(State, Block);
    // A message inside one read over UU data: its own block may take over in turn.
    if (OverData && Kind == MimeBody::Message)
        State.Mime.OverData = true;
}

void ReleaseTextBodies(DecoderState& State)
{
    ReleaseArray(*State.System, State.TextBody);
}
