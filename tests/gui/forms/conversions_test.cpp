// The conversions between a form's fields and the model: one table of what a user may type
// into a field of each kind and what the model then holds, and how a float field shows a value.
#include <QTest>

#include <string>

#include "forms/conversions.h"
#include "tests/qtest/qtestsuites.h"

using brevant::BindingKind;

// Registering BindingKind as a metatype lets QTest::addColumn and QFETCH carry it as a data
// column.
Q_DECLARE_METATYPE(BindingKind)

namespace {

// The value the model receives, written out; nothing when the text is rejected.
std::optional<std::string> Stored(BindingKind kind, const std::string& text) {
    // Each numeric kind parses the text and writes the result out. A float is written through
    // FormatFloatField, so the stored string is what the field would show. Text and Flag are never
    // parsed here and always give nullopt, so a row of those kinds could only expect rejection.
    switch (kind) {
        case BindingKind::Signed:
            if (auto v = brevant::ParseSignedField(text)) return std::to_string(*v);
            break;
        case BindingKind::Unsigned:
            if (auto v = brevant::ParseUnsignedField(text)) return std::to_string(*v);
            break;
        case BindingKind::Byte:
            if (auto v = brevant::ParseByteField(text)) return std::to_string(*v);
            break;
        case BindingKind::Float:
            if (auto v = brevant::ParseFloatField(text)) return brevant::FormatFloatField(*v);
            break;
        case BindingKind::Text:
        case BindingKind::Flag: break;
    }
    return std::nullopt;
}

}  // namespace

// One table-driven test of parsing and one of float display; each row of a _data function runs its
// test once.
class ConversionsTest : public QObject {
    Q_OBJECT

private slots:
    void savingAFieldStoresOrRejectsIt_data();
    void savingAFieldStoresOrRejectsIt();
    void aFloatFieldShowsSixSignificantDigits_data();
    void aFloatFieldShowsSixSignificantDigits();
};

// The rows fix the rules: blanks and tabs around a number are dropped, but a blank inside is
// rejected; a sign on zero is rejected while "0" and "00" are accepted; hexadecimal, commas and
// decimal points in integers are rejected.
void ConversionsTest::savingAFieldStoresOrRejectsIt_data() {
    QTest::addColumn<BindingKind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");  // empty: rejected with the kind's message

    const auto S = BindingKind::Signed;
    const auto U = BindingKind::Unsigned;
    const auto B = BindingKind::Byte;
    const auto F = BindingKind::Float;
    QTest::newRow("signed, blanks and tabs around") << S << " \t12\t "
                                                    << "12";
    QTest::newRow("signed, a letter after") << S << "12a"
                                            << "";
    QTest::newRow("signed, a blank inside") << S << "1 2"
                                            << "";
    QTest::newRow("signed, empty") << S << ""
                                   << "";
    QTest::newRow("signed, blanks only") << S << "   "
                                         << "";
    QTest::newRow("signed, sign alone") << S << "-"
                                        << "";
    // Rejected although "+7" is accepted: a sign is allowed only on a value other than zero.
    QTest::newRow("signed, +0") << S << "+0"
                                << "";
    QTest::newRow("signed, -0") << S << "-0"
                                << "";
    QTest::newRow("signed, 0") << S << "0"
                               << "0";
    QTest::newRow("signed, 00") << S << "00"
                                << "0";
    QTest::newRow("signed, negative") << S << "-5"
                                      << "-5";
    QTest::newRow("signed, plus sign") << S << "+7"
                                       << "7";
    QTest::newRow("signed, hexadecimal") << S << "0x10"
                                         << "";
    QTest::newRow("signed, decimal point") << S << "1.5"
                                           << "";
    // Signed fields clamp rather than reject: 99999999999 is beyond the 32-bit range, so
    // 2147483647 is stored. Even thirty digits clamp, so the parse cannot overflow into a failure.
    QTest::newRow("signed, clamped up") << S << "99999999999"
                                        << "2147483647";
    QTest::newRow("signed, clamped down") << S << "-99999999999"
                                          << "-2147483648";
    QTest::newRow("signed, far beyond") << S << "123456789012345678901234567890"
                                        << "2147483647";
    QTest::newRow("unsigned, negative") << U << "-5"
                                        << "";
    QTest::newRow("unsigned, largest") << U << "4294967295"
                                       << "4294967295";
    QTest::newRow("unsigned, clamped") << U << "99999999999"
                                       << "4294967295";
    QTest::newRow("unsigned, 00") << U << "00"
                                  << "0";
    QTest::newRow("unsigned, +0") << U << "+0"
                                  << "";
    QTest::newRow("byte, largest") << B << "255"
                                   << "255";
    // Unlike signed and unsigned fields, a byte field rejects values outside 0 to 255 instead of
    // clamping them: 256, 300 and 99999999999 all fail.
    QTest::newRow("byte, 256") << B << "256"
                               << "";
    QTest::newRow("byte, 300") << B << "300"
                               << "";
    QTest::newRow("byte, far beyond") << B << "99999999999"
                                      << "";
    QTest::newRow("byte, negative") << B << "-1"
                                    << "";
    QTest::newRow("byte, blanks around") << B << " 7 "
                                         << "7";
    QTest::newRow("float, six digits") << F << "2500.12"
                                       << "2500.12";
    QTest::newRow("float, blanks around") << F << " 12 "
                                          << "12";
    QTest::newRow("float, 0") << F << "0"
                              << "0";
    // "0.0" is accepted and stored as "0", yet ".0" is rejected while ".5" is accepted as 0.5, and
    // any signed zero is rejected.
    QTest::newRow("float, 0.0") << F << "0.0"
                                << "0";
    QTest::newRow("float, .0") << F << ".0"
                               << "";
    QTest::newRow("float, -0") << F << "-0"
                               << "";
    QTest::newRow("float, +0.0") << F << "+0.0"
                                 << "";
    QTest::newRow("float, half") << F << "0.5"
                                 << "0.5";
    QTest::newRow("float, no leading digit") << F << ".5"
                                             << "0.5";
    QTest::newRow("float, trailing point") << F << "3."
                                           << "3";
    QTest::newRow("float, exponent") << F << "-2.5e3"
                                     << "-2500";
    QTest::newRow("float, exponent without digits") << F << "1e"
                                                    << "";
    QTest::newRow("float, comma") << F << "1,5"
                                  << "";
    QTest::newRow("float, empty") << F << ""
                                  << "";
    // 1e39 is beyond the largest float (about 3.4e38), so it is rejected rather than stored as
    // infinity; nan, inf and hexadecimal floats are rejected too.
    QTest::newRow("float, beyond a float") << F << "1e39"
                                           << "";
    QTest::newRow("float, nan") << F << "nan"
                                << "";
    QTest::newRow("float, inf") << F << "inf"
                                << "";
    QTest::newRow("float, hexadecimal") << F << "0x1p3"
                                        << "";
}

// An empty stored column means nullopt is expected; otherwise the result must exist and match the
// text exactly.
void ConversionsTest::savingAFieldStoresOrRejectsIt() {
    QFETCH(BindingKind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, stored);

    const std::optional<std::string> result = Stored(kind, typed.toStdString());
    if (stored.isEmpty()) {
        // On failure the message shows what was stored, to make the wrong acceptance visible.
        QVERIFY2(!result, ("stored " + result.value_or("")).c_str());
    } else {
        QVERIFY(result);
        QCOMPARE(QString::fromStdString(*result), stored);
    }
}

// Display keeps six significant digits and switches to an exponent for large or small values:
// 1234567 gives 1.23457e+06 and 0.00001 gives 1e-05.
void ConversionsTest::aFloatFieldShowsSixSignificantDigits_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("rounded to six digits") << 2500.123f << "2500.12";
    QTest::newRow("whole") << 2500.0f << "2500";
    QTest::newRow("fraction") << 0.25f << "0.25";
    QTest::newRow("zero") << 0.0f << "0";
    // Negative zero shows as "0", so the shown text never carries the signed zero that parsing
    // rejects.
    QTest::newRow("negative zero") << -0.0f << "0";
    QTest::newRow("negative") << -0.5f << "-0.5";
    QTest::newRow("large: exponent") << 1234567.0f << "1.23457e+06";
    QTest::newRow("small: exponent") << 0.00001f << "1e-05";
}

// Besides the shown text, every row checks a round trip. For example, 2500.123f shows "2500.12",
// which parses to a slightly different float that still shows "2500.12".
void ConversionsTest::aFloatFieldShowsSixSignificantDigits() {
    QFETCH(float, value);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(brevant::FormatFloatField(value)), shown);
    // What a field shows, saved again, shows the same.
    const auto reread = brevant::ParseFloatField(brevant::FormatFloatField(value));
    // Every shown form must parse back, including exponent forms such as 1.23457e+06; otherwise
    // saving an unchanged field would reject it.
    QVERIFY(reread);
    QCOMPARE(QString::fromStdString(brevant::FormatFloatField(*reread)), shown);
}

BREVANT_QTEST(ConversionsTest);
#include "conversions_test.moc"
