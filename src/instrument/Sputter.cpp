// The timed ion sputter: its start and stop, the worker that polls the clock, and the
// countdown texts.
#include "instrument/Sputter.h"

#include "instrument/SystemControl.h"
#include "platform/Clock.h"
#include "platform/NumberFormat.h"

#include <ctime>

std::atomic<bool> CSputter::s_bSputterActive{false};

namespace {

int LocalSecond(std::time_t t)
{
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_sec;
}

} // namespace

int64_t MinutesToSeconds(float minutes) { return static_cast<int64_t>(minutes * 60.0f + 0.5f); }

QString SputterCountdownText(int64_t remainingSeconds)
{
    const int64_t seconds = remainingSeconds < 0 ? 0 : remainingSeconds;
    const int hours = static_cast<int>((seconds / 3600) % 24);
    const int minutes = static_cast<int>((seconds / 60) % 60);
    const int secs = static_cast<int>(seconds % 60);
    if (hours >= 1)
        return platform::QFormatC("Sputtering... %02d hrs, %02d mins, %02d secs", hours, minutes, secs);
    if (minutes >= 1)
        return platform::QFormatC("Sputtering... %02d mins, %02d secs", minutes, secs);
    return platform::QFormatC("Sputtering... %02d secs", secs);
}

CSputter::CSputter(ISputterOwner* ownerAcquisition, ISputterOwner* ownerDialog)
    : m_pOwnerAcquisition(ownerAcquisition), m_pOwnerDialog(ownerDialog)
{
}

CSputter::~CSputter()
{
    Stop(m_pContext.load());
    m_workers.StopAll([] {});
}

bool CSputter::Start(CAcquisition* context, float minutes)
{
    m_pContext = context;
    if (m_bRunning.load())
        return false;
    // One run in the process: the flag is claimed in one step, so two starters on two
    // threads cannot both pass.
    bool expected = false;
    if (!s_bSputterActive.compare_exchange_strong(expected, true))
        return false;
    // A worker of an earlier run may still be ending: it must see this run's flag clear.
    m_workers.WaitAll();
    m_fElapsed = 0.0f;
    m_fDuration = minutes;
    if (m_pControl)
        m_pControl->IonGunRemoteOn();
    m_bRunning = true;
    // The worker keeps the normal priority: its polls sleep, so it takes next to nothing
    // from the other threads, and a lowered priority would pass to every region scan a
    // depth profile starts from its calls (a thread's priority is inherited by the
    // threads it starts, and cannot be raised again without privileges), so the profile
    // and the sputter's own end would crawl while the processors are busy.
    m_workers.Start([this] { ThreadProc(); });
    return true;
}

void CSputter::Stop(CAcquisition* context)
{
    (void)context;
    // Only the caller that clears the run's flag switches the gun off; the process-wide
    // flag is freed last, so no other run can switch the gun on before it is off.
    const std::lock_guard<std::mutex> lock(m_stopLock);
    if (!s_bSputterActive.load() || !m_bRunning.exchange(false))
        return;
    if (m_pControl)
        m_pControl->IonGunRemoteOff();
    s_bSputterActive = false;
}

int CSputter::CallOwner(int64_t elapsed, bool done)
{
    if (m_pOwnerAcquisition)
        return m_pOwnerAcquisition->OnSputterProgress(elapsed, done);
    if (m_pOwnerDialog)
        return m_pOwnerDialog->OnSputterProgress(elapsed, done);
    return 1;
}

void CSputter::ThreadProc()
{
    platform::IClock& clock = platform::Clock();
    int64_t limit = MinutesToSeconds(m_fDuration.load());
    const std::time_t start = clock.CalendarTime();
    std::time_t lastReported = start;
    int lastSecond = LocalSecond(start);
    while (m_bRunning.load()) {
        const std::time_t now = clock.CalendarTime();
        const int64_t elapsed = static_cast<int64_t>(now - start);
        m_fElapsed = static_cast<float>(elapsed) / 60.0f;
        // The local time is looked at only when the calendar second has moved on.
        const int second = now != lastReported ? LocalSecond(now) : lastSecond;
        if (second != lastSecond) {
            if (CallOwner(elapsed, false) == 0) {
                Stop(m_pContext.load());
                return;
            }
            lastSecond = second;
        }
        lastReported = now;
        // A duration of 0 never ends by itself.
        if (m_fDuration.load() == 0.0f)
            limit = elapsed + 1;
        if (elapsed >= limit) {
            Stop(m_pContext.load());
            CallOwner(elapsed, true);
            return;
        }
        clock.SleepMilliseconds(POLL_MILLISECONDS);
    }
}
