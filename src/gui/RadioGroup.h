#pragma once
// A captioned group of radio buttons with an item index, the radio group of
// the program's windows.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace zeltran {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    // The selected item, −1 when none.
    int ItemIndex() const;
    // Selects an item (−1 clears); emits nothing.
    void SetItemIndex(int index);
    int count() const;
    QRadioButton* item(int index) const;

signals:
    // The examiner clicked an item.
    void itemClicked(int index);

private:
    QButtonGroup* m_group;
};

} // namespace zeltran
