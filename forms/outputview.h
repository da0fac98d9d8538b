// The outputs form: the 32 computed outputs, each with the input it is computed from, its
// statistics, the polynomial applied to it and its alias, and the 16 polynomials in a table of
// their own. Choosing a sensor's input copies the sensor's calibration into a free polynomial.
#pragma once

#include <array>
#include <optional>

#include <QStringList>

#include "forms/formview.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class COutputView : public CFormView {
    Q_OBJECT

public:
    static constexpr int Number = 5;

    COutputView(brevant::CTalmarSetupDoc& document, QWidget* parent = nullptr);

    // Rebuilds the INPUT lists from the inputs configured now, and shows in each the output's
    // stored input as ShownReference makes it.
    void OnUpdate() override;

    // The user chose an entry in the INPUT list of output row (0 for OUT1). For an analog or
    // digital input with a sensor of the catalogue, the sensor's coefficients go into the first
    // free polynomial, which the row's POLY list then selects, and VECT follows the sensor. Only
    // the controls change; the model receives them at the next Save.
    void OnInputSelected(int row);

    // Writes the coefficients of catalogue entry sensor into the first polynomial whose four
    // boxes each read exactly "0", and returns its index (0 for P1); nothing when every
    // polynomial is taken.
    std::optional<int> FillFreePolynomial(int sensor);

    // The polynomial that FillFreePolynomial filled last; nothing before the first fill.
    std::optional<int> ChosenPolynomial() const { return chosenPolynomial_; }

protected:
    // A stored input shows as it stands, or as the entry that is it with its sensor's name
    // ("A1" as "A1_PT100"); a save of the field as shown keeps the stored text.
    QString ShownReference(const QWidget* control, const QString& stored) const override;

private:
    // The input references offered by every INPUT list, in the order the logger's inputs are
    // listed.
    QStringList InputReferences() const;

    struct OutputRow {
        QComboBox* input;
        QCheckBox* vect;
        QComboBox* poly;
    };
    std::array<OutputRow, brevant::OutputChannels> rows_{};
    std::array<std::array<QLineEdit*, 4>, brevant::Polynomials> coefficients_{};
    std::optional<int> chosenPolynomial_;
};
