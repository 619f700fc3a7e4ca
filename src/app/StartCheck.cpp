// The start check: server switches, then the single-instance lock.
#include "app/StartCheck.h"

#include "platform/SingleInstance.h"
#include "platform/StartupCommandLine.h"

bool CheckStart(const QStringList& arguments, platform::CSingleInstance& instance)
{
    if (platform::StartupCommandLine::Parse(arguments).action == platform::StartupCommandLine::Action::ServerOnly)
        return false;
    // A running instance that took nothing in time ends this start too: two instances
    // would share the board and the settings file.
    return instance.Start(arguments) == platform::CSingleInstance::StartResult::Primary;
}
