#include "stream/ArticleOwner.h"

#include "state/DecoderState.h"
#include "decode/DecodingPasses.h"
#include "mime/MimeParts.h"
#include "posts/Articles.h"
#include "scan/KeywordLines.h"

namespace {

// A text part in quoted-printable or base64, a UU file pasted into it above all: its text is
// read as an input of its own once its transfer encoding is undone, the lines of the input
// around it left as they were. What is open in it at its end ends there, as at an article's
// end.
void ReadEncodedText(DecoderState& State)
{
    GrowableArray<char> Text;
    ReadTextBody(State, Text);
    if (Text.Count > 0) {
        LineReader& Reader = State.Reader;
        // The line that ended the body may lie in the reader's own copies of a line.
        LineReader Outer = Reader;
        MimeData Mime = State.Mime;
        TextSpan Line = State.Line;
        TextSpan Work = State.Work;
        bool Replay = State.ReplayLine;
        Reader.Buffer = Text.Items;
        Reader.Start = 0;
        Reader.End = Text.Count;
        Reader.FileDone = true;
        Reader.NextInput = nullptr;
        Reader.SkipLineFeed = false;
        Reader.BitsFrom = 0;
        Reader.BitsLength = 0;
        State.Mime = MimeData{};
        State.Mime.Input = Reader.InputsOpened;
        State.ReplayLine = false;
        State.JustAnnounced = false;
        State.PendingTerminator = false;
        State.InTextBody = true;
        DecodeStream(State);
        EndArticle(State);
        if (State.Decoding)
            FinishOutput(State);
        State.InTextBody = false;
        Reader = Outer;
        State.Mime = Mime;
        State.Line = Line;
        State.Work = Work;
        State.ReplayLine = Replay;
        State.JustAnnounced = false;
        State.PendingTerminator = false;
    }
    ReleaseArray(*State.System, Text);
}

}  // namespace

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
    MimeBody Kind = MimeBodyKind(State);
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
    StartMimeBody(State, Kind);
    // A message inside one read over UU data: its own block may take over in turn.
    if (OverData && Kind == MimeBody::Message)
        State.Mime.OverData = true;
}
