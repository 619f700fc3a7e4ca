// The desktop launcher, with a hook for tests.
#include "platform/Launcher.h"

#include <QDesktopServices>

#include <mutex>
#include <utility>

namespace platform {

namespace {

std::mutex g_hookMutex;
LaunchHook g_hook;

} // namespace

LaunchHook SetLaunchHook(LaunchHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    // The new hook replaces the old one under the lock, and the old one is returned so that a test
    // can put it back.
    return std::exchange(g_hook, std::move(hook));
}

bool OpenUrl(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    // The hook is copied under the lock and called outside it, so a hook that calls SetLaunchHook
    // does not block on the non-recursive mutex.
    LaunchHook hook;
    {
        std::lock_guard<std::mutex> lock(g_hookMutex);
        hook = g_hook;
    }
    if (hook)
        return hook(url);
    return QDesktopServices::openUrl(url);
}

bool OpenLocalFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    return OpenUrl(QUrl::fromLocalFile(path));
}

} // namespace platform
