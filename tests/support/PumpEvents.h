// Runs the test's UI event loop until a condition holds, for tests that wait on other
// threads or timers.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

namespace testsupport {

// Processes events until done() holds or limitMs pass; returns done().
template <typename Pred>
bool PumpUntil(Pred done, int limitMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace testsupport
