#include "scan/HeaderLines.h"

#include "state/DecoderState.h"
#include "text/Messages.h"
#include "text/TextOps.h"

bool ParseSectionHeader(DecoderState& State)
{
    if (State.Work.Empty())
        return false;
    TakeToken(State);
    if (State.Work.Empty() || TokenToCount(State, State.SectionNumber) != CountResult::Ok)
        return false;
    TakeToken(State);
    if (State.Work.Empty() || !(State.Token == "of"))
        return false;
    TakeToken(State);
    if (State.Work.Empty())
        return false;
    CountResult Total = TokenToCount(State, State.MaxSection);
    if (Total == CountResult::OutOfRange)
        return false;
    if (Total == CountResult::Ok)
        TakeToken(State);
    if (State.Work.Empty())
        return false;

    if (State.Token == "file") {
        State.SectionMode = true;
        TakeFileName(State);
        return true;
    }
    uint32_t At = FindInWork(State, "file");
    if (At == 0)
        return false;
    DeleteFront(State, At - 1);
    TakeToken(State);
    if (State.Work.Empty())
        return false;
    TakeFileName(State);
    State.SectionMode = true;
    if (State.MaxSection > 0)
        State.HaveMax = true;
    return true;
}

void NormalizeName(TokenText& Token)
{
    ToUpper(Token);
    NameParts Parts = SplitName(Token.View());
    Assign(Token, Parts.Base.View());
    Append(Token, Parts.Extension.View());
}

void KeepLongName(TokenText& Token)
{
    std::string_view Name = Token.View();
    size_t Cut = Name.find_last_of("\\/:");
    if (Cut != std::string_view::npos) {
        TokenText Leaf;
        Assign(Leaf, Name.substr(Cut + 1));
        Token = Leaf;
    }
}

namespace {

void MakeOutputName(DecoderState& State)
{
    if (State.LongNames)
        KeepLongName(State.Token);
    else
        NormalizeName(State.Token);
}

}  // namespace

void TakeFileName(DecoderState& State)
{
    TakeToken(State);
    MakeOutputName(State);
    Assign(State.FileName, State.Token.View());
    State.HaveName = true;
    State.ExpectFiletime = true;
}

void ParseBeginLine(DecoderState& State)
{
    TakeToken(State);
    if (State.Work.Empty()) {
        PrintError(State, MessageId::FileNameExpected);
        return;
    }
    TakeToken(State);
    Assign(State.BeginName, State.Token.View());
    MakeOutputName(State);
    if (State.HaveName && !(State.FileName == State.Token.View()))
        PrintError(State, MessageId::NamesMismatch);
    Assign(State.FileName, State.Token.View());
    State.HaveName = true;
    State.ExpectFiletime = false;
}

void ParseFiletimeLine(DecoderState& State)
{
    if (State.Work.Empty()) {
        PrintError(State, MessageId::FiletimeExpected);
        return;
    }
    TakeToken(State);
    if (TokenToLong(State, State.FileTime))
        State.HaveFiletime = true;
    else
        PrintError(State, MessageId::InvalidFiletime);
}
