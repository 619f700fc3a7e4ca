// The worker threads of one owner (an acquisition, a sputter run): started on its run,
// joined before it goes. A worker may start its successor from its own last report (a
// region started again), so a worker that has ended is joined at the next start and the
// calling one later.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CWorkerThreads {
public:
    CWorkerThreads() = default;
    CWorkerThreads(const CWorkerThreads&) = delete;
    CWorkerThreads& operator=(const CWorkerThreads&) = delete;
    // Joins what is left (the owner has stopped them first).
    ~CWorkerThreads();

    // Joins the workers that have ended, then starts body on a new thread.
    void Start(std::function<void()> body);
    // Marks the owner as going (IsStopping), then takes every worker; when there is one,
    // calls stop (which asks them to end) and
    // joins them. On the UI thread it keeps delivering what the workers send meanwhile,
    // so a worker waiting for the UI can end. A worker that is the calling thread is
    // detached: it touches nothing of its owner after this. False when there was none.
    bool StopAll(const std::function<void()>& stop);
    // Waits for every worker but the calling thread to end (they have been asked to end),
    // delivering what they send to the UI meanwhile, as StopAll does; the owner stays
    // usable. The calling worker is kept and joined later.
    void WaitAll();
    // From StopAll on: the owner is being deleted, so its workers send nothing more to
    // the windows.
    bool IsStopping() const { return m_bStopping.load(); }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Joins worker; on the UI thread it keeps delivering what the worker sends.
    static void Join(Worker& worker);
    std::mutex m_mutex;
    std::vector<Worker> m_workers;
    std::atomic<bool> m_bStopping{false};
};
