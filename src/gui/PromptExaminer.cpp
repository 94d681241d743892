/*
 * Answers the engine's examiner calls with the program's modal windows held in Forms: the key
 * prompt, the word prompt, the results window and the help window. Each call looks up its window
 * in Forms. When that window is absent, the prompts return an Escape key at once and the results
 * calls return having done nothing. The word prompt is watched through one connection, made on the
 * first call, which keeps m_typed current while the prompt runs.
 */
#include "PromptExaminer.h"

#include "Forms.h"
#include "Session.h"
#include "TChoosFrm.h"
#include "THelpForm.h"
#include "TModalKey.h"
#include "TModalWord.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace zeltran {

PromptExaminer::PromptExaminer(Session& session, Forms& forms, QObject* parent)
    : QObject(parent), m_session(session), m_forms(forms) {}

KeyPress PromptExaminer::waitKey(bool paused) {
    // Without a key prompt the engine sees Escape with no shift, as though the examiner had left.
    if (!m_forms.ModalKey)
        return {vk::Escape, 0};
    return m_forms.ModalKey->keySource()(paused);
}

WordReply PromptExaminer::waitWord(int phase) {
    WordReply reply;
    TModalWord* prompt = m_forms.ModalWord;
    if (!prompt) {
        reply.closing = {vk::Escape, 0};
        return reply;
    }
    // The prompt files the word cut to five characters; the engine wants it
    // as typed, so that blanks in front do not cost letters.
    if (!m_watchingWord) {
        // Connected only once, guarded by m_watchingWord; textEdited fires on the examiner's
        // edits, not on setText.
        connect(prompt->OneWord, &QLineEdit::textEdited, this,
                [this](const QString& t) { m_typed = t; });
        m_watchingWord = true;
    }
    // Seeded from the prompt's current text, so a word left unedited is still returned.
    m_typed = prompt->OneWord->text();
    prompt->AnswerPhase = uint8_t(phase);
    prompt->exec();
    reply.closing = {prompt->LastKey, prompt->LastShift};
    // After an abort key the reply carries only the closing key, with no word.
    if (!prompt->IsAbortKey())
        reply.word = m_typed;
    // Cleared so that the next call starts from the prompt's own text.
    m_typed.clear();
    return reply;
}

void PromptExaminer::showResultsMap(MapState& map, bool pick, std::optional<float>) {
    TChoosFrm* m = m_forms.ChoosFrm;
    if (!m)
        return;
    m->PrepareResults(map.CurrentPhase, map.MapCentre);
    m->Memo1->setVisible(pick);
    m->exec();
    // The node picked in the results window goes back into the caller's map.
    map.SelectedPoint = m->Map.SelectedPoint;
}

void PromptExaminer::openResultsTable(MapState& map) {
    TChoosFrm* m = m_forms.ChoosFrm;
    if (!m)
        return;
    m->PrepareResults(map.CurrentPhase, map.MapCentre);
    m->btTableClick();
}

void PromptExaminer::showHelp(const QString& file) {
    ShowHelp(m_session, file);
}

void PromptExaminer::beep() {
    QApplication::beep();
}

} // namespace zeltran
