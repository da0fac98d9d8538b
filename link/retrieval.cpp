// Reads the logger's whole configuration, in service mode, into the operation's own model.
#include <bitset>
#include <utility>

#include "link/operations.h"
#include "link/operationsteps.h"

namespace brevant {

namespace {

// One bit for each of the eight sections; RetrieveSections masks requests with it, so higher bits
// are dropped.
constexpr unsigned AllSections = 0xFF;

// The model is taken by value, so the caller's copy is not changed by what the logger answers.
void Retrieve(const LinkContext& link, ConfigurationModel model, unsigned sections,
              OperationFrontEnd& frontEnd) {
    detail::OperationSteps op(OperationKind::Retrieval, link, model, frontEnd);
    ApplyRetrievalReset(model);
    op.Progress(3);
    op.Run([&] {
        op.OpenPortAt(model.PcCom.Port, model.PcCom.BaudRate);
        op.Progress(5);

        op.WakeUp();
        op.EnterServiceMode(10);
        op.Progress(10);
        op.Wait(100);
        op.EmptyReply();

        // One count a query: the identity and the driver list, then each section asked for.
        const int queryCount =
            static_cast<int>(std::bitset<8>(sections).count()) + (sections == AllSections ? 2 : 0);
        // All sections give 8 + 2 = 10 queries; a mask of SectionModem and SectionSystem gives 2
        // and skips the identity and driver-list queries.
        int query = 0;
        const auto nextQuery = [&] { op.Phase(detail::ReadingPhase, ++query, queryCount); };

        // The identity and driver list are asked for only on a full retrieval, not when some
        // sections are picked.
        if (sections == AllSections) {
            nextQuery();
            op.Guarded("?\r", "OK", 60);
            op.ParseReply();
            op.Progress(20);
            op.EmptyReply();

            op.Wait(100);
            nextQuery();
            op.Guarded("SerialDriver?\r", "\r\nOK", 550);
            ParseSerialDriverList(link.receiveBuffer, model.SerialDriverList);
            op.ParseReply();
            op.Progress(40);
            op.EmptyReply();
        }

        struct Query {
            ConfigurationSection section;
            const char* command;
            const char* what;  // what the block holds, as the user knows it
            int pollLimit;
            bool settle;
            int progress;
        };
        // Sent in table order; the progress values rise from 47 to 90, so each answered block
        // moves the bar forward and a skipped section leaves it where it was. Modem and System
        // wait a further 100 ms after their reply before it is parsed.
        static const Query queries[] = {
            {SectionAnalog, "Config1?\r", "the analog inputs", 350, false, 47},
            {SectionDigitalInternal, "Config2?\r", "the digital and internal inputs", 350, false,
             54},
            {SectionSerial, "Config3?\r", "the serial inputs", 350, false, 59},
            {SectionOutputs, "Config4?\r", "the outputs", 350, false, 66},
            {SectionPolynomials, "Config5?\r", "the polynomials", 350, false, 70},
            {SectionEarlyWarning, "EarlyWarning?\r", "the early warning", 350, false, 75},
            {SectionModem, "Modem?\r", "the modem", 70, true, 80},
            {SectionSystem, "System?\r", "the system settings", 70, true, 90},
        };
        for (const Query& q : queries) {
            if ((sections & q.section) == 0) continue;
            nextQuery();
            op.Wait(100);
            op.Guarded(q.command, "\r\nOK", q.pollLimit);
            if (q.settle) op.Wait(100);
            const int settings = op.ParseReply();
            // Every block holds settings: an OK alone would leave its part of the model at
            // the defaults, to be saved or compared as if the logger held them.
            if (op.linkError() == LinkOk && settings == 0) {
                std::string command = q.command;
                // Drops the trailing carriage return, so the message names "Config1?" rather than
                // the raw command.
                command.pop_back();
                op.linkError() = LinkNoExpectedResponse;
                op.outcome().linkErrorCause = "The logger answered \"" + command + "\" (" + q.what +
                                              ") with no configuration line.";
            }
            op.Progress(q.progress);
            op.EmptyReply();
        }
        op.Progress(95);

        op.LeaveServiceModeAndClose();
    });
    // Called after Run whether the steps succeeded or not.
    op.Finish(BusyRetrieve);
}

}  // namespace

void RetrieveConfiguration(const LinkContext& link, ConfigurationModel model,
                           OperationFrontEnd& frontEnd) {
    Retrieve(link, std::move(model), AllSections, frontEnd);
}

void RetrieveSections(const LinkContext& link, ConfigurationModel model, unsigned sections,
                      OperationFrontEnd& frontEnd) {
    // A mask with none of the eight bits still opens the port and enters and leaves service mode,
    // with a query count of 0 and no section asked for.
    Retrieve(link, std::move(model), sections & AllSections, frontEnd);
}

}  // namespace brevant
