#include "binhex/BinHexForm.h"

#include <cstring>
#include <string_view>

#include "state/DecoderState.h"
#include "binhex/BinHexDecoder.h"
#include "output/FormOutput.h"
#include "output/OutputWriter.h"
#include "scan/BodyLines.h"
#include "scan/KeywordLines.h"
#include "text/Messages.h"

namespace {

constexpr char StartText[] = "(This file must be converted";
constexpr uint32_t StartLength = sizeof StartText - 1;

// Up to a run's 255 bytes come from two characters: the decoded bytes go out in blocks.
constexpr size_t Room = 16 * 1024;

void Write(DecoderState& State, bool Open, const uint8_t* Bytes, size_t Count)
{
    if (Open && Count > 0)
        WriteOutput(State, Bytes, Count);
    State.DecodedSize += static_cast<int64_t>(Count);
}

}  // namespace

bool IsBinHexStartLine(const char* Line, uint32_t Length)
{
    return Length >= StartLength && std::memcmp(Line, StartText, StartLength) == 0;
}

void TakeBinHexEncoding(DecoderState& State)
{
    FinishIfDecoding(State);
    BinHexDecoder Decoder;
    StartBinHex(Decoder);
    BinHexFeed Feed = State.PlainPaths ? FeedBinHexPlain : FeedBinHex;
    bool Started = false;
    bool Open = false;
    uint8_t Bytes[Room];
    for (;;) {
        bool Cut;
        if (!ReadBodyLine(State, false, Cut)) {
            FinishBinHex(Decoder);
            break;
        }
        TextSpan Line = State.Line;
        size_t Count;
        do {
            Count = Feed(Decoder, Line, Bytes, Room);
            if (Decoder.HeaderReady && !Started) {
                // The file is made once its header is known to be sound.
                Started = true;
                Open = StartFormOutput(State, std::string_view(Decoder.Name, Decoder.NameLength), -1, FileForm::BinHex);
            }
            Write(State, Open, Bytes, Count);
        } while (Count == Room);
        if (Decoder.Stage == BinHexStage::Failed && Decoder.Fault == BinHexFault::NotBinHex) {
            // Prose where the data should start: the line is the scanner's.
            ReplayBodyLine(State);
            break;
        }
        if (!BinHexNeedsMore(Decoder))
            break;
    }
    if (!Started) {
        // Nothing to write: the header never came whole, or its CRC failed.
        if (Decoder.Fault != BinHexFault::NotBinHex) {
            State.SawEncoding = true;
            PrintErrorWithName(State, MessageId::FailedToDecode, std::string_view(Decoder.Name, Decoder.NameLength));
        }
        return;
    }
    if (!Open)
        return;
    FormEnding Ending = Decoder.Stage == BinHexStage::Done && Decoder.DataCrcOk ? FormEnding::Whole
                      : Decoder.Fault == BinHexFault::EndedEarly ? FormEnding::NotTerminated
                      : FormEnding::Damaged;
    bool CrcRead = Decoder.Stage == BinHexStage::ResourceFork || Decoder.Stage == BinHexStage::ResourceCrc
                || Decoder.Stage == BinHexStage::Closing || Decoder.Stage == BinHexStage::Done;
    const FormCheck Checks[] = {
        {CheckKind::Crc16, !CrcRead ? CheckResult::Absent : Decoder.DataCrcOk ? CheckResult::Ok : CheckResult::Mismatch},
        {CheckKind::Terminator, Decoder.Stage == BinHexStage::Done ? CheckResult::Ok : CheckResult::Absent}};
    EndFormOutput(State, Ending, "", Checks, 2);
    if (Decoder.ResourceLength > 0)
        PrintErrorWithName(State, MessageId::ResourceForkNotWritten, State.OutName.View());
    // Read whole but damaged: the transfer lost bytes, which the user is told as for the data fork.
    if (Decoder.ResourceLength > 0 && Decoder.Stage == BinHexStage::Done && !Decoder.ResourceCrcOk)
        ReportResourceCrcError(State, State.OutName.View());
}
