// The fast scanner: the steps of the plain one (LineScannerPlain.cpp) with every shortcut the
// input allows. A full line is tested at once, one table lookup of a line's first byte rules
// out every keyword, and runs of prose are skipped straight from the reader's bitmap.
#include "scan/LineScanner.h"

#include <array>
#include <bit>
#include <cstring>

#include "state/DecoderState.h"
#include "scan/DataLine.h"
#include "scan/DataLineShape.h"
#include "posts/Articles.h"
#include "scan/KeywordLines.h"
#include "scan/LineReader.h"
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

// A one-byte line (it ends only a file of 1 more than a multiple of 45 bytes) and a blank for
// the value 0 count only inside an announced encoding, never in the prose around one, where
// nearly every line holds blanks.
bool InsideEncoding(const DecoderState& State)
{
    // A later part's article may start with a line that holds blanks.
    return State.HaveName || State.Decoding || (State.ArticleNumbered && State.ArticlePart >= 2);
}

bool AcceptDataLine(DecoderState& State)
{
    if (!AcceptUuDataLine(State))
        return false;
    if (State.ArticleNumbered)
        NoteArticleDataLine(State);
    return true;
}

// The first bytes of "Subject:" (in any case) and "From ". A From line that reaches the scanner
// is always an article line, never a would-be data line, as in the plain scanner; only the
// prose skip passes it over while no numbered article is open, where it changes nothing.
bool MayStartArticle(const DecoderState& State)
{
    char C = State.Work.Data[0];
    return C == 'S' || C == 's' || C == 'F';
}

bool IsTerminator(const TextSpan& Work)
{
    return Work.View() == "`" || Work.View() == "``";
}

// The first bytes of the keyword lines of ScanToDataLine: "sum -r/size", "section", "filetime",
// "begin", "end" and "table".
constexpr std::array<bool, 256> MakeKeywordStarts()
{
    std::array<bool, 256> Starts{};
    for (unsigned char C : {'s', 'f', 'b', 'e', 't'})
        Starts[C] = true;
    return Starts;
}
constexpr std::array<bool, 256> KeywordStarts = MakeKeywordStarts();

// Drops the leading blanks and tabs of Work, as the first keyword test does, matched or not,
// and says in Indented whether there were any; false when what is left cannot start any keyword.
bool MayBeKeyword(TextSpan& Work, bool& Indented)
{
    uint32_t Blanks = 0;
    while (Blanks < Work.Length && (Work.Data[Blanks] == ' ' || Work.Data[Blanks] == '\t'))
        ++Blanks;
    Work.Data += Blanks;
    Work.Length -= Blanks;
    Indented = Blanks > 0;
    return Work.Length > 0 && KeywordStarts[static_cast<unsigned char>(Work.Data[0])];
}

// The keyword tests run in a fixed order, and each one drops the indentation of the line as it
// fails: a keyword is found on an indented line only when a test before it was allowed to run.
// Work has lost its indentation already, so each test asks whether the line was indented and,
// if so, whether an earlier test would have dropped the blanks.
bool SumLineAllowed(const DecoderState& State, bool Indented)
{
    return State.ExpectSumLine && !Indented;
}

bool FiletimeAllowed(const DecoderState& State, bool Indented)
{
    return State.ExpectFiletime && (!Indented || State.ExpectSumLine);
}

bool BeginAllowed(const DecoderState& State, bool Indented)
{
    return State.ExpectBegin && (!Indented || State.ExpectSumLine || State.ExpectFiletime);
}

bool EndAllowed(const DecoderState& State, bool Indented)
{
    return State.ExpectEnd && (!Indented || State.ExpectSumLine || State.ExpectFiletime || State.ExpectBegin);
}

bool SectionAllowed(const DecoderState& State, bool Indented)
{
    return !Indented || State.ExpectSumLine || State.ExpectFiletime || State.ExpectBegin || State.ExpectEnd;
}

// The four bytes at Text in the order they stand, whatever the processor's byte order.
inline uint32_t FirstFour(const char* Text)
{
    if constexpr (std::endian::native == std::endian::little) {
        // One load where the order already is the one wanted.
        uint32_t Four;
        std::memcpy(&Four, Text, sizeof Four);
        return Four;
    } else {
        auto Byte = [Text](unsigned I) { return uint32_t{static_cast<unsigned char>(Text[I])}; };
        return Byte(0) | Byte(1) << 8 | Byte(2) << 16 | Byte(3) << 24;
    }
}

// The start lines the prose skip must stop at, of every form: the keyword lines of
// ScanToDataLine, the lines that start and end articles, MIME fields ("Content-" in any case)
// and boundaries, yEnc's begin line and BinHex's start line, each by its first bytes (up to
// four). Some count only in some states: the skip's tables are built from this list for each.
enum class StartsWhen : uint8_t {
    Always,
    Decoding,  // the terminator
    FromMatters,  // "From": a numbered article, a multipart message or a piece of one is open
    MultipartOpen,  // a boundary's two dashes
};

struct FormStartLine {
    const char* Text;
    unsigned Count;
    bool AnyCase;
    StartsWhen When;
};

constexpr FormStartLine FormStartLines[] = {
    {"sum ", 4, false, StartsWhen::Always},     {"section ", 4, false, StartsWhen::Always},
    {"filetime ", 4, false, StartsWhen::Always}, {"begin ", 4, false, StartsWhen::Always},
    {"end", 3, false, StartsWhen::Always},      {"table", 4, false, StartsWhen::Always},
    {"`", 1, false, StartsWhen::Decoding},      {"subj", 4, true, StartsWhen::Always},
    {"From", 4, false, StartsWhen::FromMatters}, {"cont", 4, true, StartsWhen::Always},
    {"--", 2, false, StartsWhen::MultipartOpen}, {"=ybe", 4, false, StartsWhen::Always},
    {"(Thi", 4, false, StartsWhen::Always},
};

// Everything the skip asks of a line's first byte: the lengths a data line with that count
// character may have, and the start lines beginning with that byte as up to two prefixes, each
// matched when (Four | Fold) & Mask == Value (Fold lowers the letters of a prefix in any case).
// An unused prefix has a Value no masked line reaches. 32 bytes: an entry is found by a shift.
struct alignas(32) LineStarts {
    ShapeBounds Shape;
    uint32_t Value[2];
    uint32_t Mask[2];
    uint32_t Fold[2];
};

constexpr char LowerOf(char C)
{
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C + 32) : C;
}

constexpr bool IsLetter(char C)
{
    return LowerOf(C) >= 'a' && LowerOf(C) <= 'z';
}

// Adds a prefix to an entry. A third prefix for one first byte takes the place of the one it
// shares the most bytes with, both cut to those bytes: the entry then keeps a few more lines
// of prose for the scanner, which only costs it a look.
constexpr void AddStart(LineStarts& Entry, const char* Text, unsigned Count, bool AnyCase)
{
    uint32_t Value = 0, Mask = 0, Fold = 0;
    for (unsigned I = 0; I < Count; ++I) {
        bool Folds = AnyCase && IsLetter(Text[I]);
        char C = Folds ? LowerOf(Text[I]) : Text[I];
        Value |= uint32_t{static_cast<unsigned char>(C)} << 8 * I;
        Mask |= uint32_t{0xFF} << 8 * I;
        Fold |= uint32_t{Folds ? 0x20u : 0u} << 8 * I;
    }
    for (int Slot = 0; Slot < 2; ++Slot) {
        if (Entry.Mask[Slot] == 0) {
            Entry.Value[Slot] = Value;
            Entry.Mask[Slot] = Mask;
            Entry.Fold[Slot] = Fold;
            return;
        }
    }
    auto Shared = [&](int Slot) {
        // The bytes from the first on that match in both, under either one's folding.
        uint32_t Both = Mask & Entry.Mask[Slot], AnyFold = Fold | Entry.Fold[Slot];
        uint32_t Same = 0;
        for (unsigned I = 0; I < 4; ++I) {
            uint32_t Byte = uint32_t{0xFF} << 8 * I;
            if ((Both & Byte) == 0 || ((Value | AnyFold) & Byte) != ((Entry.Value[Slot] | AnyFold) & Byte))
                break;
            Same |= Byte;
        }
        return Same;
    };
    int Slot = Shared(0) >= Shared(1) ? 0 : 1;
    uint32_t Same = Shared(Slot);
    Entry.Fold[Slot] = (Fold | Entry.Fold[Slot]) & Same;
    Entry.Mask[Slot] = Same;
    Entry.Value[Slot] = (Entry.Value[Slot] | Entry.Fold[Slot]) & Same;
}

// The shapes a table is made with, and whether the terminator counts.
enum class SkipShapes : uint8_t { Prose, Stripped, Decoding };

constexpr std::array<LineStarts, 256> MakeLineStarts(SkipShapes Kind, bool FromMatters, bool MultipartOpen)
{
    const std::array<ShapeBounds, 256>& Shapes = Kind == SkipShapes::Prose ? ProseShapes : StrippedShapes;
    std::array<LineStarts, 256> Table{};
    for (int C = 0; C < 256; ++C)
        Table[C] = LineStarts{Shapes[C], {1, 1}, {0, 0}, {0, 0}};
    for (const FormStartLine& Line : FormStartLines) {
        bool Counts = Line.When == StartsWhen::Always || (Line.When == StartsWhen::Decoding && Kind == SkipShapes::Decoding)
            || (Line.When == StartsWhen::FromMatters && FromMatters)
            || (Line.When == StartsWhen::MultipartOpen && MultipartOpen);
        if (!Counts)
            continue;
        char First = Line.Text[0];
        AddStart(Table[static_cast<unsigned char>(First)], Line.Text, Line.Count, Line.AnyCase);
        if (Line.AnyCase && IsLetter(First)) {
            char Other = LowerOf(First) == First ? static_cast<char>(First - 32) : LowerOf(First);
            AddStart(Table[static_cast<unsigned char>(Other)], Line.Text, Line.Count, Line.AnyCase);
        }
    }
    return Table;
}

// The tables by shapes, then whether From lines count, then whether a multipart is open.
constexpr std::array<std::array<LineStarts, 256>, 12> MakeAllLineStarts()
{
    std::array<std::array<LineStarts, 256>, 12> Tables{};
    for (int Kind = 0; Kind < 3; ++Kind)
        for (int From = 0; From < 2; ++From)
            for (int Dashes = 0; Dashes < 2; ++Dashes)
                Tables[4 * Kind + 2 * From + Dashes] = MakeLineStarts(static_cast<SkipShapes>(Kind), From != 0, Dashes != 0);
    return Tables;
}
constexpr std::array<std::array<LineStarts, 256>, 12> AllLineStarts = MakeAllLineStarts();

// What a run of prose lines may be, in the state the scan has reached. A line it rules out
// would go through ScanToDataLine as no keyword line and fail the data-line test at its count
// character, its length or the character after the count, changing nothing; so it can be
// skipped with no look at the state. What it cannot rule out cheaply it keeps. Every test is
// made, without a branch between them: the lines of prose come in no order a branch predicts.
struct PlainLineRule {
    const LineStarts* Starts;
    const uint8_t* Values;

    bool operator()(const char* Text, uint32_t Length) const
    {
        // Leading blanks and tabs go as MayBeKeyword drops them; the line end stops the count.
        // A line of nothing else leaves its line end first, which starts nothing.
        uint32_t Blanks = 0;
        while (Text[Blanks] == ' ' || Text[Blanks] == '\t')
            ++Blanks;
        Text += Blanks;
        Length -= Blanks;
        const LineStarts& Entry = Starts[static_cast<uint8_t>(Text[0])];
        uint32_t Four = FirstFour(Text);
        bool Start = (((Four | Entry.Fold[0]) & Entry.Mask[0]) == Entry.Value[0])
            | (((Four | Entry.Fold[1]) & Entry.Mask[1]) == Entry.Value[1]);
        bool Data = (Length - Entry.Shape.Lower <= Entry.Shape.Span) & (Values[static_cast<uint8_t>(Text[1])] != NotAValue);
        return !(Start | Data);
    }
};

// The values of the characters after the count, for the skip rule where stripped lines count:
// a line of the count character alone has its line end there, which must not rule it out.
constexpr std::array<uint8_t, 256> MakeStrippedValues()
{
    std::array<uint8_t, 256> Table = EncodingValueTable;
    Table['\r'] = 0;
    Table['\n'] = 0;
    return Table;
}
constexpr std::array<uint8_t, 256> StrippedValues = MakeStrippedValues();

// While decoding, a line of a data line's shape with any characters at all may be a damaged
// data line, which the scanner must see.
constexpr std::array<uint8_t, 256> MakeAnyValues()
{
    std::array<uint8_t, 256> Table{};
    return Table;
}
constexpr std::array<uint8_t, 256> AnyValues = MakeAnyValues();

// Skips the run of prose lines from the reader's position that can change nothing.
void SkipPlainLines(DecoderState& State)
{
    // Inside an encoding any line may be one stripped of its trailing blanks: the scanner sees
    // each line that could be.
    bool Inside = InsideEncoding(State);
    int Kind = State.Decoding ? 2 : Inside ? 1 : 0;
    // A mailbox's From line matters only to an article that is a part, and to the end of a
    // multipart message or of a piece of a message in parts.
    bool FromMatters = State.ArticleNumbered || State.Mime.Depth > 0 || State.Mime.InFragment;
    PlainLineRule Rule{AllLineStarts[4 * Kind + 2 * FromMatters + (State.Mime.Depth > 0)].data(),
                       State.Decoding ? AnyValues.data() : Inside ? StrippedValues.data() : ValueTable.data()};
    SkipMarkedLines(State.Reader, Rule);
}

TextSpan ReadNextLine(LineReader& Reader)
{
    return ReadLine(Reader);
}

// The first bytes of the lines that start another form: a MIME field ("Content-" in any case),
// a boundary ("--"), "begin-base64".
constexpr std::array<bool, 256> MakeFormStarts()
{
    std::array<bool, 256> Starts{};
    for (unsigned char C : {'C', 'c', '-', 'b', '=', '('})
        Starts[C] = true;
    return Starts;
}
constexpr std::array<bool, 256> FormStarts = MakeFormStarts();

// A line that starts another form, or a boundary of an open multipart, taken by its form. The
// start line of another form ends a UU encoding being decoded (no UU data line can be one); a
// MIME header block over one ends it only if its body is a file or a multipart.
bool TakeFormLine(DecoderState& State)
{
    const char* Line = State.Line.Data;
    uint32_t Length = State.Line.Length;
    switch (Line[0]) {
    case '-':
        return State.Mime.Depth > 0 && TakeBoundaryLine(State);
    case 'C':
    case 'c':
        if (!IsMimeFieldLine(State.Line.View()))
            return false;
        OpenMimeHeader(State);
        return true;
    case 'b':
        if (!IsBase64BeginLine(Line, Length))
            return false;
        EndDataBefore(State);
        TakeBase64Encoding(State);
        return true;
    case '=':
        if (!IsYencBeginLine(Line, Length))
            return false;
        EndDataBefore(State);
        TakeYencEncoding(State);
        return true;
    case '(':
        if (!IsBinHexStartLine(Line, Length))
            return false;
        EndDataBefore(State);
        TakeBinHexEncoding(State);
        return true;
    default:
        return false;
    }
}

}  // namespace

bool ScanToDataLineFast(DecoderState& State)
{
    for (;;) {
        if (State.ReplayLine) {
            // A line that ended a form's body is the next line.
            State.ReplayLine = false;
        } else {
            // The line after a header line may be a terminator, and a MIME header block ends
            // at its empty line: those go line by line.
            // So does a line after a data line or a short one: it may be damage or its end; and
            // in the blank style a line of one blank is a terminator, which the skip passes over.
            if (!State.JustAnnounced && !State.Mime.HeaderOpen && State.LastUuLine == UuLineKind::Other
                && State.Short == ShortLineState::None && !(State.BlankSeen && State.Decoding))
                SkipPlainLines(State);
            if (ReaderAtEnd(State.Reader))
                return false;
            State.Line = ReadLine(State.Reader);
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
        // Empty lines are not counted and change nothing.
        if (State.Work.Empty())
            continue;
        BeginUuLine(State);
        bool Announced = State.JustAnnounced;
        State.JustAnnounced = false;
        // "Subject:" and "From " start and end the articles of posts numbered in their Subject.
        if (MayStartArticle(State) && IsArticleLine(State.Work.View())) {
            HandleArticleLine(State);
            continue;
        }
        // The lines that start the other forms, and the boundaries of MIME parts.
        if (FormStarts[static_cast<unsigned char>(State.Work.Data[0])] && TakeFormLine(State))
            continue;

        // A full 45-byte line is tested at once and never for keywords.
        if (State.Work.Data[0] == 'M') {
            if (AcceptDataLine(State))
                return true;
            if (Announced && State.Short == ShortLineState::None)
                TakeXxEncoding(State);
            continue;
        }
        // In the blank style a line of one blank is the terminator.
        if (IsTerminator(State.Work) || (State.BlankSeen && State.Decoding && State.Work.View() == " ")) {
            if (State.Decoding) {
                EndUuEncoding(State);
                HandleTerminator(State);
                continue;
            }
            // Straight after its announcement: an encoding of 0 bytes.
            if (Announced) {
                State.PendingTerminator = true;
                return true;
            }
        }
        // Most lines: one table lookup rules out every keyword below.
        bool Indented = false;
        if (!MayBeKeyword(State.Work, Indented)) {
            if (AcceptDataLine(State))
                return true;
            if (Announced && State.Short == ShortLineState::None)
                TakeXxEncoding(State);
            continue;
        }
        if (SumLineAllowed(State, Indented) && MatchKeyword(State, "sum -r/size ")) {
            HandleSumLine(State);
            continue;
        }
        if (FiletimeAllowed(State, Indented) && MatchKeyword(State, "filetime ")) {
            HandleFiletime(State);
            State.JustAnnounced = true;
            continue;
        }
        if (BeginAllowed(State, Indented) && MatchKeyword(State, "begin ")) {
            HandleBegin(State);
            State.JustAnnounced = true;
            continue;
        }
        if (EndAllowed(State, Indented) && MatchKeyword(State, "end")) {
            EndUuEncoding(State);
            HandleEnd(State);
            continue;
        }
        if (SectionAllowed(State, Indented) && MatchKeyword(State, "section ")) {
            State.JustAnnounced = HandleSection(State);
            continue;
        }
        if (State.AfterSectionHeader && State.Work.View() == "table") {
            HandleTable(State, ReadNextLine);
            State.JustAnnounced = true;
            continue;
        }
        if (AcceptDataLine(State))
            return true;
        if (Announced && State.Short == ShortLineState::None)
            TakeXxEncoding(State);
    }
}

bool ScanToDataLine(DecoderState& State)
{
    return State.PlainPaths ? ScanToDataLinePlain(State) : ScanToDataLineFast(State);
}
