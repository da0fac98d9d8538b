// Reads the logger's whole configuration, in service mode, into the operation's own model.
#include "link/operations.h"
#include "link/operationsteps.h"

namespace brevant {

void RetrieveConfiguration(const LinkContext& link, ConfigurationModel model,
                           OperationFrontEnd& frontEnd) {
    detail::OperationSteps op(OperationKind::Retrieval, link, model, frontEnd);
    ApplyRetrievalReset(model);
    op.Progress(3);
    op.Run([&] {
        op.OpenPortAt(model.PcCom.Port, model.PcCom.BaudRate);
        op.Progress(5);

        op.WakeUp();
        op.Guarded("Service\r", "Service mode started", 10);
        op.Progress(10);
        op.Wait(100);
        op.EmptyReply();

        op.Guarded("?\r", "OK", 60);
        op.ParseReply();
        op.Progress(20);
        op.EmptyReply();

        op.Wait(100);
        op.Guarded("SerialDriver?\r", "\r\nOK", 550);
        ParseSerialDriverList(link.receiveBuffer, model.SerialDriverList);
        op.ParseReply();
        op.Progress(40);
        op.EmptyReply();

        struct Query {
            const char* command;
            int pollLimit;
            bool settle;
            int progress;
        };
        static const Query queries[] = {
            {"Config1?\r", 350, false, 47}, {"Config2?\r", 350, false, 54},
            {"Config3?\r", 350, false, 59}, {"Config4?\r", 350, false, 66},
            {"Config5?\r", 350, false, 70}, {"EarlyWarning?\r", 350, false, 75},
            {"Modem?\r", 70, true, 80},     {"System?\r", 70, true, 90},
        };
        for (const Query& q : queries) {
            op.Wait(100);
            op.Guarded(q.command, "\r\nOK", q.pollLimit);
            if (q.settle) op.Wait(100);
            op.ParseReply();
            op.Progress(q.progress);
            op.EmptyReply();
        }
        op.Progress(95);

        op.LeaveServiceModeAndClose();
    });
    op.Finish(BusyRetrieve);
}

}  // namespace brevant
