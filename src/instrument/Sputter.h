// CSputter: one timed ion-sputter run. It switches the ion gun on through its remote
// line, measures the time in a worker thread, calls its owner at every change of the
// second and switches the gun off at the end or when asked. Only one run may be active
// in the whole process. Also the minutes-to-seconds rule and the countdown texts that
// the timed-sputter window and the depth profile share.
#pragma once

#include "platform/WorkerThreads.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <cstdint>

class CAcquisition;
class CSystemControl;

// What a sputter run reports to: the depth profile, the automation's sputter event and
// the timed-sputter window. Called on the run's worker thread with the whole seconds
// since the start; non-zero to continue, 0 to stop (the answer to done is ignored).
class ISputterOwner {
public:
    virtual int OnSputterProgress(int64_t elapsedSeconds, bool done) = 0;

protected:
    ~ISputterOwner() = default;
};

// The whole seconds of a duration in minutes: (int)(minutes x 60 + 0.5) in single
// precision, so 0.1 minute is 6 seconds.
int64_t MinutesToSeconds(float minutes);

// "Sputtering... %H hrs, %M mins, %S secs" with hours left, "Sputtering... %M mins,
// %S secs" with minutes left, else "Sputtering... %S secs"; hours within the day,
// each field two digits.
QString SputterCountdownText(int64_t remainingSeconds);

class CSputter {
public:
    // How long the worker sleeps between polls of the clock: well within a second, so
    // each change of the second is reported on time.
    static constexpr int64_t POLL_MILLISECONDS = 20;

    // The owners (either may be null): an acquisition is called before a window.
    explicit CSputter(ISputterOwner* ownerAcquisition = nullptr, ISputterOwner* ownerDialog = nullptr);
    CSputter(const CSputter&) = delete;
    CSputter& operator=(const CSputter&) = delete;
    // Ends an active run (gun off) and joins the worker.
    ~CSputter();

    // The controller whose ion-gun line the run drives; without one the timing and the
    // owner calls still run.
    void SetControl(CSystemControl* control) { m_pControl = control; }

    // Starts a run of minutes (0: until stopped). The context is stored first, even when
    // refused. False when this run or any other in the process is active. A previous
    // worker of this run that is still ending is waited for first (not from that worker).
    bool Start(CAcquisition* context, float minutes);
    // Ends an active run: gun off, flags clear; the worker notices and ends. Never waits.
    void Stop(CAcquisition* context);
    // Waits for this run's worker (not from the worker itself) after a Stop.
    void Join() { m_workers.WaitAll(); }

    bool IsRunning() const { return m_bRunning.load(); }
    float GetElapsedMinutes() const { return m_fElapsed.load(); }
    void SetElapsedMinutes(float minutes) { m_fElapsed = minutes; }
    float GetDuration() const { return m_fDuration.load(); }
    CAcquisition* GetContext() const { return m_pContext.load(); }

    // Whether a run is active anywhere in the process.
    static bool IsAnyRunning() { return s_bSputterActive.load(); }

    // The worker.
    void ThreadProc();

private:
    // The owner's answer (acquisition first, else window; 1 without an owner).
    int CallOwner(int64_t elapsed, bool done);

    static std::atomic<bool> s_bSputterActive;

    std::atomic<bool> m_bRunning{false};
    // Held while a stop switches the gun off, so a Stop that finds the run already
    // stopping by its worker returns only once the gun is off.
    std::mutex m_stopLock;
    std::atomic<float> m_fElapsed{0.0f};
    std::atomic<float> m_fDuration{0.0f};
    std::atomic<CAcquisition*> m_pContext{nullptr};
    ISputterOwner* m_pOwnerAcquisition;
    ISputterOwner* m_pOwnerDialog;
    CSystemControl* m_pControl = nullptr;
    CWorkerThreads m_workers;
};
