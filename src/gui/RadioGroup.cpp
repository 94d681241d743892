/*
 * Wraps a QButtonGroup in a captioned box, with one radio button per item in a vertical list. Each
 * button's id is its item's position, so ItemIndex and SetItemIndex both work in positions. Clicks
 * reach itemClicked through the group's idClicked. SetItemIndex changes the check without a click
 * and so emits nothing.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zeltran {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i), this);
        // The id i is the item's index, so checkedId gives the selected position, or -1 when
        // nothing is checked.
        m_group->addButton(b, i);
        layout->addWidget(b);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::itemClicked);
}

int RadioGroup::ItemIndex() const {
    return m_group->checkedId();
}

void RadioGroup::SetItemIndex(int index) {
    // An index with no button, such as -1 or one past the end, clears the selection instead.
    if (QAbstractButton* b = m_group->button(index)) {
        b->setChecked(true);
        return;
    }
    // Clearing needs a non-exclusive moment: an exclusive group keeps one checked.
    if (QAbstractButton* checked = m_group->checkedButton()) {
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

int RadioGroup::count() const {
    return int(m_group->buttons().size());
}

QRadioButton* RadioGroup::item(int index) const {
    return qobject_cast<QRadioButton*>(m_group->button(index));
}

} // namespace zeltran
