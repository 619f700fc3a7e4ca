// The range check as a user meets it in a dialog, the dialog base's number reading and
// stepping, and the small shared routines.
#include "instrument/DialogExt.h"
#include "instrument/DialogRoutines.h"

#include "platform/Launcher.h"
#include "platform/NumberFormat.h"
#include "platform/Prompts.h"
#include "support/KeyInput.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace {

// A dialog with one numeric field checked on OK, as the program's dialogs do.
class CEnergyDialog : public CDialogExt {
public:
    // Builds the field and the OK button under the object names the tests look up. OK's click is
    // routed to the overridden accept, so every OK runs the range check first.
    CEnergyDialog(float minimum, float maximum) : CDialogExt(100, nullptr), m_minimum(minimum), m_maximum(maximum)
    {
        auto* layout = new QVBoxLayout(this);
        m_edit = new QLineEdit(this);
        m_edit->setObjectName(QStringLiteral("IDC_1000"));
        m_ok = new QPushButton(QStringLiteral("OK"), this);
        m_ok->setObjectName(QStringLiteral("IDOK"));
        layout->addWidget(m_edit);
        layout->addWidget(m_ok);
        connect(m_ok, &QPushButton::clicked, this, &CEnergyDialog::accept);
    }

    void accept() override
    {
        // On refusal, QDialog::accept is skipped, so the window stays shown and result() stays
        // Rejected. On success, the value read is stored in m_fEnergy.
        if (!ValidateEditRange(m_edit, m_fEnergy, m_minimum, m_maximum, QStringLiteral("Energy")))
            return;
        QDialog::accept();
    }

    // Starts at 5.0 so a test can see that a refused entry leaves it untouched.
    float m_fEnergy = 5.0f;

private:
    float m_minimum;
    float m_maximum;
    QLineEdit* m_edit;
    QPushButton* m_ok;
};

using testsupport::Type;

// The bounds are passed as already-formatted text, so each case states exactly how a number must
// print.
QString RangeMessage(const char* name, const char* minimum, const char* maximum)
{
    return QStringLiteral("You have entered a value outside the range for %1. Please enter a value between %2 and %3.")
        .arg(QLatin1String(name), QLatin1String(minimum), QLatin1String(maximum));
}

struct DialogFixture : ::testing::Test {
    // Records each message the code asks. Clear resets the record, MessageCount counts its entries
    // and LastMessage returns the newest one.
    testsupport::ScopedPrompts prompts;
};

using RangeCheckInDialog = DialogFixture;

} // namespace

TEST_F(RangeCheckInDialog, OutOfRangeValueIsRefusedWithTheFieldSelected)
{
    CEnergyDialog dialog(1.0f, 10.0f);
    dialog.show();
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1000"));
    auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("IDOK"));
    ASSERT_TRUE(edit && ok);

    // Values above the maximum, below the minimum, or not a plain number ("abc", "nan", hex "0x5")
    // must all bring the same range message. Clearing first makes the count of 1 belong to this
    // attempt alone.
    for (const char* typed : {"25", "0.5", "abc", "nan", "0x5"}) {
        prompts.Clear();
        Type(edit, QString::fromLatin1(typed));
        ASSERT_EQ(edit->text(), QString::fromLatin1(typed));
        // Focus is moved to OK first, so the later focus check proves that the refusal put focus
        // back into the field.
        ok->setFocus();
        ok->click();

        ASSERT_EQ(prompts.MessageCount(), 1u) << typed;
        const testsupport::AskedMessage asked = prompts.LastMessage();
        EXPECT_EQ(asked.text, RangeMessage("Energy", "1", "10")) << typed;
        EXPECT_EQ(asked.caption, QStringLiteral("Kivra"));
        EXPECT_EQ(asked.type, platform::MB_OK | platform::MB_ICONHAND);
        EXPECT_EQ(asked.owner, &dialog);
        EXPECT_EQ(dialog.focusWidget(), edit) << typed;
        // The whole typed text is left selected for retyping.
        EXPECT_EQ(edit->selectedText(), QString::fromLatin1(typed)) << typed;
        EXPECT_EQ(dialog.m_fEnergy, 5.0f) << typed;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }

    // The bounds themselves are accepted and stored.
    prompts.Clear();
    // The maximum itself is accepted: the range is inclusive.
    Type(edit, QStringLiteral("10"));
    ok->click();
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(dialog.m_fEnergy, 10.0f);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(RangeCheckInDialog, BoundsArePrintedWithPercentG)
{
    struct Case {
        float minimum, maximum;
        const char* typed;
        const char* minimumText;
        const char* maximumText;
    };
    // Bounds print as %g. 1e6 has an exponent of 6, which is not below %g's default precision of
    // 6, so it prints as "1e+06", while 100000 prints in full. Leading spaces in "  -1" are
    // skipped, and -1 falls below 0.5.
    const Case cases[] = {
        {0.0f, 0.025f, "0.03", "0", "0.025"},
        {0.0f, 100000.0f, "100001", "0", "100000"},
        {-5.0f, 1e6f, "2e6", "-5", "1e+06"},
        {0.5f, 2.5f, "  -1", "0.5", "2.5"},
    };
    for (const Case& c : cases) {
        prompts.Clear();
        // The dialog is never shown; a programmatic click still runs accept.
        CEnergyDialog dialog(c.minimum, c.maximum);
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("IDC_1000"));
        Type(edit, QString::fromLatin1(c.typed));
        dialog.findChild<QPushButton*>(QStringLiteral("IDOK"))->click();
        EXPECT_EQ(prompts.LastMessage().text, RangeMessage("Energy", c.minimumText, c.maximumText)) << c.typed;
    }
}

TEST_F(RangeCheckInDialog, IntAndDoubleForms)
{
    QWidget parent;
    auto* edit = new QLineEdit(&parent);

    int count = 7;
    edit->setText(QStringLiteral("12.9"));
    // The int form truncates: "12.9" stores 12. "1000.5" is over 1000, so it is refused and 12 is
    // kept.
    EXPECT_TRUE(ValidateEditRange(edit, count, 1, 1000, QStringLiteral("Count")));
    EXPECT_EQ(count, 12);
    edit->setText(QStringLiteral("1000.5"));
    EXPECT_FALSE(ValidateEditRange(edit, count, 1, 1000, QStringLiteral("Count")));
    EXPECT_EQ(count, 12);
    EXPECT_EQ(prompts.LastMessage().text, RangeMessage("Count", "1", "1000"));

    double ratio = 2.0;
    edit->setText(QStringLiteral("0.1"));
    // The double form reads through a float: 0.1 is stored as 0.1f widened, which is
    // 0.100000001490116 at 15 digits, and it still passes against the maximum 0.1.
    EXPECT_TRUE(ValidateEditRange(edit, ratio, 0.0, 0.1, QStringLiteral("Ratio")));
    EXPECT_EQ(ratio, static_cast<double>(0.1f));
    EXPECT_EQ(platform::FormatG(ratio, 15), "0.100000001490116");

    // No name: the message reads with an empty one.
    prompts.Clear();
    edit->setText(QStringLiteral("5"));
    EXPECT_FALSE(ValidateEditRange(edit, ratio, 0.0, 1.0));
    EXPECT_EQ(prompts.LastMessage().text, RangeMessage("", "0", "1"));
    // With no explicit owner, the message belongs to the field's parent window.
    EXPECT_EQ(prompts.LastMessage().owner, &parent);
}

TEST(DialogExt, ReadsNumbersFromWindowTexts)
{
    QLineEdit edit;
    struct Case {
        QString text;
        float whole;   // GetControlFloat
        float window;  // GetWindowFloat (63 characters)
    };
    // Both readers skip leading blanks and a sign and stop at the first character that doesn't
    // continue the number. So "7e" gives 7, while text starting with a non-number, "inf" or empty
    // text gives 0. The window read sees only the first 63 characters.
    const std::vector<Case> cases = {
        {QStringLiteral("12.5"), 12.5f, 12.5f},
        {QStringLiteral(" \t-3e2 eV"), -300.0f, -300.0f},
        {QStringLiteral("+.5"), 0.5f, 0.5f},
        {QStringLiteral("7e"), 7.0f, 7.0f},
        {QStringLiteral("eV 12"), 0.0f, 0.0f},
        {QStringLiteral("inf"), 0.0f, 0.0f},
        {QString(), 0.0f, 0.0f},
        // The 63rd character is the "1" of "12": a window read stops there.
        {QString(62, u' ') + QStringLiteral("12"), 12.0f, 1.0f},
    };
    for (const Case& c : cases) {
        edit.setText(c.text);
        EXPECT_EQ(CDialogExt::GetControlFloat(&edit), c.whole) << c.text.toStdString();
        EXPECT_EQ(CDialogExt::GetWindowFloat(&edit), c.window) << c.text.toStdString();
        EXPECT_EQ(GetWindowFloat(&edit), c.window) << c.text.toStdString();
    }
    QPushButton button(QStringLiteral("2.25"));
    // Any widget with a text works, not only an edit.
    EXPECT_EQ(CDialogExt::GetControlFloat(&button), 2.25f);
}

TEST(DialogExt, SpinStepStaysWithinTheRange)
{
    struct Case {
        int delta;
        double value, step, minimum, maximum, expected;
    };
    // The new value is value − delta·step, clamped to [minimum, maximum]. For example, delta 3
    // from 1 in steps of 0.5 gives −0.5, which clamps to 0. The minimum is applied last, so with 8
    // above 2 the result is 8. `result` starts at 7 so setting it to 0 can be seen.
    const Case cases[] = {
        {-1, 10, 0.5, 0, 10, 10},
        {1, 10, 0.5, 0, 10, 9.5},
        {3, 1, 0.5, 0, 10, 0},
        {-2, 4, 0.25, 0, 10, 4.5},
        {1, 5, 1, 8, 2, 8}, // a minimum above the maximum wins
    };
    for (const Case& c : cases) {
        NMUPDOWN notify;
        notify.iDelta = c.delta;
        notify.result = 7;
        EXPECT_EQ(CDialogExt::SpinStep(notify, float(c.value), float(c.step), float(c.minimum), float(c.maximum)),
                  float(c.expected));
        EXPECT_EQ(notify.result, 0);
        notify.result = 7;
        EXPECT_EQ(CDialogExt::SpinStep(notify, c.value, c.step, c.minimum, c.maximum), c.expected);
        EXPECT_EQ(notify.result, 0);
    }
}

TEST(DialogRoutines, FloatRemainderStep)
{
    struct Case {
        float a, b, expected;
    };
    // Returns the remainder of the larger value by the smaller, in either argument order. A zero
    // remainder gives the smaller value instead: (1, 0.5) gives 0.5 and (1, 1) gives 1, while (5,
    // 2) gives 1.
    const Case cases[] = {
        {1.0f, 0.5f, 0.5f}, {0.5f, 1.0f, 0.5f}, {1.0f, 0.3f, 0.1f}, {0.3f, 1.0f, 0.1f},
        {2.0f, 0.75f, 0.5f}, {1.0f, 1.0f, 1.0f}, {5.0f, 2.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatRemainderStep(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(DialogRoutines, SmallHelpers)
{
    // Rounds to six significant digits as a double. This drops float noise, so 0.1f becomes
    // exactly 0.1 and 1234.5678 becomes 1234.57.
    EXPECT_EQ(RoundToDisplayPrecision(0.1f), 0.1);
    EXPECT_EQ(RoundToDisplayPrecision(1234.5678f), 1234.57);
    EXPECT_EQ(RoundToDisplayPrecision(1e7f), 1e7);

    QStringList target{QStringLiteral("a"), QStringLiteral("b")};
    // An empty source returns false and leaves the target as it was; otherwise the target is
    // replaced.
    EXPECT_FALSE(CopyStringList(target, QStringList()));
    EXPECT_EQ(target, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(CopyStringList(target, QStringList{QStringLiteral("x")}));
    EXPECT_EQ(target, QStringList{QStringLiteral("x")});

    QString name = QStringLiteral("kept");
    // For technique 1, the name is left unchanged.
    GetTechniqueName(1, name);
    EXPECT_EQ(name, QStringLiteral("kept"));
    GetTechniqueName(TECHNIQUE_AES, name);
    EXPECT_EQ(name, QStringLiteral("AES"));
}

TEST_F(DialogFixture, OpenFileInNotepadHandsThePathOverWhole)
{
    std::vector<QUrl> opened;
    bool succeed = true;
    platform::SetLaunchHook([&](const QUrl& url) {
        opened.push_back(url);
        return succeed;
    });
    // The path holds spaces, a semicolon, $( ) and quotes. It must reach the launcher as one
    // local-file URL that converts back to exactly the same path.
    const QString path = QStringLiteral("/tmp/run log; rm -rf ~ $(x) \"q\".txt");
    EXPECT_TRUE(OpenFileInNotepad(path));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_EQ(opened[0].toLocalFile(), path);
    EXPECT_EQ(prompts.MessageCount(), 0u);

    succeed = false;
    QWidget owner;
    // A launch that fails returns false and shows "Could not locate Notepad." as information,
    // owned by the given widget.
    EXPECT_FALSE(OpenFileInNotepad(path, &owner));
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text, QStringLiteral("Could not locate Notepad."));
    EXPECT_EQ(prompts.LastMessage().caption, QStringLiteral("Kivra"));
    EXPECT_EQ(prompts.LastMessage().type, platform::MB_ICONINFORMATION);
    EXPECT_EQ(prompts.LastMessage().owner, &owner);
    // Removes the hook so later tests use the normal launcher.
    platform::SetLaunchHook(nullptr);
}
