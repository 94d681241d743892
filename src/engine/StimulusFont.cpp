#include "StimulusFont.h"

#include "SloanFace.h"
#include "WheelGeometry.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace zeltran {

StimulusFont::StimulusFont(const QFont& face, int cellHeight)
    : m_font(face), m_builtIn(IsBuiltInFace(face.family())), m_cell(std::max(cellHeight, 0)) {
    if (m_builtIn) {
        m_letter = RoundEven(m_cell / BuiltInCellRatio);
        // Half a stroke of blank on each side keeps neighbouring letters apart
        // and a single letter centred in its box.
        m_bearing = RoundEven(m_letter / 10.0);
        m_space = RoundEven(m_letter * 2 / 5.0);
        return;
    }
    // The cell height counts ascent and descent, while a pixel size counts the
    // em: scale the em so that the cell comes out at the height asked for.
    m_font.setStyleStrategy(QFont::NoAntialias);
    const int cell = std::max(m_cell, 1);
    m_font.setPixelSize(cell);
    const int measured = QFontMetrics(m_font).height();
    if (measured > 0 && measured != cell)
        m_font.setPixelSize(std::max(1, RoundEven(double(cell) * cell / measured)));
}

int StimulusFont::advance(QChar c) const {
    if (c == u' ')
        return m_space;
    return m_letter + 2 * m_bearing;
}

int StimulusFont::textWidth(const QString& text) const {
    if (!m_builtIn)
        return QFontMetrics(m_font).horizontalAdvance(text);
    int w = 0;
    for (QChar c : text)
        w += advance(c);
    return w;
}

int StimulusFont::textHeight() const {
    if (!m_builtIn)
        return QFontMetrics(m_font).height();
    return m_cell;
}

void StimulusFont::draw(QPainter& p, QPoint topLeft, const QString& text,
                        const QColor& colour) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    if (!m_builtIn) {
        p.setFont(m_font);
        p.setPen(colour);
        p.drawText(topLeft.x(), topLeft.y() + QFontMetrics(m_font).ascent(), text);
        p.restore();
        return;
    }
    // Letters sit in the middle of the cell, each on whole pixels so that
    // equal letters look the same wherever they fall.
    const int top = topLeft.y() + (m_cell - m_letter) / 2;
    const double unit = m_letter / 5.0;
    int x = topLeft.x();
    for (QChar c : text) {
        const QPainterPath& glyph = SloanGlyph(c);
        if (!glyph.isEmpty() && m_letter > 0) {
            QTransform t;
            t.translate(x + (c == u' ' ? 0 : m_bearing), top);
            t.scale(unit, unit);
            p.fillPath(t.map(glyph), colour);
        }
        x += advance(c);
    }
    p.restore();
}

} // namespace zeltran
