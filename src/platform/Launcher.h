// Opening files and web addresses with the desktop's default programs. Nothing goes
// through a shell: the file's path travels as one URL, whatever characters it holds.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace platform {

// Opens the address with the desktop's default program for it; false when the desktop
// could not open it.
bool OpenUrl(const QUrl& url);

// Opens a local file (a text file, say) with the desktop's default program for its
// type; false when the path is empty or the desktop could not open it.
bool OpenLocalFile(const QString& path);

// Tests replace the desktop with a hook that sees every URL and answers in its place,
// so no program is started. An empty hook restores the desktop. Returns the previous hook.
using LaunchHook = std::function<bool(const QUrl& url)>;
LaunchHook SetLaunchHook(LaunchHook hook);

} // namespace platform
