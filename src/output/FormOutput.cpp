#include "output/FormOutput.h"

#include "state/DecoderState.h"
#include "output/FinalOutput.h"
#include "output/OutputNames.h"
#include "output/OutputWriter.h"
#include "scan/HeaderLines.h"
#include "text/Messages.h"

bool StartFormOutput(DecoderState& State, std::string_view Name, int32_t Mode)
{
    State.SawEncoding = true;
    State.DecodedSize = 0;
    State.OutputDamaged = false;
    State.OutputTerminated = false;
    State.OutMode = Mode >= 0 ? static_cast<uint32_t>(Mode) : NewFileMode;
    bool Named = !Name.empty();
    if (Named) {
        TakeFormName(State, Name);
        // A name of nothing but folders and blanks names no file.
        Named = !State.FileName.Empty();
    }
    if (Named) {
        if (!ChooseSingleName(State)) {
            PrintErrorWithName(State, MessageId::CanNotCreate, State.FileName.View());
            State.HaveName = false;
            return false;
        }
    } else {
        State.OutName = UnknownFileName(State);
    }
    bool Opened = OpenFinalOutput(State);
    if (Opened && Named)
        NoteSingleOutput(State);
    State.HaveName = false;
    return Opened;
}

void EndFormOutput(DecoderState& State, FormEnding Ending, std::string_view Suffix)
{
    bool Whole = Ending == FormEnding::Whole && !State.OutputDamaged;
    if (!PlaceFinalOutput(State, Whole)) {
        PrintErrorWithName(State, MessageId::CanNotCreate, State.OutName.View());
        State.RunFailed = true;
        return;
    }
    if (Ending == FormEnding::Mismatched && !State.OutputDamaged) {
        State.RunFailed = true;
        return;
    }
    if (State.OutputDamaged || Ending == FormEnding::Damaged) {
        PrintErrorWithName(State, MessageId::FailedToDecode, State.OutName.View());
        State.RunFailed = true;
        return;
    }
    if (Ending == FormEnding::NotTerminated) {
        PrintNotTerminated(State, State.OutName.View());
        State.RunFailed = true;
        return;
    }
    PrintSuccess(State, State.OutName.View(), Suffix);
}
