#pragma once
// Numbers typed by the examiner into the program's boxes.

#include <QString>

#include <optional>

namespace zeltran {

// A number as typed: blanks around it are ignored, and a decimal comma is
// taken like a point, since a German or French keyboard types one ("30,5").
// A text with both, or with more than one separator, is no number. Files
// never go through here: they take a point only.
std::optional<double> ParseTypedReal(const QString& text);

} // namespace zeltran
