// Tells the logger to restore its own defaults and reads its answer into the operation's model.
#include "link/operations.h"
#include "link/operationsteps.h"

namespace brevant {

namespace detail {

void DefaultResetSteps(OperationSteps& op, ConfigurationModel& model) {
    op.OpenPortAt(model.PcCom.Port, model.PcCom.BaudRate);
    op.Progress(10);

    op.WakeUp();
    op.Progress(20);
    op.EnterServiceMode(10);
    op.Progress(50);
    op.Wait(100);
    op.EmptyReply();

    // The logger answers with its default configuration's lines, then OK; whatever part
    // of that arrived is taken, also when the OK did not.
    op.Phase(ResettingPhase);
    op.Guarded("SetDefaultConfig\r", "OK", 100);
    op.ParseReply();
    op.Progress(70);
    op.EmptyReply();
    op.Progress(90);

    op.LeaveServiceModeAndClose();
}

}  // namespace detail

void ResetToDefaultConfiguration(const LinkContext& link, ConfigurationModel model,
                                 OperationFrontEnd& frontEnd) {
    detail::OperationSteps op(OperationKind::DefaultReset, link, model, frontEnd);
    op.Progress(3);
    op.Run([&] { detail::DefaultResetSteps(op, model); });
    op.Finish(BusyDefaultReset);
}

}  // namespace brevant
