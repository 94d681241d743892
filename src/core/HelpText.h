#pragma once
// Help texts: plain text, HTML, or RTF (shown as its plain text), read from
// the Help folder below the working folder.

#include "Status.h"

#include <QString>

namespace zeltran {

// The help files the program opens, relative to the working folder.
namespace HelpFile {
inline constexpr const char* General = "Help/General.hlp";
inline constexpr const char* Calibration = "Help/Calibr.hlp";
inline constexpr const char* DataBase = "Help/DBase.hlp";
inline constexpr const char* Parameters = "Help/Parametr.hlp";
inline constexpr const char* Options = "Help/Options.hlp";
inline constexpr const char* WordTrial = "Help/WTrial.hlp";
inline constexpr const char* LetterTrial = "Help/LTrial.hlp";
inline constexpr const char* Manual = "Help/Manual.hlp";
} // namespace HelpFile

struct HelpText {
    QString text;
    bool html = false; // text is HTML, else plain lines
    int lineCount = 0;
};

// A help file name as written with either slash, resolved below folder.
QString HelpFilePath(const QString& folder, const QString& fileName);

// Reads a help file. Text is UTF-8, or Latin-1 when it is not valid UTF-8.
Status LoadHelpText(const QString& path, HelpText& out);

// The plain text of an RTF document: paragraphs, tabs and characters kept,
// formatting and embedded tables dropped.
QString RtfToPlainText(const QByteArray& rtf);

} // namespace zeltran
