#pragma once
// The examiner at the keyboard: the key and word prompts, the results map
// and table, the help window and the beep.

#include "Examiner.h"

#include <QObject>
#include <QString>

namespace zeltran {

class Session;
struct Forms;

class PromptExaminer : public QObject, public Examiner {
    Q_OBJECT
public:
    PromptExaminer(Session& session, Forms& forms, QObject* parent = nullptr);

    KeyPress waitKey(bool paused) override;
    WordReply waitWord(int phase) override;
    void showResultsMap(MapState& map, bool pick,
                        std::optional<float> suggestedSizeAdjust) override;
    void openResultsTable(MapState& map) override;
    void showHelp(const QString& file) override;
    void beep() override;

private:
    Session& m_session;
    Forms& m_forms;
    QString m_typed; // the word prompt's text as typed, blanks and all
    bool m_watchingWord = false;
};

} // namespace zeltran
