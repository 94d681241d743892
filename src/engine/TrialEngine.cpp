// The trial loop: presenting one trial, the answer entry with its
// pause-and-edit mode, the scoring of one answer and the Manual trials.
#include "TrialEngine.h"

#include "HelpText.h"
#include "MessageBox.h"
#include "SharedRoutines.h"
#include "Timing.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace zeltran {

namespace {

bool isDigit(uint16_t key) {
    return key >= vk::Key0 && key <= vk::Key0 + 9;
}
bool isLetter(uint16_t key) {
    return key >= vk::KeyA && key <= vk::KeyA + 25;
}
bool isAnswerKey(uint16_t key) {
    return key == vk::Space || isDigit(key) || isLetter(key);
}

double timeOfDayNow() {
    return QTime::currentTime().msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

QString TooManyTrialsMessage() {
    return QStringLiteral("More than ") + QString::number(MaxTrials) +
           QStringLiteral(" trials.\n\rFirst, save this test");
}

TrialEngine::TrialEngine(Session& s, SubjectScreen& screen, Examiner& examiner)
    : m_s(s), m_screen(&screen), m_examiner(&examiner) {}

void TrialEngine::Wait(double seconds) {
    if (coarseWait)
        coarseWait(seconds);
    else
        CoarseWait(seconds);
}

void TrialEngine::PrepareTestScreen() {
    screen().prepareRun();
    AnswerLine = QStringLiteral(" ");
    CursorPos = 1;
    Paused = false;
    screen().setUpLeft(QString(), LabelGray);
    screen().setUpRight(QString(), LabelGray);
    FovealStep = std::max<int>(1, m_s.SizeStep);
}

ShownStimulus TrialEngine::PresentTrial(QPoint p, int phase, int first, int last, int t) {
    StimulusText = PickStimulus(m_s, first, last);
    if (phase >= 0 && phase < NumPhases && t >= 1 && t <= MaxTrials)
        m_s.rec.TrialShown[phase][t] = FitText(StimulusText);
    // Foveal catch trials climb the size ladder one step each, from the
    // subject's size step to the top, whatever the size adjustment.
    const bool foveal =
        phase == PhaseGlobal && m_s.RandomFovealTrials && t >= 1 && t <= MaxTrials && FovealSet[t];
    int size;
    if (foveal) {
        FovealStep = std::clamp(FovealStep, 1, NumSizeSteps);
        size = int(std::nearbyint(screen().baseLetterPx() * double(m_s.SizeSteps[FovealStep - 1])));
        ++FovealStep;
    } else {
        size = screen().letterSize(p);
    }
    // The words of Stimuli.ini follow the letters in the stimuli table.
    const bool word = first >= m_s.WordFirst;
    ShownStimulus shown = screen().showStimulus(StimulusText, p, GrayColor(m_s, m_s.myForegrInd),
                                                m_s.StimDuration, size, word);
    shown.phase = phase;
    shown.trial = t;
    shown.text = StimulusText;
    shown.first = first;
    shown.last = last;
    shown.stimType = m_s.StimType;
    shown.word = word;
    shown.foveal = foveal;
    LastShown = shown;
    examiner().stimulusShown(shown);
    return shown;
}

bool TrialEngine::WholeWordForm(int phase) const {
    return m_s.FullWords &&
           (phase == PhaseWords || (m_s.ManualMode && m_screen->targetItem() == 1));
}

bool TrialEngine::AnswerEntry(int phase) {
    const bool word = WholeWordForm(phase);
    const bool ok = word ? AnswerWord(phase) : AnswerLetter(phase);
    // An aborted word still closes its slot; an aborted letter leaves the
    // answer line as it was.
    if (ok || word)
        EndAnswer();
    return ok;
}

bool TrialEngine::AnswerWord(int phase) {
    const WordReply reply = examiner().waitWord(phase);
    m_s.Escaped = IsAbortKey(reply.closing);
    const int t = m_s.LoopIndex;
    if (!m_s.Escaped && reply.word && phase >= 0 && phase < NumPhases && t >= 1 && t <= MaxTrials) {
        // Blanks around the word are dropped before it is cut to the
        // field's width, so that a leading blank does not cost a letter.
        QString word = reply.word->trimmed().toUpper();
        word = FitText(word).trimmed();
        m_s.rec.TrialAnswer[phase][t] = word.isEmpty() ? QStringLiteral("/") : word;
    }
    return !m_s.Escaped;
}

bool TrialEngine::AnswerLetter(int phase) {
    for (;;) {
        const KeyPress k = examiner().waitKey(Paused);
        m_s.Escaped = IsAbortKey(k);
        if (m_s.Escaped)
            return false;
        if (k.key == vk::F1)
            examiner().showHelp(QString::fromLatin1(HelpFile::LetterTrial));
        if (k.key == vk::Pause) {
            if (AnswerDone)
                Paused = !Paused;
            else
                examiner().beep();
            if (Paused)
                AnswerDone = false;
        }
        if (Paused && (k.key == vk::Left || k.key == vk::Right))
            MoveCursor(k.key);
        ShowAnswerLine();
        // Other keys wait for the next; they never end the entry, even
        // while the previous trial's answer still counts as done.
        if (k.key != vk::Pause && !isAnswerKey(k.key))
            continue;
        if (k.key != vk::Pause)
            TypeAnswer(phase, k.key);
        if (!Paused && AnswerDone)
            return true;
    }
}

void TrialEngine::MoveCursor(uint16_t key) {
    if (key == vk::Left) {
        // At most three trials back from the newest slot, never before the first.
        if (CursorPos > 1 && CursorPos > AnswerLen() - 3)
            --CursorPos;
    } else if (key == vk::Right) {
        if (CursorPos < AnswerLen())
            ++CursorPos;
        else
            examiner().beep();
    }
}

void TrialEngine::TypeAnswer(int phase, uint16_t key) {
    const QChar ch = key == vk::Space ? QLatin1Char('/') : QChar(key);
    if (CursorPos < 1 || CursorPos > AnswerLen())
        return;
    AnswerLine[CursorPos - 1] = ch;
    if (phase >= 0 && phase < NumPhases && CursorPos <= MaxTrials) {
        m_s.rec.TrialAnswer[phase][CursorPos] = QString(ch);
        // An earlier answer retyped during a pause: a trial already scored
        // takes the score of its new answer (a Manual trial is scored as soon
        // as it is answered; the automatic phases score at their end).
        if (CursorPos < AnswerLen() && CursorPos <= m_s.rec.PhaseTrialCount[phase])
            ScoreTrial(phase, CursorPos);
    }
    if (CursorPos == AnswerLen())
        AnswerDone = true;
    ShowAnswerLine();
}

void TrialEngine::EndAnswer() {
    AnswerLine += QLatin1Char(' ');
    CursorPos = AnswerLen();
    ShowAnswerLine();
}

void TrialEngine::ShowAnswerLine() {
    QString s = AnswerLine;
    s.insert(std::clamp(CursorPos - 1, 0, int(s.size())), QLatin1Char('.'));
    const int from = std::max(AnswerLen() - 3, 1);
    s = s.mid(from - 1, 5);
    const QRgb back = screen().backColor();
    if (Paused) {
        screen().setUpLeft(s, back);
        screen().setUpRight(QString::fromLatin1(PauseEditText), back);
    } else {
        screen().setUpLeft(s, LabelGray);
        screen().setUpRight(s, LabelGray);
    }
}

void TrialEngine::PauseEditor(int phase) {
    Paused = true;
    ShowAnswerLine();
    while (Paused) {
        const KeyPress k = examiner().waitKey(Paused);
        if (IsAbortKey(k)) {
            m_s.Escaped = true;
            return;
        }
        if (k.key == vk::Pause)
            Paused = !Paused;
        if (Paused && (k.key == vk::Left || k.key == vk::Right))
            MoveCursor(k.key);
        ShowAnswerLine();
        // The newest slot belongs to the next click and is not typed here.
        if (k.key != vk::Pause && isAnswerKey(k.key) && CursorPos != AnswerLen())
            TypeAnswer(phase, k.key);
    }
    CursorPos = AnswerLen();
    ShowAnswerLine();
}

void TrialEngine::ScoreTrial(int phase, int t) {
    if (phase < 0 || phase >= NumPhases || t < 1 || t > MaxTrials)
        return;
    const QString& answer = m_s.rec.TrialAnswer[phase][t];
    const QString& shown = m_s.rec.TrialShown[phase][t];
    // Answers are typed in capitals; a word is the same word in any case.
    const QChar a = answer.isEmpty() ? QChar() : answer.front().toUpper();
    const QChar w = shown.isEmpty() ? QChar() : shown.front().toUpper();
    uint8_t score;
    if (!answer.isEmpty() && a == w)
        score = ScoreRight;
    else if (a == QLatin1Char('/'))
        score = ScoreNone;
    else
        score = ScoreWrong;
    m_s.rec.TrialScore[phase][t] = score;
}

TrialEngine::ClickResult TrialEngine::ManualTrial(QPoint click) {
    MousePoint = click;
    const QPoint c = screen().centre();
    const double d = std::hypot(double(click.x() - c.x()), double(click.y() - c.y()));
    // The stimulus must fit inside the disc.
    if (screen().radius() - d < screen().letterSize(click) * 0.5) {
        examiner().beep();
        return ClickResult::Refused;
    }
    if (screen().pointerOverlap(click))
        screen().rotatePointers(screen().pointerSpacing() / 2);
    const int t = m_s.rec.PhaseTrialCount[PhaseManual] + 1;
    if (t > MaxTrials) {
        MessageBox::show(TooManyTrialsMessage());
        return ClickResult::TooMany;
    }
    const bool word = screen().targetItem() == 1;
    const int first = word ? m_s.WordFirst : m_s.LetterFirst;
    const int last = word ? m_s.WordLast : m_s.LetterLast;
    StimulusText = PickStimulus(m_s, first, last);
    m_s.rec.TrialShown[PhaseManual][t] = FitText(StimulusText);

    screen().setCursorCount(-1);
    Wait(RandomDelay(m_s));
    if (word) {
        screen().clearField();
        Wait(m_s.WordWait);
    }
    ShownStimulus shown =
        screen().showStimulus(StimulusText, click, GrayColor(m_s, m_s.myForegrInd),
                              m_s.StimDuration, screen().letterSize(click), word);
    if (word) {
        Wait(m_s.WordWait);
        screen().repaintField();
    }
    shown.phase = PhaseManual;
    shown.trial = t;
    shown.text = StimulusText;
    shown.first = first;
    shown.last = last;
    shown.stimType = m_s.StimType;
    shown.word = word;
    LastShown = shown;
    examiner().stimulusShown(shown);
    m_s.rec.TrialLetSize[PhaseManual][t] = shown.letterSizeMM;

    screen().setStatus(QString::asprintf("%3d of max %3d.  Enter the answer", t, MaxTrials));
    m_s.LoopIndex = t;
    AnswerEntry(PhaseManual);
    screen().setStatus(QString::asprintf("%3d of max %3d. Click the mouse", t, MaxTrials));
    screen().setCursorCount(0);
    if (m_s.Escaped)
        return ClickResult::Escaped;
    m_s.rec.PhaseTrialCount[PhaseManual] = uint8_t(t);
    ScoreTrial(PhaseManual, t);
    m_s.rec.TrialPos[PhaseManual][t] = screen().pixelToPolar(MousePoint);
    return ClickResult::Answered;
}

bool TrialEngine::ScreenKeyDown(KeyPress key) {
    if (key.key == vk::F1) {
        examiner().showHelp(QString::fromLatin1(HelpFile::Manual));
        return false;
    }
    if (IsAbortKey(key)) {
        m_s.Escaped = true;
        return true;
    }
    if (key.key == vk::Insert) {
        ShowCurrentResults();
        return false;
    }
    if (key.key == vk::Pause && !m_s.FullWords)
        PauseEditor(Map.CurrentPhase);
    // Esc inside the pause editor ends the run as well.
    return key.key == vk::Pause && m_s.Escaped;
}

void TrialEngine::RunClosed() {
    m_s.TestNum = m_s.newTest - 1 + (AnyTrials(m_s) ? 1 : 0);
    double now = timeOfDay ? timeOfDay() : timeOfDayNow();
    // A test that ran over midnight still lasted the time it took.
    if (now < m_s.TestStartTime)
        now += 1.0;
    m_s.TestDuration = now - m_s.TestStartTime;
    screen().setCursorCount(0);
    if (onRunClosed)
        onRunClosed();
}

} // namespace zeltran
