#include "forms/systemview.h"

#include <QPushButton>

using namespace brevant;
using namespace brevant::forms;

namespace {

constexpr int SetDefaultConfigButton = 1582;

template <typename... Members>
auto SystemField(Members... members) {
    return ModelField(&ConfigurationModel::System, members...);
}

}  // namespace

CSystemView::CSystemView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd, QWidget* parent)
    : CFormView(document, frontEnd, Number, parent) {
    using S = SystemSettings;
    AddRows({
        Row("SN", Edit(1525, Text(SystemField(&S::SN))).Disabled()),
        Row("Firmware", Edit(1542, Text(SystemField(&S::Firmware))).Chars(20).Disabled()),
        Row("Name", Edit(1526, Text(SystemField(&S::Name))).Chars(20)),
        Row("MeasInterval", Edit(1527, Signed(SystemField(&S::MeasInterval))), "sec"),
        Row("MeasDelay", Edit(1528, Byte(SystemField(&S::MeasDelay))), "sec"),
        Row("LogInterval", Edit(1529, Signed(SystemField(&S::LogInterval))), "sec"),
        Row("RepInterval", Edit(1530, Signed(SystemField(&S::RepInterval))), "sec"),
        Row("Vref", Edit(1531, Float(SystemField(&S::Vref))).Disabled(), "mV"),
        Row("Serial1", DropDown(1532, Text(SystemField(&S::Serial1)), Items(LoggerBaudRates)),
            "bps"),
        Row("Serial2", DropDown(1533, Text(SystemField(&S::Serial2)), Items(LoggerBaudRates)),
            "bps"),
        NextColumn(),
        Row("DataFormat", DropDown(1534, Text(SystemField(&S::DataFormat)), Items(DataFormats))),
        Row("RS485", Check(1074, Flag(SystemField(&S::RS485))).Disabled()),
        Row("RS485Address", Edit(1535, Text(SystemField(&S::RS485Address)))),
        Row("Echo", Check(1076).Disabled()),
        Row("Poll", Check(1077).Disabled()),
        // Enabled by the control-state rule once the form has been shown.
        Row("EWS", Check(1075, Flag(SystemField(&S::EWS))).Disabled()),
        Row("Date",
            {Edit(1536, Text(SystemField(&S::Date, &DateText::Day))).Cell("day").Chars(3),
             Edit(1537, Text(SystemField(&S::Date, &DateText::Month))).Cell("month").Chars(3),
             Edit(1538, Text(SystemField(&S::Date, &DateText::Year))).Cell("year").Chars(5)}),
        Row("Time",
            {Edit(1539, Text(SystemField(&S::Time, &TimeText::Hour))).Cell("hour").Chars(3),
             Edit(1540, Text(SystemField(&S::Time, &TimeText::Minute))).Cell("minute").Chars(3),
             Edit(1541, Text(SystemField(&S::Time, &TimeText::Second))).Cell("second").Chars(3),
             Check(1109, Flag(SystemField(&S::SetTime)), "Set Time")}),
    });
    QPushButton* setDefaultConfig = AddGroupButton(SetDefaultConfigButton, "Set Default Config");
    connect(setDefaultConfig, &QPushButton::clicked, this, &CSystemView::SetDefaultConfigRequested);

    // The numbers first, so a rejected one stops the save before any text, flag or PC COM
    // setting of this form is stored.
    FinishForm({1531,         1527,
                1528,         1529,
                1530,         1525,
                1526,         1532,
                1533,         1539,
                1540,         1541,
                1536,         1537,
                1538,         PcCom().baudRate,
                PcCom().port, PcCom().setSystemTime,
                1109,         1535,
                1074,         1534,
                1075,         PcCom().device,
                1542});
}

void CSystemView::OnUpdate() {
    Load();
    Document().ApplyControlStates();
}

void CSystemView::ApplyControlStateRules() {
    // RS485 only shows what the logger reported; Echo and Poll show nothing.
    ApplyRules({{1075, ControlAction::EnableAndShow}});
}
