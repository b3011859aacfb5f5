#include "output/FormOutput.h"

#include "state/DecoderState.h"
#include "output/FinalOutput.h"
#include "output/OutputNames.h"
#include "output/OutputWriter.h"
#include "scan/HeaderLines.h"
#include "report/FileReport.h"
#include "text/Messages.h"

namespace {

void ReportForm(DecoderState& State, FileFate Fate, bool Written, const FormCheck* Checks, uint32_t CheckCount)
{
    FileReportRecord Record;
    Record.Name = Written && !State.ToStandardOutput ? State.OutName.View() : std::string_view();
    Record.InputName = State.BeginName.View();
    Record.Form = State.OutputForm;
    Record.Size = Written ? State.DecodedSize : 0;
    // A checksum or size of the bytes that differs fails the file, as it does a UU join's,
    // whichever console line the form printed for it.
    for (uint32_t I = 0; I < CheckCount; ++I) {
        AddCheck(Record, Checks[I].Kind, Checks[I].Result);
        if (Checks[I].Result == CheckResult::Mismatch && IsCheckOfTheBytes(Checks[I].Kind))
            Fate = FileFate::Failed;
    }
    Record.Fate = Fate;
    ReportFile(State, Record);
}

}  // namespace

bool StartFormOutput(DecoderState& State, std::string_view Name, int32_t Mode, FileForm Form)
{
    State.SawEncoding = true;
    State.OutputForm = Form;
    State.DecodedSize = 0;
    State.OutputDamaged = false;
    State.OutputTerminated = false;
    State.OutMode = Mode >= 0 ? static_cast<uint32_t>(Mode) : NewFileMode;
    bool Named = !Name.empty();
    if (Named) {
        TakeFormName(State, Name);
        // A name of nothing but folders and blanks names no file. A name from a form's own
        // header that cannot be used (".", "..", a folder's, an input's) is no reason to lose
        // the bytes either: the file is written as UNKNOWN.nnn. Begin lines keep their refusal.
        Named = !State.FileName.Empty()
                && (Form == FileForm::Xx || State.ToStandardOutput || NameCanBeUsed(State, State.FileName.View()));
    }
    if (Named) {
        if (!ChooseSingleName(State)) {
            PrintErrorWithName(State, MessageId::CanNotCreate, State.FileName.View());
            State.HaveName = false;
            ReportForm(State, FileFate::Failed, false, nullptr, 0);
            return false;
        }
    } else {
        State.OutName = UnknownFileName(State);
        if (Name.empty())
            State.BeginName.Length = 0;
    }
    bool Opened = OpenFinalOutput(State);
    if (!Opened)
        ReportForm(State, FileFate::Failed, false, nullptr, 0);
    State.HaveName = false;
    return Opened;
}

void EndFormOutput(DecoderState& State, FormEnding Ending, std::string_view Suffix, const FormCheck* Checks,
                   uint32_t CheckCount)
{
    // A failed write outranks the ending: Whole with OutputDamaged set is placed as not whole and
    // ends below as Incomplete, with RunFailed set.
    bool Whole = Ending == FormEnding::Whole && !State.OutputDamaged;
    if (!PlaceFinalOutput(State, Whole)) {
        PrintErrorWithName(State, MessageId::CanNotCreate, State.OutName.View());
        State.RunFailed = true;
        ReportForm(State, FileFate::Failed, false, Checks, CheckCount);
        return;
    }
    if (Ending == FormEnding::Mismatched && !State.OutputDamaged) {
        State.RunFailed = true;
        ReportForm(State, FileFate::Failed, true, Checks, CheckCount);
        return;
    }
    if (State.OutputDamaged || Ending == FormEnding::Damaged) {
        PrintErrorWithName(State, MessageId::FailedToDecode, State.OutName.View());
        State.RunFailed = true;
        ReportForm(State, FileFate::Incomplete, true, Checks, CheckCount);
        return;
    }
    if (Ending == FormEnding::NotTerminated) {
        PrintNotTerminated(State, State.OutName.View());
        State.RunFailed = true;
        ReportForm(State, FileFate::Incomplete, true, Checks, CheckCount);
        return;
    }
    PrintSuccess(State, State.OutName.View(), Suffix);
    ReportForm(State, FileFate::Whole, true, Checks, CheckCount);
}
