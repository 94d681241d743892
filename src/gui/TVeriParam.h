#pragma once
// The parameters window "Parameters & protocols": the settings of the next
// test, the stimulus type, the eye and the protocol. The front panel shows it
// modally before every test with OKBox visible (an Accepted result starts the
// test) and from its Parameters menu with OKBox hidden.
//
// What other windows use:
//  - StringGrid1: 8 rows × 2 columns; column 0 holds the labels, column 1 the
//    values, row k as ParamRow k (0 Size adjustment, 1 Stimulus duration,
//    2 Polarity, 3 Contrast, 4 Delay, 5 Test field radius, 6 Parafoveal ring,
//    7 Constant letter size). The results map prints these cells; retrieval
//    may write them (paramText / setParamText). Every showing and every
//    change made here rewrites column 1 from the session (UpdateParamGrid).
//  - rgStimType (items 0 Sloan letters, 1 Tumbling Es, 2 Landolt Cs): also kept
//    in Session::StimType; setStimType() chooses one as a click does.
//  - OKBox: show it before a test, hide it for adjusting only.
//  - rbJustOne / rbSeveral, rbGlob / rbManual: the protocol for Start.
//  - RadioGroup1 (items 0 Letter, 1 Word): the Manual protocol's target;
//    target() / setTarget(); a click emits targetChosen().

#include <QDialog>
#include <QLineEdit>
#include <QPointer>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace zeltran {

class RadioGroup;
class Session;
struct Forms;

class TVeriParam : public QDialog {
    Q_OBJECT
public:
    TVeriParam(Session& session, Forms& forms, QWidget* parent = nullptr);
    ~TVeriParam() override;

    // Rewrites the value column from the session.
    void UpdateParamGrid();
    // The value cell of a row (ParamRow), and writing it.
    QString paramText(int row) const;
    void setParamText(int row, const QString& text);

    int stimType() const;
    // Chooses a stimulus type as a click on it does (letter range included).
    void setStimType(int type);
    int target() const;
    // Chooses the target item without passing it on to the other windows.
    void setTarget(int item);
    // Puts grid index (0, or 1 with the parafoveal ring) in force as the
    // "Parafoveal ring?" row does, when it is not. False when it could not.
    bool SelectGrid(int index);

    // Controls, by the names the rest of the program uses.
    QTableWidget* StringGrid1 = nullptr;
    RadioGroup* rgStimType = nullptr;
    QGroupBox* OKBox = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lbEye = nullptr;
    QPushButton* btOK = nullptr;
    QGroupBox* ProtBox = nullptr;
    QRadioButton* rbJustOne = nullptr;
    QRadioButton* rbSeveral = nullptr;
    QGroupBox* PhasesBox = nullptr;
    QRadioButton* rbGlob = nullptr;
    QRadioButton* rbManual = nullptr;
    RadioGroup* RadioGroup1 = nullptr;
    QLabel* lbSpace = nullptr;
    QLineEdit* edSpace = nullptr;

signals:
    // The examiner chose the target item (0 Letter, 1 Word).
    void targetChosen(int item);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void FormShow();
    void StringGrid1Click(int row, int column);
    void btOKClick();
    void rbJustOneClick();
    void rbSeveralClick();
    void rbGlobClick(bool checked);
    void rbManualClick(bool checked);
    void RadioGroup1Click(int item);
    void edSpaceChange(const QString& text);
    void rgStimTypeClick(int item);
    void lbEyeClick();

private:
    friend class ParamCellDelegate;
    // Each change of the in-place edited text of rows 1 and 4.
    void StringGrid1SetEditText(int row, const QString& text);
    void createControls();
    // Enables the target group, shows the eye, refreshes the front panel.
    void FormPaint();
    void ChangeTestField();
    void SwitchTheGrid();
    void OpenSizeDialog();
    void OpenGrayLevels();
    void SaveOrDiscard();
    // Lays the test screen out again after the field or the grid changed.
    // The results map lays itself out whenever it is shown.
    void RelayoutWheels();

    Session& m_session;
    Forms& m_forms;
    QPointer<QLineEdit> m_editor; // the open in-place editor, if any
    int m_editorRow = -1;
    bool m_shortDurationTyped = false; // the duration typed is below one frame
    // Frames a second of the test screen's display (0 when unknown).
    double refreshRate() const;
};

} // namespace zeltran
