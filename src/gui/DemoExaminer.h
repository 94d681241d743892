#pragma once
// The demo's examiner: a simulated subject answers, and its answers are
// typed into the real key and word prompts after a human-like pause; on the
// results maps the node is clicked and the map closed, tables are closed
// after a look. Everything else is the real examiner's.

#include "Examiner.h"

#include <QObject>
#include <QString>

namespace zeltran {

class Session;
class SimulatedObserver;
class PromptExaminer;
struct Forms;

class DemoExaminer : public QObject, public Examiner {
    Q_OBJECT
public:
    DemoExaminer(Session& session, Forms& forms, PromptExaminer& real, SimulatedObserver& subject,
                 QObject* parent = nullptr);

    KeyPress waitKey(bool paused) override;
    WordReply waitWord(int phase) override;
    void showResultsMap(MapState& map, bool pick,
                        std::optional<float> suggestedSizeAdjust) override;
    void openResultsTable(MapState& map) override;
    void showHelp(const QString& file) override;
    void beep() override;
    void stimulusShown(const ShownStimulus& shown) override;

    // How long a map or table stays up before the demo goes on, ms.
    int lookMs = 2500;

private:
    // Types a key into whichever prompt is waiting.
    void postKey(int qtKey, const QString& text);
    int pause();

    Session& m_session;
    Forms& m_forms;
    PromptExaminer& m_real;
    SimulatedObserver& m_subject;
    QString m_report;
    int m_stimType = 0;
    bool m_answerDue = false;
};

} // namespace zeltran
