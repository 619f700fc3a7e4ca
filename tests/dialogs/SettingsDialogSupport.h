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

#include <initializer_list>
#include <map>
#include <string>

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

// A value typed into field id and the range message Apply then shows (empty: accepted).
struct RangeCase {
    int id;
    const char* text;
    QString message;
};

// For each case a new dialog from open(), shown, the case's text typed into its field
// (enabled for the purpose) and Apply pressed: the message shown with the dialog still
// open, or for an accepted value no message and the dialog closed with Apply.
template <typename Open>
void ExpectRanges(testsupport::ScopedPrompts& prompts, std::initializer_list<RangeCase> cases, Open open)
{
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        auto dialog = open();
        dialog->show();
        QLineEdit* edit = Edit(*dialog, c.id);
        ASSERT_NE(edit, nullptr);
        edit->setEnabled(true);
        Type(*dialog, c.id, QLatin1String(c.text));
        prompts.Clear();
        Click(*dialog, QStringLiteral("IDC_1707"));
        if (c.message.isEmpty()) {
            EXPECT_EQ(prompts.MessageCount(), 0u);
            EXPECT_EQ(dialog->result(), 1707);
            continue;
        }
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_EQ(prompts.LastMessage().text, c.message);
        EXPECT_TRUE(dialog->isVisible());
    }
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
