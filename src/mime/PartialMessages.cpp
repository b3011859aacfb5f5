#include "mime/PartialMessages.h"

#include "state/DecoderState.h"
#include "decode/DecodingPasses.h"
#include "multipart/Assembly.h"
#include "output/OutputNames.h"
#include "output/OutputWriter.h"
#include "posts/Articles.h"
#include "scan/LineReader.h"
#include "text/Messages.h"

namespace {

void DecodeJoinedMessage(DecoderState& State, const DecoderState::JoinedMessage& Joined)
{
    Platform& System = *State.System;
    FixedText<12> Name = TempFileName(Joined.Number);
    SystemName Path;
    FileHandle File;
    if (!MakeSystemName(Name.View(), Path) || System.OpenOutputRead(Path.Bytes, File) != IoOk) {
        PrintError(State, MessageId::ErrorOpeningTmp);
        return;
    }
    // Only the file the join wrote is read: one put in its place (a hard link to another file)
    // while the run went on is neither read nor deleted.
    FileIdentity Id;
    if (!Joined.IdKnown || !System.IdentifyOpen(File, Id) || !(Id == Joined.Id)) {
        System.Close(File);
        PrintError(State, MessageId::ErrorOpeningTmp);
        return;
    }
    size_t Limit = State.Reader.LineLimit;
    OpenReader(State.Reader, System, File);
    State.Reader.LineLimit = Limit;
    // The message starts afresh: nothing of the input it came in is open around it.
    State.Mime = MimeData{};
    State.ReplayLine = false;
    State.JustAnnounced = false;
    State.PendingTerminator = false;
    DecodeStream(State);
    CloseReader(State.Reader);
    System.Close(File);
    EndArticle(State);
    if (State.Decoding)
        FinishOutput(State);
    DeleteFile(State, Name.View());
}

}  // namespace

void DecodeJoinedMessages(DecoderState& State)
{
    // The joined messages are read as one pass, into one table: a message may hold parts of a
    // message in parts of its own (a gateway fragmenting a fragment), spread over several of
    // them, which join once the last comes in, behind the others.
    uint32_t Done = 0;
    while (Done < State.JoinedMessages.Count) {
        while (Done < State.JoinedMessages.Count)
            DecodeJoinedMessage(State, State.JoinedMessages.Items[Done++]);
        AssembleRemaining(State);
    }
    ReleaseArray(*State.System, State.JoinedMessages);
}
