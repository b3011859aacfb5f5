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

namespace {

// C0 controls and DEL never reach the disk: a name holding ESC would run its escape sequence
// in the terminal of whoever lists the folder later.
void ReplaceControls(TokenText& Token)
{
    for (uint32_t I = 0; I < Token.Length; ++I) {
        uint8_t C = static_cast<uint8_t>(Token.Bytes[I]);
        if (C < 0x20 || C == 0x7F)
            Token.Bytes[I] = '_';
    }
}

}  // namespace

void NormalizeName(TokenText& Token)
{
    ReplaceControls(Token);
    ToUpper(Token);
    NameParts Parts = SplitName(Token.View());
    Assign(Token, Parts.Base.View());
    Append(Token, Parts.Extension.View());
}

void KeepLongName(TokenText& Token)
{
    ReplaceControls(Token);
    std::string_view Name = Token.View();
    size_t Cut = Name.find_last_of("\\/:");
    if (Cut != std::string_view::npos) {
        TokenText Leaf;
        Assign(Leaf, Name.substr(Cut + 1));
        Token = Leaf;
    }
}

namespace {

// Token := the name that starts Work. A long name is the whole rest of the line, blanks
// inside it included; an 8.3 name is cut from the first word.
void TakeName(DecoderState& State)
{
    if (!State.LongNames) {
        TakeToken(State);
        Assign(State.HeaderName, State.Token.View());
        NormalizeName(State.Token);
        return;
    }
    TrimBlanks(State.Work);
    Assign(State.Token, State.Work.View());
    State.Work.Length = 0;
    Assign(State.HeaderName, State.Token.View());
    KeepLongName(State.Token);
}

// With long names a header's name is the rest of its line, which may go on after the file's
// name with words of the encoder's (such as "< uuencode by ... >"): the header then names the
// begin line's file, and the begin line gives the name it is written under.
bool HeaderGoesOnAfter(const DecoderState& State, std::string_view Name)
{
    std::string_view Header = State.FileName.View();
    return State.LongNames && Header.size() > Name.size() && Header.substr(0, Name.size()) == Name
        && IsBlankOrTab(Header[Name.size()]);
}

}  // namespace

void TakeFileName(DecoderState& State)
{
    TakeName(State);
    Assign(State.FileName, State.Token.View());
    Assign(State.OutputName, State.Token.View());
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
    // Names that differ anywhere in the rest of the line are different files, even where
    // their 8.3 cuts agree.
    TrimBlanks(State.Work);
    Assign(State.BeginName, State.Work.View());
    TakeName(State);
    Assign(State.OutputName, State.Token.View());
    bool Named = State.HaveName;
    State.HaveName = true;
    State.ExpectFiletime = false;
    if (Named && HeaderGoesOnAfter(State, State.Token.View()))
        return;
    if (Named && !(State.FileName == State.Token.View()))
        PrintError(State, MessageId::NamesMismatch);
    Assign(State.FileName, State.Token.View());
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

void TakeFormName(DecoderState& State, std::string_view Name)
{
    // The name may lie in the state itself; Work reads a copy.
    NameText Copy;
    Assign(Copy, Name);
    State.Work = TextSpan{Copy.Bytes, Copy.Length};
    TrimBlanks(State.Work);
    Assign(State.BeginName, State.Work.View());
    TakeName(State);
    Assign(State.FileName, State.Token.View());
    Assign(State.OutputName, State.Token.View());
    State.HaveName = true;
}
