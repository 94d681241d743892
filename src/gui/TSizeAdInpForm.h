#pragma once
// The size adjustment dialog: the examiner picks the letter-size factor on
// the ladder. Opened from the parameters window's "Size adjustment" row.

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace zeltran {

class Session;

class TSizeAdInpForm : public QDialog {
    Q_OBJECT
public:
    TSizeAdInpForm(Session& session, QWidget* owner = nullptr);

    // Creates the dialog, shows it modally and releases it when it closes.
    // Returns the dialog's result (Accepted for OK).
    static int execute(Session& session, QWidget* owner);

    QLabel* ListLabel = nullptr;
    QListWidget* List = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void OKBtnClick();
    void CancelBtnClick();

private:
    void FormCreate();

    Session& m_session;
};

} // namespace zeltran
