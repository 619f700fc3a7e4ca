// Test helpers for the process's surroundings: an environment variable set for a scope,
// and a folder opened to every user (as one made beforehand by another user might be).
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace testsupport {

// Sets name to value until the end of the scope, then restores what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QString& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_saved(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnvironment()
    {
        if (m_wasSet)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_saved;
};

// Makes folder (when missing) with mode 0707: its owner's, but open to others.
inline bool MakeFolderOpenToOthers(const QString& folder)
{
    return QDir().mkpath(folder) &&
           QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                             QFile::WriteOther | QFile::ExeOther);
}

} // namespace testsupport
