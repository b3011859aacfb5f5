#include "posts/Articles.h"

#include "mime/MimeParts.h"

#include "state/DecoderState.h"
#include "decode/DecodingPasses.h"
#include "multipart/FileTableOps.h"
#include "posts/SubjectLine.h"
#include "scan/HeaderLines.h"
#include "text/TextOps.h"

namespace {

constexpr char KeyMark = '\x01';

void ForgetArticle(DecoderState& State)
{
    State.ArticleNumbered = false;
    State.ArticlePart = 0;
    State.ArticleTotal = 0;
    State.ArticleName = {};
    State.ArticlePartOpen = false;
    State.ArticleOutput = false;
}

// The key of the article's file: its total and its name, behind a byte no name holds.
void SetPostKey(DecoderState& State)
{
    NameText Key;
    AppendChar(Key, KeyMark);
    Append(Key, NumberText(State.ArticleTotal).View());
    AppendChar(Key, KeyMark);
    Append(Key, State.ArticleName.View());
    State.FileName = Key;
}

// The name the Subject gives, made an output name as a header's name is.
void SubjectOutputName(DecoderState& State)
{
    Assign(State.Token, State.ArticleName.View());
    if (State.LongNames)
        KeepLongName(State.Token);
    else
        NormalizeName(State.Token);
    Assign(State.OutputName, State.Token.View());
}

// The section state of part Number of the article's file, as a header would leave it.
void EnterPart(DecoderState& State, uint32_t Number)
{
    SetPostKey(State);
    State.SectionMode = true;
    State.SectionNumber = Number;
    State.MaxSection = State.ArticleTotal;
    State.HaveMax = true;
    State.HaveName = true;
    State.ExpectBegin = false;
    State.AfterSectionHeader = false;
    State.ArticlePartOpen = true;
}

// A part above 1 of the article's file: its output name is part 1's begin line's, where part 1
// came first, else the Subject's name.
void EnterLaterPart(DecoderState& State)
{
    SetPostKey(State);
    int32_t Known = FindFileIndex(State, State.FileName.View());
    if (Known != NoEntry)
        Assign(State.OutputName, NameView(State.Files, State.Files.Entries.Items[Known].OutputName));
    else
        SubjectOutputName(State);
    EnterPart(State, State.ArticlePart);
}

}  // namespace

bool IsArticleLine(std::string_view Line)
{
    return IsSubjectLine(Line) || IsMailboxSeparator(Line);
}

void EndArticle(DecoderState& State)
{
    if (State.ArticlePartOpen && State.Decoding) {
        FinishOutput(State);
        ResetHeaderState(State);
    } else if (State.ArticleNumbered && State.ArticleOutput && State.Decoding && !State.SectionMode
               && !State.Skipping && !State.NamelessHeld && !State.PartName.Empty()) {
        // Part 1's encoding runs on past its article: the file goes on in the other parts.
        EnterPart(State, 1);
        TurnIntoFirstPart(State);
        ResetHeaderState(State);
    }
    ForgetArticle(State);
}

void HandleArticleLine(DecoderState& State)
{
    EndArticle(State);
    std::string_view Line = State.Line.View();
    if (!IsSubjectLine(Line)) {
        // A mailbox's next message: the last one's multiparts are over.
        EndMimeMessage(State);
        return;
    }
    EndMimeFragment(State);
    SubjectPart Part;
    if (!ParseSubjectPart(Line.substr(8), Part, State.PlainPaths))
        return;
    State.ArticleNumbered = true;
    State.ArticlePart = Part.Part;
    State.ArticleTotal = Part.Total;
    State.ArticleName = Part.Name;
}

void NoteArticleDataLine(DecoderState& State)
{
    // Only a full line: prose with a fraction in its Subject never becomes a part.
    if (!State.ArticleNumbered || State.ArticlePart < 2 || State.ArticlePartOpen || State.Decoding
        || State.SectionMode || State.HaveName || static_cast<uint8_t>(State.Work.Data[0]) != 45)
        return;
    EnterLaterPart(State);
    ClearCounters(State);
}

bool TakeHeldAsLastPart(DecoderState& State)
{
    if (!State.ArticleNumbered || State.ArticlePart < 2 || State.ArticlePart != State.ArticleTotal
        || State.ArticlePartOpen || State.SectionMode)
        return false;
    EnterLaterPart(State);
    return true;
}

void NoteArticleSection(DecoderState& State)
{
    ForgetArticle(State);
}

void ForgetArticleNumbering(DecoderState& State)
{
    ForgetArticle(State);
}

void NoteArticleOutput(DecoderState& State)
{
    State.ArticleOutput = State.ArticleNumbered && State.ArticlePart == 1 && State.HaveName && !State.SectionMode;
}

bool IsPostKey(std::string_view Name)
{
    return !Name.empty() && Name[0] == KeyMark;
}
