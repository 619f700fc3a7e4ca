// The diagnostics window and its password prompt: the stored hash of the password, the
// prompt's OK, the window's raw writes and reads on the scripted board and on the
// simulated instrument, and the beam ramp after a raw write of the beam output.
#include "ControllerTest.h"

#include "instrument/DiagnosticsPassword.h"
#include "instrument/DlgDiagnosticsDorv.h"
#include "instrument/DlgPassword.h"
#include "platform/UpDownControl.h"
#include "platform/board/SimulatedBoard.h"
#include "support/FileBytes.h"
#include "support/KeyInput.h"
#include "support/ModalAnswerer.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <functional>

using platform::board::BoardCall;
using platform::board::BoardOp;
using platform::board::FilledSamples;

namespace {

// The password the program has always opened the window with, before its hash moved
// into the settings.
const QString BUILT_IN_PASSWORD = QStringLiteral("qrx_vent_7");
// The label's exact text, leading space included, since the test compares the whole string.
const QString PROMPT = QStringLiteral(" Please enter the password for the diagnostics window:");

// Every control in these windows is found by the object name "IDC_" followed by its numeric id.
QString IdName(int id) { return QStringLiteral("IDC_%1").arg(id); }

// Records a test failure when no child has the name, but still returns the null pointer, so
// callers that go on must check it.
template <typename T>
T* Child(const QWidget& parent, const QString& name)
{
    T* child = parent.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
}

using PromptAnswerer = testsupport::ModalAnswerer<CDlgPassword>;

// Does nothing more when the button is missing; Child has already recorded the failure.
void ClickButton(CDlgPassword& prompt, const char* name)
{
    QPushButton* button = Child<QPushButton>(prompt, QLatin1String(name));
    if (button)
        button->click();
}

// Deletes the windows whose deletion is pending (a window that closed deletes itself so).
void DeletePending() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Each test owns its controller here, on the base fixture's scripted board, clock and settings
// tree.
class DiagnosticsTest : public ControllerTest {
protected:
    // The controller and any window it closed are deleted before the base fixture clears the
    // backend, clock and settings tree, so their teardown still finds them set.
    void TearDown() override
    {
        control.reset();
        DeletePending();
        ControllerTest::TearDown();
    }
    // The controller on the board, with the window opened past the prompt.
    CDlgDiagnosticsDorv& Opened()
    {
        // The controller is built on first use, so a test may build its own first, for example
        // after writing a settings file.
        if (!control)
            control = Built();
        // The answerer handles the modal prompt when ShowDiagnostics raises it: it types the
        // built-in password and presses OK, and the test expects exactly one prompt.
        PromptAnswerer answerer([](CDlgPassword& prompt) {
            testsupport::Type(prompt.findChild<QLineEdit*>(QStringLiteral("IDC_1760")), BUILT_IN_PASSWORD);
            ClickButton(prompt, "IDOK");
        });
        control->ShowDiagnostics();
        EXPECT_EQ(answerer.answered, 1);
        EXPECT_NE(control->m_pDiagnosticsWindow, nullptr);
        // The window belongs to the controller; the reference holds only while
        // m_pDiagnosticsWindow points at it.
        return *control->m_pDiagnosticsWindow;
    }
    // Channel n has its voltage field at id 1007 + n and its up-down at 1723 + n; its line button,
    // used below, is at 1712 + n.
    QLineEdit* Voltage(int channel) { return Child<QLineEdit>(*control->m_pDiagnosticsWindow, IdName(1007 + channel)); }
    void Spin(int channel, const char* arrow, int clicks)
    {
        auto* spin = Child<platform::CUpDownControl>(*control->m_pDiagnosticsWindow, IdName(1723 + channel));
        // The up-down's arrows are tool buttons named "up" and "down".
        QToolButton* button = spin->findChild<QToolButton*>(QLatin1String(arrow));
        ASSERT_NE(button, nullptr);
        for (int i = 0; i < clicks; ++i)
            button->click();
    }
    QString Text(int id) { return Child<QLabel>(*control->m_pDiagnosticsWindow, IdName(id))->text(); }

    std::unique_ptr<CSystemControl> control;
    testsupport::ScopedPrompts prompts;
};

// Keeps the DACDirect calls in their recorded order and drops every other kind.
std::vector<BoardCall> DacWrites(const std::vector<BoardCall>& calls)
{
    std::vector<BoardCall> writes;
    for (const BoardCall& c : calls)
        if (c.op == BoardOp::DACDirect)
            writes.push_back(c);
    return writes;
}

// The eight writes of count 0 to channels 0 to 7 in order, which opening the window is expected to
// make and nothing more.
std::vector<BoardCall> ZeroOnEveryOutput()
{
    std::vector<BoardCall> calls;
    for (uint32_t channel = 0; channel < 8; ++channel)
        calls.push_back(Call(BoardOp::DACDirect, channel, 0));
    return calls;
}

} // namespace

// ---- The stored hash ------------------------------------------------------------------

TEST(DiagnosticsPassword, TheDefaultAcceptsTheBuiltInPasswordAndNoOtherText)
{
    // The default value must parse; then it matches only the exact built-in text, and a missing
    // last character, a changed digit, another case or an added space or character all fail.
    const CPasswordHash hash(DefaultDiagnosticsPasswordHash());
    ASSERT_TRUE(hash.IsValid());
    EXPECT_TRUE(hash.Matches(BUILT_IN_PASSWORD));
    for (const char* other : {"", "qrx_vent_", "qrx_vent_8", "QRX_VENT_7", "qrx_vent_7 ", " qrx_vent_7", "qrx_vent_77"})
        EXPECT_FALSE(hash.Matches(QString::fromLatin1(other))) << other;
    // The program holds the hash, not the password.
    EXPECT_FALSE(DefaultDiagnosticsPasswordHash().contains(BUILT_IN_PASSWORD));
}

TEST(DiagnosticsPassword, AHashOfAnotherPasswordAcceptsThatPassword)
{
    const QString text = MakePasswordHash(QStringLiteral("Gr\u00FCn 42"), QByteArray("0123456789abcdef"), 1500);
    EXPECT_TRUE(text.startsWith(QStringLiteral("pbkdf2-sha256$1500$30313233343536373839616263646566$")));
    const CPasswordHash hash(text);
    // A non-ASCII character takes part in the match: the same text with a plain "u" is rejected.
    EXPECT_TRUE(hash.Matches(QStringLiteral("Gr\u00FCn 42")));
    EXPECT_FALSE(hash.Matches(QStringLiteral("Grun 42")));
    EXPECT_FALSE(hash.Matches(BUILT_IN_PASSWORD));
    // The same value as a standard PBKDF2-HMAC-SHA256 tool gives (upper-case hex too).
    const CPasswordHash standard(
        QStringLiteral("pbkdf2-sha256$1000$30313233343536373839616263646566$"
                       "7C1ABDFB83EB6FBFE2739FD912ACF97E72B29A0FF40A440AE4F493716241167D"));
    // Checked against a key from another tool, so the hex key may be written in upper case and
    // still compare equal.
    EXPECT_TRUE(standard.Matches(QStringLiteral("abc")));
}

// Each damaged value must be invalid and accept neither the built-in password nor the empty text.
TEST(DiagnosticsPassword, ADamagedValueAcceptsNothing)
{
    const QString good = DefaultDiagnosticsPasswordHash();
    const QStringList parts = good.split(QLatin1Char('$'));
    QString flipped = good;
    // The last character is always changed: it becomes '1' when it was '0' and '0' otherwise, so
    // the key keeps its form and length.
    flipped[flipped.size() - 1] = flipped.back() == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    // The cases are an empty text, a bare password, free text, another scheme name, iteration
    // counts of 0, -2000, "2e3" and 999999999, a salt cut to 31 hex digits or replaced by "abcd",
    // a key cut to 62 digits or starting with 'g', and a fifth field added by a trailing '$'.
    const QString damaged[] = {
        QString(),
        BUILT_IN_PASSWORD, // a clear password where the hash belongs
        QStringLiteral("garbage"),
        QString(good).replace(QStringLiteral("sha256"), QStringLiteral("sha1")),
        QStringList{parts[0], QStringLiteral("0"), parts[2], parts[3]}.join(QLatin1Char('$')),
        QStringList{parts[0], QStringLiteral("-2000"), parts[2], parts[3]}.join(QLatin1Char('$')),
        QStringList{parts[0], QStringLiteral("2e3"), parts[2], parts[3]}.join(QLatin1Char('$')),
        QStringList{parts[0], QStringLiteral("999999999"), parts[2], parts[3]}.join(QLatin1Char('$')),
        QStringList{parts[0], parts[1], parts[2].left(31), parts[3]}.join(QLatin1Char('$')),
        QStringList{parts[0], parts[1], QStringLiteral("abcd"), parts[3]}.join(QLatin1Char('$')),
        QStringList{parts[0], parts[1], parts[2], parts[3].left(62)}.join(QLatin1Char('$')),
        QStringList{parts[0], parts[1], parts[2], QString(parts[3]).replace(0, 1, QLatin1Char('g'))}.join(
            QLatin1Char('$')),
        good + QStringLiteral("$"),
    };
    for (const QString& text : damaged) {
        const CPasswordHash hash(text);
        EXPECT_FALSE(hash.IsValid()) << text.toStdString();
        EXPECT_FALSE(hash.Matches(BUILT_IN_PASSWORD)) << text.toStdString();
        EXPECT_FALSE(hash.Matches(QString())) << text.toStdString();
    }
    // Well formed, but one digit of the key is wrong.
    EXPECT_TRUE(CPasswordHash(flipped).IsValid());
    // The flipped value still parses, so this checks that the key itself is compared, not only its
    // form.
    EXPECT_FALSE(CPasswordHash(flipped).Matches(BUILT_IN_PASSWORD));
}

// The hash is read from the "diagnostics_password_hash" key of the [misc] section of the settings
// file; the default is used when there is no file or the key is absent.
TEST_F(ControllerTest, ThePasswordHashIsReadFromTheSettingsFileAndItsRemovalBringsBackTheDefault)
{
    EXPECT_EQ(ReadDiagnosticsPasswordHash(), DefaultDiagnosticsPasswordHash());
    const QString other = MakePasswordHash(QStringLiteral("another"), QByteArray("saltsalt"), 10);
    ASSERT_TRUE(testsupport::WriteFileBytes(GetSettingsFilePath(),
                                            "[misc]\r\ndiagnostics_password_hash=" + other.toLatin1() + "\r\n"));
    EXPECT_EQ(ReadDiagnosticsPasswordHash(), other);
    ASSERT_TRUE(testsupport::WriteFileBytes(GetSettingsFilePath(), "[misc]\r\nmisc_show_startup_dialog=false\r\n"));
    EXPECT_EQ(ReadDiagnosticsPasswordHash(), DefaultDiagnosticsPasswordHash());
}

// The copy carries the password key in two sections; the import takes the sweep delay, yet the
// stored hash stays the default and the key is not written to the settings file.
TEST_F(ControllerTest, AnImportedSettingsCopyDoesNotChangeThePassword)
{
    auto control = Built();
    QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("copy.ini"));
    const QByteArray other = MakePasswordHash(QStringLiteral("another"), QByteArray("saltsalt"), 10).toLatin1();
    ASSERT_TRUE(testsupport::WriteFileBytes(copy, "[system_control]\r\naes_sweep_delay=750\r\n"
                                                  "diagnostics_password_hash=" + other + "\r\n"
                                                  "[misc]\r\ndiagnostics_password_hash=" + other + "\r\n"));
    ASSERT_TRUE(control->ImportControllerSettings(copy));
    EXPECT_EQ(control->m_dSweepDelay, 750.0);
    EXPECT_EQ(ReadDiagnosticsPasswordHash(), DefaultDiagnosticsPasswordHash());
    EXPECT_FALSE(testsupport::ReadFileBytes(GetSettingsFilePath()).contains("diagnostics_password_hash"));
}

// ---- The prompt -------------------------------------------------------------------------

TEST_F(DiagnosticsTest, OkStaysDisabledWithOneWrongCharacterAndIsEnabledByTheRightText)
{
    // Built clears the trace, so the construction's own board calls do not count toward the empty
    // trace checked at the end.
    control = Built();
    bool checked = false;
    PromptAnswerer answerer([&](CDlgPassword& prompt) {
        EXPECT_EQ(prompt.objectName(), QStringLiteral("IDD_303"));
        EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Enter Password"));
        EXPECT_EQ(Child<QLabel>(prompt, QStringLiteral("IDC_1759"))->text(), PROMPT);
        auto* edit = Child<QLineEdit>(prompt, QStringLiteral("IDC_1760"));
        QPushButton* ok = Child<QPushButton>(prompt, QStringLiteral("IDOK"));
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        // OK is enabled only once the text matches, and stays enabled after that, even when the
        // text no longer matches.
        EXPECT_FALSE(ok->isEnabled());
        testsupport::Type(edit, QStringLiteral("qrx_vent_8"));
        EXPECT_FALSE(ok->isEnabled());
        testsupport::Type(edit, QStringLiteral("qrx-vent_7"));
        EXPECT_FALSE(ok->isEnabled());
        testsupport::Type(edit, BUILT_IN_PASSWORD);
        EXPECT_TRUE(ok->isEnabled());
        // Not disabled again by later changes.
        testsupport::Type(edit, QStringLiteral("x"));
        EXPECT_TRUE(ok->isEnabled());
        checked = true;
        ok->click();
    });
    control->ShowDiagnostics();
    EXPECT_TRUE(checked);
    ASSERT_NE(control->m_pDiagnosticsWindow, nullptr);
    EXPECT_TRUE(control->m_pDiagnosticsWindow->isVisible());
}

TEST_F(DiagnosticsTest, CancelOrClosingThePromptOpensNothing)
{
    control = Built();
    // Three ways to leave the prompt without OK; none opens the window, not even with the right
    // password typed.
    const std::function<void(CDlgPassword&)> endings[] = {
        [](CDlgPassword& prompt) { ClickButton(prompt, "IDCANCEL"); },
        [](CDlgPassword& prompt) { prompt.close(); },
        [](CDlgPassword& prompt) {
            // The right password typed, and then Cancel.
            testsupport::Type(prompt.findChild<QLineEdit*>(QStringLiteral("IDC_1760")), BUILT_IN_PASSWORD);
            ClickButton(prompt, "IDCANCEL");
        },
    };
    for (const auto& ending : endings) {
        PromptAnswerer answerer(ending);
        control->ShowDiagnostics();
        EXPECT_EQ(answerer.answered, 1);
        EXPECT_EQ(control->m_pDiagnosticsWindow, nullptr);
    }
    // A refused prompt makes no board call at all, so the outputs are left untouched.
    EXPECT_EQ(board->Trace().Size(), 0u);
}

TEST_F(DiagnosticsTest, ASecondDiagnosticsWhileTheWindowIsOpenDoesNothing)
{
    CDlgDiagnosticsDorv& window = Opened();
    board->Trace().Clear();
    PromptAnswerer answerer([](CDlgPassword& prompt) { ClickButton(prompt, "IDCANCEL"); });
    // With the window already open no prompt appears (answered stays 0), the same window is kept
    // and nothing is written.
    control->ShowDiagnostics();
    EXPECT_EQ(answerer.answered, 0);
    EXPECT_EQ(control->m_pDiagnosticsWindow, &window);
    EXPECT_EQ(board->Trace().Size(), 0u);
}

TEST_F(DiagnosticsTest, AStoredHashOfAnotherPasswordIsWhatThePromptAccepts)
{
    // Once the settings file holds another hash, only that hash's password enables OK, and the
    // built-in one no longer does.
    const QString other = MakePasswordHash(QStringLiteral("open sesame"), QByteArray("saltsalt"), 100);
    ASSERT_TRUE(testsupport::WriteFileBytes(GetSettingsFilePath(),
                                            "[misc]\r\ndiagnostics_password_hash=" + other.toLatin1() + "\r\n"));
    control = Built();
    std::vector<bool> enabled;
    PromptAnswerer answerer([&](CDlgPassword& prompt) {
        auto* edit = prompt.findChild<QLineEdit*>(QStringLiteral("IDC_1760"));
        testsupport::Type(edit, BUILT_IN_PASSWORD);
        enabled.push_back(prompt.IsOkEnabled());
        testsupport::Type(edit, QStringLiteral("open sesame"));
        enabled.push_back(prompt.IsOkEnabled());
        ClickButton(prompt, "IDOK");
    });
    control->ShowDiagnostics();
    // The first entry is the built-in password, refused; the second is the stored one, accepted.
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
    EXPECT_NE(control->m_pDiagnosticsWindow, nullptr);
}

// ---- The window -------------------------------------------------------------------------

TEST_F(DiagnosticsTest, OpeningWritesZeroVoltsToEveryOutputAndShowsTheStartState)
{
    CDlgDiagnosticsDorv& window = Opened();
    EXPECT_EQ(window.objectName(), QStringLiteral("IDD_293"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Diagnostics (Dorvik)"));
    // Opening the window is the only source of these calls, since Built cleared the trace before.
    EXPECT_EQ(board->Trace().Calls(), ZeroOnEveryOutput());
    EXPECT_EQ(Text(1699), QStringLiteral("- initialized -"));
    for (int n = 0; n < 8; ++n) {
        EXPECT_EQ(Voltage(n)->text(), QStringLiteral("0.00"));
        EXPECT_TRUE(Voltage(n)->isReadOnly());
        auto* line = Child<QPushButton>(window, IdName(1712 + n));
        EXPECT_TRUE(line->isCheckable());
        EXPECT_FALSE(line->isChecked());
    }
    EXPECT_EQ(Text(1710), QStringLiteral("-------------"));
    EXPECT_EQ(Text(1720), QStringLiteral("-------------"));
    EXPECT_TRUE(Child<QCheckBox>(window, IdName(1722))->isChecked());
    // The window's one-second timer drives the periodic input readings checked in the tests that
    // follow.
    auto* timer = window.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
}

TEST_F(DiagnosticsTest, TheArrowsStepAVoltageByAHundredthWithinItsRange)
{
    Opened();
    board->Trace().Clear();
    // Each click adds 0.01 V and writes at once: 0.03 V at 13107 counts per volt is 393.21, so
    // count 393, after three writes.
    Spin(3, "up", 3);
    EXPECT_EQ(Voltage(3)->text(), QStringLiteral("0.03"));
    const std::vector<BoardCall> writes = DacWrites(board->Trace().Calls());
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes.back(), Call(BoardOp::DACDirect, 3, 393));
    EXPECT_EQ(board->DacCount(3), 393);

    board->Trace().Clear();
    // A down-click at 0.00 stays at 0.00 and writes nothing; only channel 3's step to 0.02 V (262
    // counts) reaches the trace.
    Spin(5, "down", 1);
    EXPECT_EQ(Voltage(5)->text(), QStringLiteral("0.00"));
    Spin(3, "down", 1);
    EXPECT_EQ(Voltage(3)->text(), QStringLiteral("0.02"));
    EXPECT_EQ(board->Trace().Calls(), (std::vector<BoardCall>{Call(BoardOp::DACDirect, 3, 262)}));

    // At the top of the range an up-click stays at 5.00.
    Voltage(6)->setText(QStringLiteral("4.99"));
    // 4.99 plus two clicks is held at 5.00, the full-scale count of 65535.
    Spin(6, "up", 2);
    EXPECT_EQ(Voltage(6)->text(), QStringLiteral("5.00"));
    EXPECT_EQ(board->DacCount(6), 65535);
}

TEST_F(DiagnosticsTest, AVoltageOutOfRangeShowsTheRangeMessageAndWritesNothing)
{
    CDlgDiagnosticsDorv& window = Opened();
    board->Trace().Clear();
    QLineEdit* edit = Voltage(3);
    {
        // The signals are blocked so that setText does not already run the change handler; the
        // direct call below then gives exactly one message.
        const QSignalBlocker blocker(edit);
        edit->setText(QStringLiteral("5.01"));
    }
    window.OnVoltageChanged(3);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text,
              QStringLiteral("You have entered a value outside the range for DAC 3 Voltage. Please enter a value "
                             "between 0 and 5."));
    // A value out of range writes nothing; the output keeps its earlier count.
    EXPECT_EQ(board->Trace().Size(), 0u);
}

TEST_F(DiagnosticsTest, TheLineButtonsWriteTheirLines)
{
    CDlgDiagnosticsDorv& window = Opened();
    board->Trace().Clear();
    for (int n = 0; n < 8; ++n)
        Child<QPushButton>(window, IdName(1712 + n))->click();
    Child<QPushButton>(window, IdName(1714))->click(); // line 2 released again
    std::vector<BoardCall> expected;
    for (uint32_t n = 0; n < 8; ++n)
        expected.push_back(Call(BoardOp::DIO_Write1, n, 1));
    expected.push_back(Call(BoardOp::DIO_Write1, 2, 0));
    EXPECT_EQ(board->Trace().Calls(), expected);
}

TEST_F(DiagnosticsTest, ATickReadsBothInputsTenTimesAlternatelyUnlessReadingIsOff)
{
    CDlgDiagnosticsDorv& window = Opened();
    // Emission reads of 0 V and 2 V in turn, data reads of 0.5 V.
    for (int i = 0; i < 5; ++i) {
        // Input 1 gets 0 and 26215 counts in turn (0 V and about 2 V), and input 2 always 6554
        // counts (about 0.5 V).
        board->QueueSamples(1, FilledSamples(0));
        board->QueueSamples(1, FilledSamples(26215));
    }
    board->SetDefaultSamples(2, FilledSamples(6554));
    board->Trace().Clear();
    window.OnTimer();
    const std::vector<BoardCall> calls = board->Trace().Calls();
    // Ten reads of each input, in turns starting with input 1, make 20 calls in all.
    ASSERT_EQ(calls.size(), 20u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].op, BoardOp::GenericVendorRead);
        EXPECT_EQ(calls[i].target, i % 2 == 0 ? 1u : 2u) << i;
    }
    // The alternating 0 V and 2 V give a mean of 1.000, and the steady input gives 0.500.
    EXPECT_EQ(Text(1710), QStringLiteral("1.000"));
    EXPECT_EQ(Text(1720), QStringLiteral("0.500"));

    // Unchecking box 1722 stops reading: a tick then makes no board call and shows the nine-dash
    // placeholders.
    Child<QCheckBox>(window, IdName(1722))->click();
    EXPECT_FALSE(window.IsReading());
    board->Trace().Clear();
    window.OnTimer();
    EXPECT_EQ(board->Trace().Size(), 0u);
    EXPECT_EQ(Text(1710), QStringLiteral("---------"));
    EXPECT_EQ(Text(1720), QStringLiteral("---------"));

    Child<QCheckBox>(window, IdName(1722))->click();
    // Checked again, the next tick makes all 20 reads once more.
    window.OnTimer();
    EXPECT_EQ(board->Trace().Size(), 20u);
}

TEST_F(DiagnosticsTest, WithoutABoardTheWindowOpensAndItsWritesAndReadsStillReachTheLibrary)
{
    // With the board reported absent the window still opens and writes its zeros; the status reads
    // "- not found -", and although input 1 holds 30000 counts both readings show 0.000.
    board->SetPresent(false);
    CDlgDiagnosticsDorv& window = Opened();
    EXPECT_FALSE(control->IsBoardPresent());
    EXPECT_EQ(Text(1699), QStringLiteral("- not found -"));
    EXPECT_EQ(board->Trace().Calls(), ZeroOnEveryOutput());
    board->SetDefaultSamples(1, FilledSamples(30000));
    window.OnTimer();
    EXPECT_EQ(Text(1710), QStringLiteral("0.000"));
    EXPECT_EQ(Text(1720), QStringLiteral("0.000"));
}

TEST_F(DiagnosticsTest, CloseForgetsTheWindowAndLeavesTheOutputsAsTheyAre)
{
    // Both the Close button and Esc close the window, and it then deletes itself.
    const std::function<void(CDlgDiagnosticsDorv&)> closings[] = {
        [](CDlgDiagnosticsDorv& window) { Child<QPushButton>(window, QStringLiteral("IDCANCEL"))->click(); },
        [](CDlgDiagnosticsDorv& window) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&window, &escape);
        },
    };
    for (const auto& closing : closings) {
        CDlgDiagnosticsDorv& window = Opened();
        Spin(3, "up", 3);
        Child<QPushButton>(window, IdName(1719))->click();
        board->Trace().Clear();
        // The QPointer turns null once the deferred delete has run, which shows that the window is
        // gone.
        QPointer<CDlgDiagnosticsDorv> alive(&window);
        closing(window);
        DeletePending();
        EXPECT_TRUE(alive.isNull());
        EXPECT_EQ(control->m_pDiagnosticsWindow, nullptr);
        EXPECT_EQ(board->Trace().Size(), 0u);
        EXPECT_EQ(board->DacCount(3), 393);
        EXPECT_EQ(board->Line(7), 1);
    }
}

TEST_F(DiagnosticsTest, OnTheSimulatedInstrument)
{
    platform::board::SimulatorConfig config;
    config.seed = 7;
    auto simulator = std::make_shared<platform::board::SimulatedBoard>(config);
    platform::board::SetBackend(simulator);
    // The controller is built only after the simulator becomes the backend, so its construction
    // talks to the simulator; the trace is then cleared.
    control = std::make_unique<CSystemControl>();
    simulator->Trace().Clear();

    CDlgDiagnosticsDorv& window = Opened();
    EXPECT_EQ(Text(1699), QStringLiteral("- initialized -"));
    EXPECT_EQ(simulator->Trace().Calls(), ZeroOnEveryOutput());

    simulator->Trace().Clear();
    Spin(3, "up", 3);
    EXPECT_EQ(DacWrites(simulator->Trace().Calls()).back(), Call(BoardOp::DACDirect, 3, 393));
    Child<QPushButton>(window, IdName(1718))->click(); // analyzer enable
    EXPECT_EQ(simulator->Trace().Calls().back(), Call(BoardOp::DIO_Write1, 6, 1));

    // 2 V on the filament output, line 0 high: the model's filament current follows.
    for (int i = 0; i < 200; ++i)
        Spin(0, "up", 1);
    Child<QPushButton>(window, IdName(1712))->click();
    // One second lets the model's filament current follow the new drive.
    clock.AdvanceMilliseconds(1000);
    EXPECT_NEAR(simulator->Snapshot().filamentDriveAmps, 1.2, 0.001);

    simulator->Trace().Clear();
    window.OnTimer();
    const std::vector<BoardCall> reads = simulator->Trace().Calls(BoardOp::GenericVendorRead);
    ASSERT_EQ(reads.size(), 20u);
    EXPECT_EQ(reads[0].target, 1u);
    EXPECT_EQ(reads[1].target, 2u);
    // The reading is compared with the start placeholder only, since the simulator's value is not
    // fixed here.
    EXPECT_NE(Text(1710), QStringLiteral("-------------"));
}

// ---- The beam after a raw write ---------------------------------------------------------

TEST_F(DiagnosticsTest, ARawWriteOfTheBeamOutputIsWhereTheNextRampStarts)
{
    control = Built();
    control->m_dBeamVoltageSetpoint = 3000;
    // With the beam on at 3000 V, s_lastBeamVoltage holds 3000, the point that the next ramp
    // starts from.
    control->FilamentOn();
    control->BeamOn(true);
    ASSERT_EQ(CSystemControl::s_lastBeamVoltage.load(), 3000.0);

    // Opening the window drops the beam output to 0 V.
    Opened();
    EXPECT_EQ(control->m_dPresentBeamVoltage, 0.0);
    EXPECT_EQ(CSystemControl::s_lastBeamVoltage.load(), 0.0);

    // Raised again, the beam climbs from 0 V in 100 V steps: 30 steps and the final write.
    board->Trace().Clear();
    // The ramp starts from the 0 V that the raw write left, not from the 3000 V before: writes at
    // 0, 100, …, 2900 V make 30 steps, and the final write makes 31.
    control->SetBeamVoltage(3000, true, false);
    std::vector<uint32_t> beam;
    for (const BoardCall& c : DacWrites(board->Trace().Calls()))
        if (c.target == CSystemControl::DAC_BEAM)
            beam.push_back(c.value);
    ASSERT_EQ(beam.size(), 31u);
    EXPECT_EQ(beam.front(), 0u);
    // The second step, 100 V, is 100 × 0.00125 = 0.125 V, and 0.125 × 13107 = 1638.375, which
    // truncates to 1638 counts.
    EXPECT_EQ(beam[1], static_cast<uint32_t>(std::trunc(double(float(100 * 0.00125)) * 13107.0)));

    // A level of 2.00 V with a beam gain of 1.02 stands for 2 x 1.02 x 808 V.
    control->m_dBeamVoltageGain = 1.02;
    QLineEdit* edit = Voltage(1);
    // The signals are not blocked here, so the change handler writes the level and updates the
    // beam voltages: 2.00 × 1.02 × 808 = 1648.32 V.
    edit->setText(QStringLiteral("2.00"));
    EXPECT_NEAR(control->m_dPresentBeamVoltage, 2.0 * 1.02 * 808, 1e-9);
    EXPECT_NEAR(CSystemControl::s_lastBeamVoltage.load(), 2.0 * 1.02 * 808, 1e-9);
}
