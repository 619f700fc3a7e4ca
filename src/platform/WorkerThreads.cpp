// Starting and joining an owner's worker threads.
#include "platform/WorkerThreads.h"

#include "platform/UiBridge.h"

#include <QCoreApplication>
#include <QThread>

CWorkerThreads::~CWorkerThreads()
{
    StopAll([] {});
}

void CWorkerThreads::Start(std::function<void()> body)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::thread::id self = std::this_thread::get_id();
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->thread.get_id() != self && it->done->load()) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    Worker worker;
    worker.done = done;
    worker.thread = std::thread([body = std::move(body), done] {
        body();
        done->store(true);
    });
    m_workers.push_back(std::move(worker));
}

bool CWorkerThreads::StopAll(const std::function<void()>& stop)
{
    m_bStopping = true;
    std::vector<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        workers.swap(m_workers);
    }
    if (workers.empty())
        return false;
    stop();
    const std::thread::id self = std::this_thread::get_id();
    for (Worker& worker : workers) {
        if (worker.thread.get_id() == self) {
            worker.thread.detach();
            continue;
        }
        Join(worker);
    }
    return true;
}

void CWorkerThreads::Join(Worker& worker)
{
    // A worker may be waiting for the UI thread (a text, a message box, a graph update):
    // on the UI thread, keep delivering what it sends until it has ended. The posted
    // calls are delivered explicitly, since an event loop entered from a posted call's
    // handler does not deliver posted calls again.
    if (platform::IsUiThread()) {
        while (!worker.done->load()) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (!worker.done->load())
                QThread::msleep(1);
        }
    }
    worker.thread.join();
}

void CWorkerThreads::WaitAll()
{
    const std::thread::id self = std::this_thread::get_id();
    std::vector<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if (it->thread.get_id() != self) {
                workers.push_back(std::move(*it));
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Worker& worker : workers)
        Join(worker);
}
