#pragma once
// The about box: product, version and the platform the program runs on.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace zeltran {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Comments = nullptr; // the platform line
    QPushButton* OKButton = nullptr;

    // The program's icon: a small wagon wheel around a fixation point.
    static QPixmap programPixmap(int size);

private slots:
    void OKButtonClick();
};

// Shows the about box modally over owner; it frees itself when closed.
void ShowAboutBox(QWidget* owner);

} // namespace zeltran
