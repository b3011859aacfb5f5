#include "app/RunDecoder.h"

#include "state/DecoderState.h"
#include "decode/DecodingPasses.h"
#include "decode/OutputWriter.h"
#include "multipart/Assembly.h"
#include "scan/LineScanner.h"
#include "text/Messages.h"
#include "text/TextOps.h"

#ifndef UUVORN_CONTACT
#define UUVORN_CONTACT "uuvorn@localhost"
#endif

namespace {

void PrintPlain(DecoderState& State, std::string_view Text)
{
    State.System->WriteLine(Text.data(), Text.size());
}

void PrintBanner(DecoderState& State)
{
    PrintPlain(State, "");
    PrintPlain(State, "UU VORN v0.-3 (The Third Testing Version)");
    ConsoleLine Line = StartLine(State);
    Add(Line, "      ");
    AddGlyph(Line, Glyph::Box);
    Add(Line, " To get DPMI and OS/2 versions mail ");
    Add(Line, UUVORN_CONTACT);
    Add(Line, " ");
    AddGlyph(Line, Glyph::Box);
    PrintLine(State, Line);
    PrintPlain(State, "");
}

// The whole name, however long, in upper case.
void PrintNotFound(DecoderState& State)
{
    static constexpr std::string_view Prefix = "File ", Suffix = " not found";
    std::string_view Name = State.InputName;
    size_t Length = Prefix.size() + Name.size() + Suffix.size();
    char* Text = static_cast<char*>(State.System->TakeBlock(Length));
    size_t At = 0;
    for (char C : Prefix)
        Text[At++] = C;
    for (char C : Name)
        Text[At++] = (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C;
    for (char C : Suffix)
        Text[At++] = C;
    State.System->WriteLine(Text, Length);
    State.System->ReleaseBlock(Text, Length);
}

void ReportHeapMismatch(DecoderState& State)
{
    ConsoleLine Line = StartLine(State);
    Add(Line, "Internal error (heap mismatch on ");
    AddNumber(Line, State.HeapAtStart - State.HeapAtEnd);
    Add(Line, " bytes");
    PrintLine(State, Line);
    Line = StartLine(State);
    Add(Line, "Heap on begin : ");
    AddNumber(Line, State.HeapAtStart);
    PrintLine(State, Line);
    Line = StartLine(State);
    Add(Line, "Heap on end   : ");
    AddNumber(Line, State.HeapAtEnd);
    PrintLine(State, Line);
}

void PrintCompletion(DecoderState& State)
{
    PrintPlain(State, "");
    ConsoleLine Line = StartLine(State);
    Add(Line, "UU VORN ");
    AddGlyph(Line, Glyph::Box);
    Add(Line, " Complete!");
    PrintLine(State, Line);
}

}  // namespace

void RunDecoder(Platform& System, std::string_view InputName, FullLinesDecoder Decoder)
{
    DecoderState State;
    State.System = &System;
    State.InputName = InputName;
    State.FullLines = Decoder != nullptr ? Decoder : BestFullLinesDecoder();

    SystemName Path;
    bool Nameable = MakeSystemName(InputName, Path);
    if (!Nameable || !System.EntryExists(Path.Bytes))
        PrintNotFound(State);

    State.HeapAtStart = System.FreeHeap();
    State.OutBuffer = nullptr;
    State.LastTempNumber = -1;
    State.Skipping = false;
    FileIdentity InputId;
    if (Nameable && System.IdentifyInput(Path.Bytes, InputId)) {
        State.InputIds = &InputId;
        State.InputIdCount = 1;
    }
    if (!Nameable || System.OpenRead(Path.Bytes, State.InputFile) != IoOk)
        return;
    OpenReader(State.Reader, System, State.InputFile);

    ResetHeaderState(State);
    ClearCounters(State);
    bool Pending = ScanToDataLine(State);
    while (Pending) {
        State.Skipping = false;
        State.ExpectSumLine = false;
        Pending = State.SectionMode ? DecodeSection(State) : DecodeSingle(State);
    }
    CloseReader(State.Reader);
    if (State.Decoding) {
        // An input that could not be read to its end leaves the open output incomplete.
        if (State.Reader.ReadFailed)
            State.OutputDamaged = true;
        FinishOutput(State);
    }
    AssembleRemaining(State);
    // Closed only now: until every output exists, none may replace the input.
    System.Close(State.InputFile);

    State.HeapAtEnd = System.FreeHeap();
    if (State.HeapAtEnd != State.HeapAtStart)
        ReportHeapMismatch(State);
    PrintCompletion(State);
}

int RunProgram(Platform& System, int ArgumentCount, const char* const* Arguments)
{
    DecoderState Console;
    Console.System = &System;
    PrintBanner(Console);
    if (ArgumentCount == 1)
        RunDecoder(System, Arguments[0]);
    else
        PrintPlain(Console, "Usage: UUVORN <FILE.UUE>");
    return 0;
}
