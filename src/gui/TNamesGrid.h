#pragma once
// The grid of the names list ("NamesDBGrid"): whole rows, one at a time,
// edited by typing (a double click chooses, it does not edit). Its keys are
// reported to the list that holds it: Ins inserts, Ctrl+Del deletes, Esc
// leaves the list.

#include <QTableView>

namespace zeltran {

class TNamesGrid : public QTableView {
    Q_OBJECT
public:
    explicit TNamesGrid(QWidget* parent = nullptr);

signals:
    void insertPressed();
    void ctrlDeletePressed();
    void escapePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace zeltran
