// What the settings dialog tests share: a host whose acquiring state and options the test
// sets, the settings tree, scripted prompts, and typing into a dialog's fields.
#pragma once

#include "acquisition/AcquisitionInstrument.h"
#include "dialogs/SettingsDialogHost.h"
#include "instrument/AESGunProperties.h"
#include "settings/SettingsTree.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <map>

namespace settingstest {

class FakeHost : public ISettingsDialogHost {
public:
    bool IsAcquiring() const override { return acquiring; }
    bool GetOption(SettingsOption option) const override
    {
        auto it = options.find(option);
        return it != options.end() && it->second;
    }
    void SetOption(SettingsOption option, bool on) override { options[option] = on; }
    void SaveAppProperties() override { ++saves; }

    bool acquiring = false;
    std::map<SettingsOption, bool> options;
    int saves = 0;
};

template <typename T>
T* Child(const QWidget& parent, const QString& name)
{
    T* child = parent.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
}

inline QLineEdit* Edit(const QWidget& dialog, int id)
{
    return Child<QLineEdit>(dialog, QStringLiteral("IDC_%1").arg(id));
}

inline QString Text(const QWidget& dialog, int id)
{
    QLineEdit* edit = Edit(dialog, id);
    return edit ? edit->text() : QString();
}

// Types text into the field as a user would, replacing what it held.
inline void Type(const QWidget& dialog, int id, const QString& text)
{
    QLineEdit* edit = Edit(dialog, id);
    if (!edit)
        return;
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

inline void Click(const QWidget& dialog, const QString& name)
{
    if (auto* button = Child<QAbstractButton>(dialog, name))
        button->click();
}

inline QString RangeMessage(const char* name, const char* minimum, const char* maximum)
{
    return QStringLiteral("You have entered a value outside the range for %1. Please enter a value between %2 and %3.")
        .arg(QLatin1String(name), QLatin1String(minimum), QLatin1String(maximum));
}

class SettingsDialogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(GetSettingsFilePath());
        SetSettingsTree(&tree);
        SetSettingsDialogHost(&host);
        savedSystemGun = SystemGunProperties();
    }
    void TearDown() override
    {
        SystemGunProperties() = savedSystemGun;
        SetSettingsDialogHost(nullptr);
        SetSettingsTree(nullptr);
        QFile::remove(GetSettingsFilePath());
    }

    CSettingsTree tree;
    FakeHost host;
    testsupport::ScopedPrompts prompts;
    CAESGunProperties savedSystemGun;
};

} // namespace settingstest
