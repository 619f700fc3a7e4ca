// The start check: server switches, then the single-instance lock.
#include "app/StartCheck.h"

#include "platform/SingleInstance.h"
#include "platform/StartupCommandLine.h"
#include "platform/StringTable.h"

namespace {
constexpr unsigned IDS_INSTANCE_UNGUARDED = 62210;
}

bool CheckStart(const QStringList& arguments, platform::CSingleInstance& instance, QString* refusal)
{
    if (refusal)
        refusal->clear();
    if (platform::StartupCommandLine::Parse(arguments).action == platform::StartupCommandLine::Action::ServerOnly)
        return false;
    // A running instance that took nothing in time ends this start too, and so does one
    // that cannot set up the guard: two instances would share the board and the settings
    // file.
    const platform::CSingleInstance::StartResult result = instance.Start(arguments);
    if (result == platform::CSingleInstance::StartResult::Unguarded && refusal)
        *refusal = platform::LoadStringResource(IDS_INSTANCE_UNGUARDED).arg(instance.ErrorString());
    return result == platform::CSingleInstance::StartResult::Primary;
}
