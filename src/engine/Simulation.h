#pragma once
// A whole test run headless: the protocols through the trial engine with
// the simulated subject on the in-memory screen, printed trial by trial.

#include "SimulatedObserver.h"
#include "Status.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QTextStream;

namespace zeltran {

struct SimulationOptions {
    QString workDir; // Session.ini, the grid and Stimuli.ini
    QString protocol = QStringLiteral("all");
    uint32_t seed = 1;
    ObserverParams observer;
    int width = 1920; // the simulated screen's client area
    int height = 1080;
    int manualClicks = 12;
};

// The protocols a run may ask for.
QStringList SimulationProtocols();

// Runs the protocol and writes the trials and the Global score text to out.
// Messages the program would show go to messages. Fails, before any trial,
// when the working folder cannot be loaded or the protocol is unknown.
Status RunSimulation(const SimulationOptions& options, QTextStream& out,
                     QStringList* messages = nullptr);

} // namespace zeltran
