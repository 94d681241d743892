#include "AsciiImportCommand.h"

#include "AsciiImport.h"
#include "DataBase.h"
#include "FileDialog.h"
#include "Forms.h"
#include "MessageBox.h"
#include "Session.h"
#include "TMainForm.h"
#include "TNamesGrid.h"
#include "TNamesListBox.h"
#include "TextFile.h"

#include <cstdint>

namespace zeltran {

void ImportTestInASCII(Session& s, Forms& forms, QWidget* parent) {
    const QString path =
        FileDialog::getOpenFileName(parent, QStringLiteral("Load a file with a test in ASCII"),
                                    QStringLiteral("Text file|*.*"));
    if (path.isEmpty())
        return;
    QString why;
    std::optional<QByteArray> bytes;
    // A data base file is never opened here: that would take its locks away.
    if (forms.Db && forms.Db->isDataBaseFile(path))
        why = QStringLiteral("it is a file of the data base itself");
    else if (bytes = ReadWholeFile(path); !bytes)
        why = QStringLiteral("the file cannot be read");
    const std::optional<AsciiTest> test = bytes ? ReadAsciiTest(*bytes, &why) : std::nullopt;
    if (!test) {
        // Refused whole: nothing of the file reaches the session. The
        // reason names the line and the value, as zeltran-cli does.
        MessageBox::show(CannotProcessText(path) + QStringLiteral("\n\r") + why,
                         MessageBox::Kind::Error);
        return;
    }
    ApplyAsciiTest(s, *test);
    const ImportOutcome outcome =
        forms.Db ? ImportNameAndStore(*forms.Db, s, path) : ImportOutcome::NotStored;
    TMainForm* panel = forms.MainForm;
    if (!panel)
        return;
    switch (outcome) {
    case ImportOutcome::Stored:
        panel->SubjectChosen();
        break;
    case ImportOutcome::NotStored:
        panel->RefreshSubjectForm();
        panel->updateDerivedState();
        break;
    case ImportOutcome::ChooseName:
        panel->NamesList->showQuery();
        panel->NamesList->show();
        panel->NamesList->NamesDBGrid->setFocus();
        panel->updateDerivedState();
        MessageBox::show(QStringLiteral("After clicking OK, double click the line (the "
                                        "name)\n\rcorresponding to the imported test"));
        break;
    }
}

void StoreWaitingImport(Session& s, Forms& forms) {
    if (!forms.Db)
        return;
    const QString lastName = s.LastName;
    const int32_t persIndex = s.PersIndex;
    s.PersIndex = 0;
    forms.Db->StoreImportedTest();
    s.LastName = lastName;
    s.PersIndex = persIndex;
}

void StoreImportedChoice(Session& s, Forms& forms) {
    if (!forms.Db)
        return;
    // The subject comes from the row chosen, whatever was typed meanwhile.
    s.PersIndex = 0;
    forms.Db->StoreImportedTest();
    if (forms.MainForm)
        forms.MainForm->SubjectChosen();
}

} // namespace zeltran
