#include "forms/modemview.h"

using namespace brevant;
using namespace brevant::forms;

namespace {

template <typename... Members>
auto ModemField(Members... members) {
    return ModelField(&ConfigurationModel::Modem, members...);
}

}  // namespace

CModemView::CModemView(CTalmarSetupDoc& document, OperationFrontEnd& frontEnd, QWidget* parent)
    : CFormView(document, frontEnd, Number, parent) {
    using M = ModemSettings;
    using OnTime = ModemOnTimeValue;
    AddRows({
        Row("ModemInterval", Edit(1058, Float(ModemField(&M::ModemInterval))), "hr"),
        // The minute is shown as the logger reported it and cannot be edited.
        Row("ModemOnTime",
            {Edit(1060, Unsigned(ModemField(&M::ModemOnTime, &OnTime::Hour))).Cell("hour").Chars(3),
             Edit(1069, Unsigned(ModemField(&M::ModemOnTime, &OnTime::Minute)))
                 .Cell("minute")
                 .Chars(3)
                 .Disabled()}),
        Row("ModemOnDuration", Edit(1061, Unsigned(ModemField(&M::ModemOnDuration))), "min"),
        Row("ModemPIN", Edit(1062, Text(ModemField(&M::ModemPIN))).Masked()),
        Row("APN", Edit(1063, Text(ModemField(&M::APN))).Wide()),
        Row("IP", Edit(1064, Text(ModemField(&M::IP))).Wide()),
        Row("EmailFrom", Edit(1065, Text(ModemField(&M::EmailFrom))).Wide()),
        Row("EmailTo", Edit(1070, Text(ModemField(&M::EmailTo))).Wide()),
        Row("UserName", Edit(1072, Text(ModemField(&M::UserName))).Wide()),
        Row("Password", Edit(1073, Text(ModemField(&M::Password))).Wide().Masked()),
        NextColumn(),
        Row("TimeServer", Edit(1074, Text(ModemField(&M::TimeServer))).Wide()),
        Row("TimeZone", Edit(1075, Signed(ModemField(&M::TimeZone))), "hr"),
        Row("ModemMode", DropDown(1109, Text(ModemField(&M::ModemMode)), Items(ModemModes))),
        Row("SMS Center", Edit(1067, Text(ModemField(&M::SmsCenter))).Wide()),
        Row("IPConnect", Edit(1076, Text(ModemField(&M::IPConnect))).Wide()),
        Row("IPConfig", Edit(1077, Text(ModemField(&M::IPConfig))).Wide()),
        Row("UserNameConfig", Edit(1068, Text(ModemField(&M::UserNameConfig))).Wide()),
        Row("PasswordConfig", Edit(1071, Text(ModemField(&M::PasswordConfig))).Wide().Masked()),
        Row("UserNameApn", Edit(1078, Text(ModemField(&M::UserNameApn))).Wide()),
        Row("PasswordApn", Edit(1079, Text(ModemField(&M::PasswordApn))).Wide().Masked()),
    });

    // The numbers first, so a rejected one stops the save before any text or PC COM setting
    // of this form is stored.
    FinishForm(WithPcCom({1058, 1060, 1069, 1061, 1075, 1062, 1063, 1064, 1072, 1073, 1065,
                          1070, 1074, 1109, 1067, 1076, 1077, 1068, 1071, 1078, 1079}));
}
