// Runs a piece of a test under a file-size limit, so that a write fails half-way as on a
// full disk.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace testsupport {

// Runs action with the process's file-size limit at limitBytes, then restores the limit.
// A write beyond it fails, or raises SIGXFSZ where the process has not ignored it.
inline void UnderFileSizeLimit(rlim_t limitBytes, const std::function<void()>& action)
{
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = limitBytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    action();
    setrlimit(RLIMIT_FSIZE, &saved);
}

// Runs action with the process's file-size limit at limitBytes (writes beyond it fail
// instead of raising a signal), then restores the limit.
inline void WithFileSizeLimit(rlim_t limitBytes, const std::function<void()>& action)
{
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    UnderFileSizeLimit(limitBytes, action);
    std::signal(SIGXFSZ, previousHandler);
}

} // namespace testsupport
