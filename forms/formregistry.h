// Every form of the window in one table: its number, its toolbar button (caption, command and
// Ctrl+digit key), the caption of its group and the control numbers of its PC COM group. The
// toolbar, the forms' frame, the comparison and the settings navigator all read it, so a new
// form is one row here and one case in the form factory.
#pragma once

#include <array>

namespace brevant {

// The control numbers of a form's PC COM group; they differ from form to form.
struct PcComControls {
    int port;
    int baudRate;
    int setSystemTime;
    int device;
    int progress;
    int send;
    int retrieve;
};

struct FormRegistration {
    int number;
    const char* caption;       // the toolbar button's, and how the program names the form
    int command;               // the toolbar button's command number
    char key;                  // the button's key is Ctrl with this digit
    const char* groupCaption;  // the form's group; nullptr for a form without the frame
    PcComControls pcCom;
};

// In the order of the toolbar's buttons. The command numbers do not follow the form order:
// LiveView's lies between Serial's and Internal's. The live view has no PC COM group.
inline constexpr std::array<FormRegistration, 9> FormRegistry = {{
    {1, "Analog", 32771, '1', "ANALOG", {1103, 1105, 1107, 1108, 1504, 1505, 1506}},
    {2, "Digital", 32772, '2', "DIGITAL", {1103, 1105, 1107, 1108, 1507, 1508, 1509}},
    {3, "Serial", 32773, '3', "SERIAL", {1103, 1105, 1107, 1108, 1522, 1523, 1524}},
    {4, "Internal", 32775, '4', "INTERNAL", {1103, 1105, 1107, 1110, 1513, 1514, 1515}},
    {5, "Output", 32776, '5', "OUTPUT", {1103, 1105, 1111, 1115, 1519, 1520, 1521}},
    {6, "EWS", 32777, '6', "EARLY WARNING SYSTEM", {1103, 1105, 1171, 1210, 1510, 1511, 1512}},
    {7, "System", 32778, '7', "SYSTEM", {1103, 1105, 1107, 1108, 1501, 1502, 1503}},
    {8, "Modem", 32779, '8', "MODEM", {1103, 1105, 1107, 1108, 1516, 1517, 1518}},
    {9, "LiveView", 32774, '9', nullptr, {}},
}};

// The form with this number, or nullptr.
constexpr const FormRegistration* FindForm(int number) {
    for (const FormRegistration& form : FormRegistry) {
        if (form.number == number) return &form;
    }
    return nullptr;
}

}  // namespace brevant
