#pragma once
// The font a stimulus text is drawn in: the built-in face ztSloan1, drawn as
// vector letters, or any installed face. The height given is the font's cell
// height in pixels (ascent plus descent), as the letter size rules count it.
// Text is drawn without antialiasing, so every inked pixel has the stimulus
// gray level.

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>

class QPainter;

namespace zeltran {

class StimulusFont {
public:
    // face: the window's font (family and weight); cellHeight: pixels.
    StimulusFont(const QFont& face, int cellHeight);

    bool isBuiltIn() const { return m_builtIn; }
    int cellHeight() const { return m_cell; }
    // Height of a capital of the built-in face: round(cellHeight / 1.59459).
    int letterHeight() const { return m_letter; }

    int textWidth(const QString& text) const;
    int textHeight() const;
    // Draws text with its cell's top-left corner at topLeft (no background).
    void draw(QPainter& p, QPoint topLeft, const QString& text, const QColor& colour) const;

    // The installed face resolved for this height (not used by the built-in face).
    const QFont& font() const { return m_font; }

private:
    int advance(QChar c) const;

    QFont m_font;
    bool m_builtIn = false;
    int m_cell = 0;
    int m_letter = 0;
    int m_bearing = 0; // blank on each side of a built-in letter
    int m_space = 0;   // advance of a blank in the built-in face
};

} // namespace zeltran
