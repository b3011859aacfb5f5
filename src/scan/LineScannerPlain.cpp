// The plain scanner: every line read on its own through the plain reader and tested in the
// order the rules give, with no shortcut, so that it can be the reference of the fast scanner.
// Each keyword test drops the line's leading blanks and tabs as it runs, matched or not, so
// whether an indented keyword is found follows from which tests the state lets run first.
#include "scan/LineScanner.h"

#include "state/DecoderState.h"
#include "posts/Articles.h"
#include "scan/DataLinePlain.h"
#include "scan/KeywordLines.h"
#include "scan/LineReaderPlain.h"
#include "text/Tokenizer.h"
#include "xx/XxDecode.h"
#include "base64/Base64Form.h"
#include "mime/MimeParts.h"
#include "yenc/YencForm.h"
#include "binhex/BinHexForm.h"

namespace {

// The driver's decisions, or, for a scanner run on its own, what a block and a header say.
void StartBodyOf(DecoderState& State)
{
    if (State.StartArticleBody != nullptr) {
        State.StartArticleBody(State);
        return;
    }
    MimeBlock Block;
    ReadMimeBlock(State, Block);
    StartMimeBody(State, Block);
}

void EndDataBefore(DecoderState& State)
{
    if (State.EndOpenData != nullptr)
        State.EndOpenData(State);
    else
        FinishIfDecoding(State);
}

// Exactly one grave accent, or two: the line as read, never indented.
bool IsTerminatorLine(TextSpan Work)
{
    if (Work.Length == 0 || Work.Length > 2)
        return false;
    for (uint32_t I = 0; I < Work.Length; ++I)
        if (Work.Data[I] != '`')
            return false;
    return true;
}

bool IsTableLine(TextSpan Work)
{
    const char Table[] = "table";
    if (Work.Length != 5)
        return false;
    for (uint32_t I = 0; I < 5; ++I)
        if (Work.Data[I] != Table[I])
            return false;
    return true;
}

bool TakeDataLine(DecoderState& State)
{
    if (!AcceptUuDataLinePlain(State))
        return false;
    if (State.ArticleNumbered)
        NoteArticleDataLine(State);
    return true;
}

bool StartsWith(TextSpan Line, const char* Prefix)
{
    uint32_t I = 0;
    for (; Prefix[I] != 0; ++I)
        if (I >= Line.Length || Line.Data[I] != Prefix[I])
            return false;
    return true;
}

// A boundary of an open multipart or a line that starts another form, each taken by its form;
// either ends a UU encoding being decoded first, but for a MIME header block, which ends one
// only when its body is a file or a multipart.
bool TakeFormLinePlain(DecoderState& State)
{
    if (State.Mime.Depth > 0 && StartsWith(State.Line, "--") && TakeBoundaryLine(State))
        return true;
    if (StartsWith(State.Line, "=ybegin ")) {
        EndDataBefore(State);
        TakeYencEncoding(State);
        return true;
    }
    if (IsMimeFieldLine(State.Line.View())) {
        OpenMimeHeader(State);
        return true;
    }
    if (StartsWith(State.Line, "(This file must be converted")) {
        EndDataBefore(State);
        TakeBinHexEncoding(State);
        return true;
    }
    if (StartsWith(State.Line, "begin-base64 ") && State.Line.Length > 13) {
        EndDataBefore(State);
        TakeBase64Encoding(State);
        return true;
    }
    return false;
}

}  // namespace

bool ScanToDataLinePlain(DecoderState& State)
{
    for (;;) {
        if (State.ReplayLine) {
            State.ReplayLine = false;
        } else {
            if (ReaderAtEndPlain(State.Reader))
                return false;
            State.Line = ReadLinePlain(State.Reader);
            // An input ends the MIME structure open in it.
            if (State.Reader.InputsOpened != State.Mime.Input)
                EndMimeInput(State);
        }
        State.Work = State.Line;
        if (State.Mime.HeaderOpen) {
            MimeLine Header = TakeMimeHeaderLine(State);
            if (Header == MimeLine::BodyStarts)
                StartBodyOf(State);
            if (Header != MimeLine::Other)
                continue;
        }
        if (State.Work.Length == 0)
            continue;
        BeginUuLinePlain(State);
        bool Announced = State.JustAnnounced;
        State.JustAnnounced = false;
        // "Subject:" and "From " start and end the articles of posts numbered in their Subject.
        if (IsArticleLine(State.Work.View())) {
            HandleArticleLine(State);
            continue;
        }
        if (TakeFormLinePlain(State))
            continue;

        bool BlankTerminator = State.BlankSeen && State.Decoding && State.Work.Length == 1 && State.Work.Data[0] == ' ';
        if (IsTerminatorLine(State.Work) || BlankTerminator) {
            if (State.Decoding) {
                EndUuEncodingPlain(State);
                HandleTerminator(State);
                continue;
            }
            // Straight after its announcement: an encoding of 0 bytes.
            if (Announced) {
                State.PendingTerminator = true;
                return true;
            }
        }
        if (State.ExpectSumLine && MatchKeyword(State, "sum -r/size ")) {
            HandleSumLine(State);
            continue;
        }
        if (State.ExpectFiletime && MatchKeyword(State, "filetime ")) {
            HandleFiletime(State);
            State.JustAnnounced = true;
            continue;
        }
        if (State.ExpectBegin && (MatchKeyword(State, "begin ") || IsQuotedBeginLine(State))) {
            State.JustAnnounced = HandleBegin(State);
            continue;
        }
        if (State.ExpectEnd && MatchKeyword(State, "end")) {
            EndUuEncodingPlain(State);
            HandleEnd(State);
            continue;
        }
        if (MatchKeyword(State, "section ")) {
            State.JustAnnounced = HandleSection(State);
            continue;
        }
        if (State.AfterSectionHeader && IsTableLine(State.Work)) {
            HandleTable(State, ReadLinePlain);
            State.JustAnnounced = true;
            continue;
        }
        if (TakeDataLine(State))
            return true;
        // The first line after a begin line that is no UU data line may start an xx encoding.
        if (Announced && State.Short == ShortLineState::None)
            TakeXxEncoding(State);
    }
}
