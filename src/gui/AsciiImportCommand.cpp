#include "AsciiImportCommand.h"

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
    ImportTestFile(s, forms, path);
}

ImportOutcome ImportTestFile(Session& s, Forms& forms, const QString& path) {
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
        return ImportOutcome::NotStored;
    }
    ApplyAsciiTest(s, *test);
    // The subject form now holds the file's name, not a subject chosen from
    // the data base: no test can start until one is chosen again.
    s.NameChosen = false;
    const ImportOutcome outcome =
        forms.Db ? ImportNameAndStore(*forms.Db, s, path) : ImportOutcome::NotStored;
    TMainForm* panel = forms.MainForm;
    if (!panel)
        return outcome;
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
    return outcome;
}

bool StoreImportedChoice(Session& s, Forms& forms) {
    if (!forms.Db)
        return false;
    // The subject comes from the row chosen, whatever was typed meanwhile.
    const QString lastName = s.LastName;
    const int32_t persIndex = s.PersIndex;
    s.PersIndex = 0;
    if (!forms.Db->StoreImportedTest()) {
        s.LastName = lastName;
        s.PersIndex = persIndex;
        return false;
    }
    // The number actually given (another program may have taken the next).
    MessageBox::show(QStringLiteral("The imported test was saved as # %1").arg(s.newTest - 1));
    if (forms.MainForm)
        forms.MainForm->SubjectChosen();
    return true;
}

} // namespace zeltran
