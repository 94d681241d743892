/*
 * Sets up a table view for single whole-row selection and editing by typing, and turns three keys
 * into signals instead of grid actions.
 */
#include "TNamesGrid.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace zeltran {

TNamesGrid::TNamesGrid(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("NamesDBGrid"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Double click is not an edit trigger, so it stays free for the doubleClicked signal.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(false);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
}

void TNamesGrid::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is removed so that Ins and Del on the numeric keypad count the same as the
    // main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
        emit insertPressed();
        return;
    }
    if (event->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
        emit ctrlDeletePressed();
        return;
    }
    // While a cell is being edited, Esc goes to the base view to cancel the edit.
    if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState) {
        emit escapePressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

} // namespace zeltran
