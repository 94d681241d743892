/*
 * Builds the text of the results windows' information panel. Parameter values are read from column
 * 1 of the parameters window's grid, which is found by object name. When there is no such grid,
 * fromSession formats the same row from the session instead. SubjectInfoLines and
 * ParameterInfoLines pair those values with the label tables defined here, matching them by row
 * index.
 */
#include "ResultsInfo.h"

#include "Forms.h"
#include "ParameterRules.h"
#include "Session.h"
#include "SharedRoutines.h"
#include "TMainForm.h"
#include "TVeriParam.h"

#include <QTableWidget>

#include <algorithm>

namespace zeltran {

// Entry k labels row k of the front panel's subject grid.
const std::array<const char*, 7> InfoLabels = {
    "Name: ", "Patient ID: ", "Test #: ", "Opt. Correction: ", "Eye: ", "Dilated? ", "Date: "};
// Entry k labels row k of the parameter grid. Entry 4 is empty because ParameterInfoLines skips
// that row.
const std::array<const char*, 8> ParamShortLabels = {
    "Size adj.: ",       "Durat.(sec): ",   "Polar.: ",          "Type: ", "",
    "Field rad.(deg): ", "Parafov. ring? ", "Const. Let. Size? "};

namespace {

QTableWidget* paramGrid(const Forms& forms) {
    if (!forms.VeriParam)
        return nullptr;
    // The grid is looked up by name on every call. A grid under any other name gives null, and
    // every cell then comes from the session.
    return forms.VeriParam->findChild<QTableWidget*>(QStringLiteral("StringGrid1"));
}

QString fromSession(const Session& s, int row) {
    switch (row) {
    case 0:
        return FormatFixed2(s.SizeAdjust);
    case 1:
        // Formats with four decimals in a width of six, so 0.25 becomes "0.2500".
        return QString::asprintf("%6.4f", double(s.StimDuration));
    case 2:
        return PolarityText(s.myForegrInd, s.myBackgrInd);
    case 3:
        // A contrast of exactly zero leaves the cell empty.
        return s.Contrast == 0 ? QString() : FormatFixed2(s.Contrast);
    case 4:
        return FormatFixed2(s.DelayScale);
    case 5:
        return FormatFixed2(s.MaxEccent);
    case 6:
        return s.ManualMode ? QStringLiteral("N/A")
                            : QString::fromLatin1(NoYes[s.GridIndex ? 1 : 0]);
    case 7:
        return QString::fromLatin1(NoYes[s.ConstLetSize ? 1 : 0]);
    default:
        return {};
    }
}

} // namespace

QString ParamGridCell(const Session& s, const Forms& forms, int row) {
    if (const QTableWidget* grid = paramGrid(forms)) {
        const QTableWidgetItem* item = grid->item(row, 1);
        // When the grid exists, a missing item gives empty text rather than falling back to the
        // session.
        return item ? item->text() : QString();
    }
    return fromSession(s, row);
}

bool SetParamGridCell(Forms& forms, int row, const QString& text) {
    QTableWidget* grid = paramGrid(forms);
    // Column 1 must exist. A missing grid or a row out of range writes nothing and returns false.
    if (!grid || row < 0 || row >= grid->rowCount() || grid->columnCount() < 2)
        return false;
    if (QTableWidgetItem* item = grid->item(row, 1))
        item->setText(text);
    else
        grid->setItem(row, 1, new QTableWidgetItem(text));
    return true;
}

QStringList SubjectInfoLines(const Forms& forms) {
    QStringList lines;
    const QTableWidget* grid = forms.MainForm ? forms.MainForm->StringGrid1 : nullptr;
    for (int k = 0; k < int(InfoLabels.size()); ++k) {
        // A missing grid still gives seven lines, each a label with an empty value.
        const QTableWidgetItem* item = grid ? grid->item(k, 1) : nullptr;
        lines << QString::fromLatin1(InfoLabels[k]) + (item ? item->text() : QString());
    }
    return lines;
}

QStringList ParameterInfoLines(const Session& s, const Forms& forms, const QString& sizeAdjust) {
    QStringList lines;
    for (int k = 0; k < int(ParamShortLabels.size()); ++k) {
        if (k == 4)
            continue; // the delay after a key click is not shown
        // Row 0 uses sizeAdjust when it is given. Row 3's grid text is then replaced by the
        // stimulus type name, with the index clamped to 0..2 so it stays inside StimTypeNames.
        QString value = k == 0 && !sizeAdjust.isEmpty() ? sizeAdjust : ParamGridCell(s, forms, k);
        if (k == 3)
            value = QString::fromLatin1(StimTypeNames[std::clamp(s.StimType, 0, 2)]);
        lines << QString::fromLatin1(ParamShortLabels[k]) + value;
    }
    return lines;
}

QString ContrastCaption(const Session& s, const Forms& forms) {
    return QStringLiteral("Diminished contrast ") + ParamGridCell(s, forms, 3);
}

// The warning is hidden only when both "G0" and "G15" occur. For example, "Polar.: G15/G0" hides
// it, while "Polar.: G3/G15" shows it.
bool ContrastWarningVisible(const QString& polarityLine) {
    return !(polarityLine.contains(QStringLiteral("G0")) &&
             polarityLine.contains(QStringLiteral("G15")));
}

} // namespace zeltran
