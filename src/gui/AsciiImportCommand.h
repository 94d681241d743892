#pragma once
// The front panel's "Import Test in ASCII": a test file chosen in the open
// dialog is read whole (or refused with "Can not process " and its name)
// and stored under a new test number for the subject of its name, which the
// examiner may insert. When several subjects bear the name, the names list
// shows them and a double click on one stores the test (the front panel
// calls StoreImportedChoice).

#include "AsciiImport.h"

class QString;
class QWidget;

namespace zeltran {

class Session;
struct Forms;

void ImportTestInASCII(Session& s, Forms& forms, QWidget* parent);

// The import of one file, named by the caller (the dialog's choice, or the
// test kept when the program was stopped from outside).
ImportOutcome ImportTestFile(Session& s, Forms& forms, const QString& path);

// The double click on the names list while it shows the subjects of an
// imported name: stores the waiting test under the row chosen, which
// becomes the front panel's subject. false when the test is still held.
bool StoreImportedChoice(Session& s, Forms& forms);

} // namespace zeltran
