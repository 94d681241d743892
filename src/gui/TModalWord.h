#pragma once
// The examiner's blind word prompt: like the key prompt it never appears and
// takes the keys from whatever window has them; they are typed into OneWord
// until Enter stores the word in the test record, or Esc / Alt+F4 aborts.

#include "TModalKey.h"

#include <cstdint>

class QLineEdit;

namespace zeltran {

class TModalWord : public TModalKey {
    Q_OBJECT
public:
    TModalWord(Session& session, Forms& forms, QWidget* parent = nullptr);

    // The typed word; cleared after each Enter.
    QLineEdit* OneWord = nullptr;
    // The phase whose answer the word fills (set by the trial loop).
    uint8_t AnswerPhase = 0;

    // The modal result of both Enter and an abort.
    static constexpr int WordResult = 2;

protected:
    void FormKeyDown(QKeyEvent* event) override;

private:
    void OneWordKeyDown(QKeyEvent* event);
    void StoreWord();
};

} // namespace zeltran
