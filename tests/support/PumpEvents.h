// Runs the test's UI event loop until a condition holds, for tests that wait on other
// threads or timers.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace testsupport {

// How long a wait for something the test expects to happen may take before the test
// gives up: only a hang comes near it, so that a machine loaded by other programs, which
// makes every run and reply slower, does not fail a test.
constexpr int kPatienceMs = 300000;

// Processes events until done() holds or limitMs pass; returns done(). A short limit is
// for a wait that looks whether something happens (and expects it may not).
template <typename Pred>
bool PumpUntil(Pred done, int limitMs = kPatienceMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Runs work on a worker thread while the UI thread runs its event loop, for at most
// limitMs. A worker still running then is released from its waits on the UI thread, as
// at shut-down (which also ends the request loops), and given limitMs more before it
// is joined; one that still does not end aborts the test program, which beats hanging
// it. False when the worker did not finish within limitMs.
bool RunOnWorkerPumping(const std::function<void()>& work, int limitMs = kPatienceMs);

} // namespace testsupport
