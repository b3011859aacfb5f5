#include "scan/HeaderLines.h"

#include "state/DecoderState.h"
#include "text/Messages.h"
#include "text/TextOps.h"

bool ParseSectionHeader(DecoderState& State)
{
    if (State.Work.Empty())
        return false;
    TakeToken(State);
    if (State.Work.Empty() || !TokenToWord(State, State.SectionNumber))
        return false;
    TakeToken(State);
    if (State.Work.Empty() || !(State.Token == "of"))
        return false;
    TakeToken(State);
    if (State.Work.Empty())
        return false;
    if (TokenToWord(State, State.MaxSection))
        TakeToken(State);
    else
        State.MaxSection = 0;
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

namespace {

// The permission bits an octal mode token stands for, masked with 0777 (never setuid, setgid
// or sticky); -1 when the token is not octal digits.
int32_t OctalMode(const TokenText& Token)
{
    if (Token.Length == 0)
        return -1;
    uint32_t Mode = 0;
    for (uint32_t I = 0; I < Token.Length; ++I) {
        uint8_t Digit = static_cast<uint8_t>(Token.Bytes[I]);
        if (Digit < '0' || Digit > '7')
            return -1;
        // Only the low nine bits survive the mask, so longer tokens cannot overflow.
        Mode = ((Mode << 3) | (Digit - '0')) & 0777;
    }
    return static_cast<int32_t>(Mode);
}

}  // namespace

void ParseBeginLine(DecoderState& State)
{
    TakeToken(State);
    State.BeginMode = OctalMode(State.Token);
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
