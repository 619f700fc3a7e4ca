// The first step of every start of the program, taken in main() before any object of the
// program exists.
#pragma once

#include <QStringList>

namespace platform {
class CSingleInstance;
}

// False when this process is to end at once, having touched nothing but the instance
// lock and its socket: a start as an object server (no other program can embed this one
// here), or a later start, which hands its command line (arguments without the program's
// name) to the running instance. True for the running instance, which then holds the lock.
// When the lock cannot be set up safely the start must end too, and *refusal (when
// given) receives the message that tells the user why; it stays empty otherwise.
bool CheckStart(const QStringList& arguments, platform::CSingleInstance& instance, QString* refusal = nullptr);
