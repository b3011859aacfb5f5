#include "stream/ArticleOwner.h"

#include "state/DecoderState.h"
#include "mime/MimeParts.h"
#include "posts/Articles.h"
#include "scan/KeywordLines.h"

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
    StartMimeBody(State, Kind);
    // A message inside one read over UU data: its own block may take over in turn.
    if (OverData && Kind == MimeBody::Message)
        State.Mime.OverData = true;
}
