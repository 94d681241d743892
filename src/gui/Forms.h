#pragma once
// The program's long-lived windows, created once at start-up in this order
// and reachable from each other through this table.

#include <functional>

namespace zeltran {

class Session;
class DataBase;
class TMainForm;
class TModalKey;
class TWheel;
class TChoosFrm;
class TModalWord;
class TTestForm;
class TVeriParam;
class TDBaseForm;
class TDBLoadForm;
class TViewForm;

struct Forms {
    // The session's data base, shared by every window; created before them.
    DataBase* Db = nullptr;
    TMainForm* MainForm = nullptr;
    TModalKey* ModalKey = nullptr;
    TWheel* Wheel = nullptr;
    TChoosFrm* ChoosFrm = nullptr;
    TModalWord* ModalWord = nullptr;
    TTestForm* TestForm = nullptr;
    TVeriParam* VeriParam = nullptr;
    TDBaseForm* DBaseForm = nullptr;
    TDBLoadForm* DBLoadForm = nullptr;
    TViewForm* ViewForm = nullptr;
};

} // namespace zeltran
