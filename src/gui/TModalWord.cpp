/*
 * Types a word blind by reusing the key prompt's filter: the FormKeyDown override hands each
 * captured key press to OneWordKeyDown. F1 shows help while the prompt is suspended. Esc or Alt+F4
 * ends the prompt with WordResult and stores nothing, and Return first stores the upper-cased word
 * in the session record. Every other key is copied into the line edit past the filter.
 */
#include "TModalWord.h"

#include "Forms.h"
#include "HelpText.h"
#include "Session.h"
#include "THelpForm.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace zeltran {

TModalWord::TModalWord(Session& session, Forms& forms, QWidget* parent)
    : TModalKey(session, forms, parent) {
    setObjectName(QStringLiteral("ModalWord"));
    resize(136, 61);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    // The edit box fills the whole dialog, with no margins, and shows grey text on black.
    OneWord = new QLineEdit(QStringLiteral("Enter Word"), this);
    OneWord->setObjectName(QStringLiteral("OneWord"));
    OneWord->setFrame(false);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    OneWord->setFont(font);
    QPalette editPal = OneWord->palette();
    editPal.setColor(QPalette::Base, Qt::black);
    editPal.setColor(QPalette::Text, QColor(0x80, 0x80, 0x80));
    OneWord->setPalette(editPal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(OneWord);
}

void TModalWord::FormKeyDown(QKeyEvent* event) {
    OneWordKeyDown(event);
}

void TModalWord::OneWordKeyDown(QKeyEvent* event) {
    const KeyPress k = KeyPressFromQt(event->key(), event->modifiers());
    // Unlike the key prompt, this prompt does not turn arrow keys and does not check the lock-out
    // timer, so every key takes effect at once.
    LastKey = k.key;
    LastShift = k.shift;
    if (LastKey == vk::F1) {
        // The prompt is suspended around the help call so that the help window receives keys and
        // mouse.
        suspendPrompt();
        ShowHelp(m_session, QString::fromLatin1(HelpFile::WordTrial));
        resumePrompt();
        return;
    }
    // The typed text stays in the box after an abort.
    if (IsAbortKey()) {
        done(WordResult);
        return;
    }
    if (LastKey == vk::Return) {
        StoreWord();
        OneWord->clear();
        done(WordResult);
        return;
    }
    // Everything else is typing.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(),
                   event->isAutoRepeat(), event->count());
    sendUnfiltered(OneWord, &copy);
}

void TModalWord::StoreWord() {
    Session& s = m_session;
    // The answer slots hold trials 1..64 of five phases; nothing is written
    // past them.
    if (AnswerPhase >= NumPhases || s.LoopIndex < 1 || s.LoopIndex > MaxTrials)
        return;
    QString word = QLocale().toUpper(OneWord->text());
    // Cut to MaxTextLen UTF-16 units. For example, if the unit at position MaxTextLen is the first
    // half of a surrogate pair, one more unit is dropped, so the stored word never ends in half a
    // character.
    qsizetype len = std::min<qsizetype>(word.size(), MaxTextLen);
    if (len < word.size() && len > 0 && word.at(len - 1).isHighSurrogate())
        --len; // never split a character in two
    s.rec.TrialAnswer[AnswerPhase][s.LoopIndex] = word.left(len);
}

} // namespace zeltran
