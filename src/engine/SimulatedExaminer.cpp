#include "SimulatedExaminer.h"

namespace zeltran {

SimulatedExaminer::SimulatedExaminer(Session& s, SimulatedObserver& observer)
    : m_s(s), m_observer(observer) {}

void SimulatedExaminer::stimulusShown(const ShownStimulus& shown) {
    stimuli.append(shown);
    reports.append(m_observer.respond(m_s, shown));
    m_answerDue = true;
}

KeyPress SimulatedExaminer::waitKey(bool) {
    // Between stimuli the only prompt is the start of a phase: any key.
    if (!m_answerDue || reports.isEmpty())
        return {vk::Return, 0};
    m_answerDue = false;
    return SimulatedObserver::keyFor(reports.last());
}

WordReply SimulatedExaminer::waitWord(int) {
    WordReply reply;
    reply.closing = {vk::Return, 0};
    const QString report = m_answerDue && !reports.isEmpty() ? reports.last() : QString();
    m_answerDue = false;
    // Nothing seen: the examiner presses Enter on an empty prompt.
    reply.word = report == QLatin1String("/") ? QString() : report;
    return reply;
}

void SimulatedExaminer::showResultsMap(MapState& map, bool pick, std::optional<float>) {
    if (pick)
        map.SelectedPoint = m_observer.pickNode(m_s, map);
    maps.append({int(map.CurrentPhase), pick, map.SelectedPoint});
}

void SimulatedExaminer::openResultsTable(MapState& map) {
    tables.append(map.CurrentPhase);
}

} // namespace zeltran
