#pragma once
// The header of a test read from an ASCII test file (or the date, time and
// duration texts of a retrieved test), held apart from the live session
// values: StoreImportedTest writes the TESTS row from it.

#include <QString>

#include <cstdint>

namespace zeltran {

// The personal section of an ASCII test file.
struct ImportPersonal {
    int32_t Count = 0;    // 0: the file has no personal section, 1: it has one
    double BirthDate = 0; // date-time value (DateTimeValue.h); 0 = no date
    QString Address;      // the memo texts keep their line breaks
    QString PhoneNum;
    QString RefPhysic;
    QString Diagnosis;
    QString Comments;
    QString PrevTests;
};

struct ImportHeader {
    // One-letter texts, as read: the store keeps their first character.
    QString Eye;        // "L", "R" or "B"
    QString Dilated;    // "N" or "Y"
    QString StimulType; // "S", "E" or "C"
    QString Parafoveal; // "N" or "Y"
    QString ConstSize;  // "N" or "Y"

    double Date = 0;  // date-time value of the test (DateTimeValue.h); 0 = none
    QString Time;     // time text, at most 8 characters
    QString Duration; // test duration text, at most 5 characters

    float OptCorrection = 0;
    float SizeAdjust = 1;
    float Contrast = 0;
    float StimDuration = 0;
    float Distance = 0; // viewing distance, cm
    float FieldSize = 0;
    float WheelSize = 0;

    int32_t Backgr = 15; // gray indexes
    int32_t Foregr = 0;

    zeltran::ImportPersonal ImportPersonal;
};

} // namespace zeltran
