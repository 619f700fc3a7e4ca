// Finding a dialog's controls by their object names (IDC_1301, IDOK) and clicking them,
// for tests that drive dialogs as a user does.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QWidget>

namespace testsupport {

// The child of that name; a missing one fails the test and gives null.
template <typename T>
T* Child(const QWidget& parent, const char* name)
{
    T* child = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Clicks the button of that name.
inline void Click(const QWidget& parent, const char* name)
{
    if (auto* button = Child<QAbstractButton>(parent, name))
        button->click();
}

} // namespace testsupport
