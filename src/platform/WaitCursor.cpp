/*
 * Shows or takes away the wait cursor on the UI thread: a call made there changes it at once, and
 * a call from another thread queues the change.
 */
#include "platform/WaitCursor.h"

#include "platform/UiBridge.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

void ShowWaitCursor(bool show)
{
    auto change = [show] {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        if (show)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    };
    if (IsUiThread())
        change();
    else
        PostToUiThread(change);
}

} // namespace platform
