#include "output/FinalOutput.h"

#include <string_view>

#include "state/DecoderState.h"
#include "output/OutputNames.h"
#include "output/OutputWriter.h"
#include "text/Messages.h"

namespace {

bool IsPlainName(std::string_view Name)
{
    return !Name.empty() && Name != "." && Name != ".." && Name.find('/') == std::string_view::npos
        && Name.find('\0') == std::string_view::npos;
}

}  // namespace

bool OpenFinalOutput(DecoderState& State)
{
    std::string_view Name = State.OutName.View();
    if (IsPlainName(Name) && !IsPendingTempName(State, Name)) {
        OpenOutput(State, Name);
        if (State.LastIoError == IoOk)
            return true;
    }
    PrintErrorWithName(State, MessageId::CanNotCreate, Name);
    return false;
}
