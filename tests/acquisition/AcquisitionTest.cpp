// The acquisition base: history replay on a small vector-backed acquisition, stop
// requests seen by a worker, the base archive block, endpoint markers, the automatic
// differentiate-and-smooth step, the completion step and the texts sent to the main window.
#include "acquisition/AESAlignment.h"
#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "acquisition/Acquisition.h"
#include "acquisition/AcquisitionOptions.h"
#include "platform/Clock.h"
#include "platform/StringTable.h"
#include "platform/UiBridge.h"
#include "support/PumpEvents.h"
#include "support/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// An acquisition whose one curve is a vector. Its processing commands are stand-ins for
// the curve operations, each leaving a trace of its number, so that a replay shows which
// commands ran, in which order and on which input.
class CVectorAcquisition : public CAcquisition {
public:
    // Joins a worker that Start made. Destroying a std::thread that is still joinable calls
    // std::terminate, so every test that starts a run relies on this join or on its own.
    ~CVectorAcquisition() override
    {
        if (m_worker.joinable())
            m_worker.join();
    }

    // Applies one command to the curve and records it, under the recursive data mutex, so a caller
    // on the same thread that already holds it can call in again. Work always starts from a copy:
    // the raw curve for the first command, the processed curve after that. Example from the tests:
    // raw {1, 2, 4} with "Differentiate 5" gives {5, 10, 0}, and "Smooth 7" then gives {12, 17,
    // 7}.
    bool ApplyProcessing(const QString& command, bool) override
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        // The first command works on the raw curve, later ones in place.
        std::vector<float> values = m_bProcessed ? m_processed : m_raw;
        // The second space-separated word, or empty when the command has none; Scale takes an
        // empty word as a factor of 1.
        const QString argument = command.section(QLatin1Char(' '), 1, 1);
        if (command.startsWith(QLatin1String("Differentiate"))) {
            // number x forward difference, 0 at the end
            const int n = argument.toInt();
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = i + 1 < values.size() ? n * (values[i + 1] - values[i]) : 0.0f;
            m_bDifferentiated = true;
        } else if (command.startsWith(QLatin1String("Smooth"))) {
            for (float& v : values) // plus the number
                v += argument.toInt();
        } else if (command.startsWith(QLatin1String("Scale"))) {
            const float factor = argument.isEmpty() ? 1.0f : argument.toFloat();
            for (float& v : values)
                v *= factor;
        } else if (command.startsWith(QLatin1String("Shift"))) {
            for (float& v : values) // plus the shift
                v += argument.toFloat();
        } else if (!command.contains(QLatin1String("ConvertToCounts"))
                   && !command.contains(QLatin1String("AtomicConcentration"))
                   && !command.contains(QLatin1String("DepthProfileSmooth"))) {
            // Reached only by a command that starts with none of the four names and contains none
            // of the three recorded-only names. Those three match anywhere in the command, keep
            // the values as they are, yet still mark the curve processed and enter the history. An
            // unknown command returns here before any member changes, so it never reaches the
            // history.
            return false;
        }
        m_processed = values;
        m_bProcessed = true;
        // Set by every accepted command; the replay test expects it to match whether the history
        // ends non-empty.
        SetViewProcessed(true);
        AppendHistory(command);
        return true;
    }

    // Returns curve, flags, history and view flag to the raw state. The count lets the replay
    // tests check that each replay reverted exactly once, even with an empty history.
    int RevertProcessing(bool) override
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        ++m_reverts;
        m_processed.clear();
        m_bProcessed = false;
        m_bDifferentiated = false;
        ClearHistory();
        SetViewProcessed(false);
        return 1;
    }

    bool IsProcessed() const override { return m_bProcessed; }

    // A run of sweeps x points on a worker. At point holdPoint of sweep 2 the worker
    // reports where it is and waits for a stop request, so the test knows when it asked.
    int Start(CQuillonDoc*, float, bool, int) override
    {
        // The stop request is cleared before the thread exists, so a request left from an earlier
        // run cannot end this one at its first point. m_bAcquiring is already true when Start
        // returns, which makes CanStart false in the stop test.
        m_bAcquiring = true;
        m_nStopRequest = STOP_NONE;
        m_worker = std::thread([this] { Run(); });
        return 1;
    }

    // With the defaults there are 5 sweeps of 4 points, each valued sweep * 100 + point. The hold
    // comes after point 1 of sweep 2, when 4 + 2 = 6 points are stored. STOP_NOW then returns at
    // once with 6 points, no finished sweep and no completion. STOP_AT_END lets points 2 and 3
    // follow, 8 points in all, records 2 finished sweeps and calls the completion.
    void Run()
    {
        int finished = 0;
        for (int sweep = 1; sweep <= m_sweeps; ++sweep) {
            for (int point = 0; point < m_points; ++point) {
                {
                    std::lock_guard<std::recursive_mutex> lock(DataMutex());
                    // Appended under the data mutex, the same lock processing takes when it reads
                    // m_raw.
                    m_raw.push_back(static_cast<float>(sweep * 100 + point));
                }
                if (sweep == 2 && point == m_holdPoint) {
                    // Tells the polling test thread that the worker is waiting. The spin below
                    // ends only once a request other than STOP_NONE is stored.
                    m_held = true;
                    while (m_nStopRequest == STOP_NONE)
                        std::this_thread::yield();
                }
                // Checked after every point, so an abandon takes effect at most one point after
                // the request; m_finishedSweeps stays 0 on this path.
                if (m_nStopRequest == STOP_NOW) { // abandon the sweep and cancel
                    m_bAcquiring = false;
                    m_bComplete = false;
                    return;
                }
            }
            finished = sweep;
            // A STOP_AT_END request is honoured only here, after the whole sweep.
            if (m_nStopRequest != STOP_NONE)
                break;
        }
        m_finishedSweeps = finished;
        // Reached only by a run that was not abandoned, after the finished count is stored.
        OnAcquisitionComplete();
    }

    std::vector<float> m_raw;
    std::vector<float> m_processed;
    bool m_bProcessed = false;
    bool m_bDifferentiated = false;
    int m_reverts = 0;

    int m_sweeps = 5;
    int m_points = 4;
    int m_holdPoint = 1;
    // Atomic because the worker writes these while the test thread reads them.
    std::atomic<bool> m_held{false};
    std::atomic<int> m_finishedSweeps{0};
    std::thread m_worker;
};

// Writes the acquisition's archive block into a new byte array through the writing form of
// CArchive.
QByteArray Store(CAcquisition& acquisition)
{
    QByteArray bytes;
    CArchive ar(&bytes);
    acquisition.Serialize(ar);
    return bytes;
}

// Reads a block back through the reading form of CArchive. The test fails when any byte is left
// over, so a reader that stops short of the block's end shows.
void Load(CAcquisition& acquisition, const QByteArray& bytes)
{
    CArchive ar(bytes);
    acquisition.Serialize(ar);
    EXPECT_EQ(ar.BytesLeft(), 0u);
}

// Options with fixed point counts, installed through SetAcquisitionOptions in place of the
// defaults.
class FixedOptions final : public IAcquisitionOptions {
public:
    FixedOptions(int differentiate, int smooth) : m_differentiate(differentiate), m_smooth(smooth) {}
    int GetDifferentiatePoints() const override { return m_differentiate; }
    int GetSmoothPoints() const override { return m_smooth; }

private:
    int m_differentiate;
    int m_smooth;
};

} // namespace

TEST(AcquisitionHistory, ReplayRecomputesFromTheRawCurve)
{
    // Each line adds 0.5, so the 300 lines together add 150 and turn {1, 2, 4} into {151, 152,
    // 154}; the history left after the replay must equal this whole text.
    QString longHistory;
    for (int i = 0; i < 300; ++i)
        longHistory += QStringLiteral("Shift 0.5\n"); // 3,000 characters: no cut
    // Each case gives a history, the curve a replay must compute from raw {1, 2, 4}, and the
    // history left afterwards. Unknown and empty lines vanish, a last line gains its line end, and
    // recorded-only commands keep the values but still count as processing.
    const struct {
        const char* name;
        QString history;
        std::vector<float> processed;
        QString after; // the history after the replay
    } cases[] = {
        {"empty", QString(), {}, QString()},
        {"one command", QStringLiteral("Scale 2\n"), {2, 4, 8}, QStringLiteral("Scale 2\n")},
        {"in order", QStringLiteral("Scale 2\nShift 1\n"), {3, 5, 9}, QStringLiteral("Scale 2\nShift 1\n")},
        {"other order", QStringLiteral("Shift 1\nScale 2\n"), {4, 6, 10}, QStringLiteral("Shift 1\nScale 2\n")},
        {"differentiate and smooth", QStringLiteral("Differentiate 5\nSmooth 7\n"), {12, 17, 7},
         QStringLiteral("Differentiate 5\nSmooth 7\n")},
        {"unknown line dropped", QStringLiteral("Bogus 3\nScale 3\n"), {3, 6, 12}, QStringLiteral("Scale 3\n")},
        {"empty lines skipped", QStringLiteral("\n\nScale 3\n\n"), {3, 6, 12}, QStringLiteral("Scale 3\n")},
        {"last line without end", QStringLiteral("Shift 1\nScale 2"), {4, 6, 10}, QStringLiteral("Shift 1\nScale 2\n")},
        {"recorded only", QStringLiteral("ConvertToCounts\nAtomicConcentration\n"), {1, 2, 4},
         QStringLiteral("ConvertToCounts\nAtomicConcentration\n")},
        {"long history", longHistory, {151, 152, 154}, longHistory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVectorAcquisition acquisition;
        acquisition.m_raw = {1, 2, 4};
        acquisition.m_processed = {99, 99, 99}; // stale results of older raw data
        // With the processed flag and view also set, the replay must revert first. Had it
        // continued from the processed curve, "Scale 2" would give 198s instead of {2, 4, 8}.
        acquisition.m_bProcessed = true;
        acquisition.m_bViewProcessed = true;
        // The history is set as text without running its commands; the replay then reverts and
        // applies each line again through ApplyProcessing, the only code here that computes
        // m_processed.
        acquisition.SetHistory(c.history);
        acquisition.ReplayHistory(false);
        EXPECT_EQ(acquisition.m_processed, c.processed);
        EXPECT_EQ(acquisition.GetHistory(), c.after);
        // Both flags follow the history: in the empty case nothing is replayed, so the revert
        // leaves them false.
        EXPECT_EQ(acquisition.GetViewProcessed(), !c.after.isEmpty());
        EXPECT_EQ(acquisition.IsProcessed(), !c.after.isEmpty());
        EXPECT_EQ(acquisition.m_reverts, 1);
    }
}

TEST(AcquisitionHistory, NewRawDataAreProcessedAgainByTheSameHistory)
{
    CVectorAcquisition acquisition;
    acquisition.m_raw = {1, 2, 4};
    ASSERT_TRUE(acquisition.ApplyProcessing(QStringLiteral("Differentiate 5"), false));
    ASSERT_TRUE(acquisition.ApplyProcessing(QStringLiteral("Smooth 7"), false));
    EXPECT_EQ(acquisition.m_processed, (std::vector<float>{12, 17, 7}));
    // New raw data under an unchanged history: Differentiate 5 turns {0, 3, 3} into {15, 0, 0},
    // then Smooth 7 gives {22, 7, 7}, and the history text stays the same.
    acquisition.m_raw = {0, 3, 3};
    acquisition.ReplayHistory(true);
    EXPECT_EQ(acquisition.GetHistory(), QStringLiteral("Differentiate 5\nSmooth 7\n"));
    EXPECT_EQ(acquisition.m_processed, (std::vector<float>{22, 7, 7}));
}

TEST(AcquisitionHistory, HistoryTestsAreCaseSensitiveSubstrings)
{
    CAcquisition acquisition;
    EXPECT_FALSE(acquisition.IsDifferentiated());
    acquisition.SetHistory(QStringLiteral("Smooth 5\nScale 2\n"));
    EXPECT_FALSE(acquisition.IsDifferentiated());
    // Lower-case command names satisfy none of the history tests.
    acquisition.SetHistory(QStringLiteral("differentiate 5\natomicconcentration\n"));
    EXPECT_FALSE(acquisition.IsDifferentiated());
    EXPECT_FALSE(acquisition.HasAtomicConcentration());
    // A name counts even inside a longer word, as "xDifferentiate" shows, so each test is a
    // substring search, not a match at a line's start.
    acquisition.SetHistory(QStringLiteral("xDifferentiate 5\nAtomicConcentration\nConvertToCounts\nDepthProfileSmooth\n"));
    EXPECT_TRUE(acquisition.IsDifferentiated());
    EXPECT_TRUE(acquisition.HasAtomicConcentration());
    EXPECT_TRUE(acquisition.HasConvertToCounts());
    EXPECT_TRUE(acquisition.HasDepthProfileSmooth());
}

TEST(AcquisitionHistory, AutoDiffSmoothUsesTheApplicationOptions)
{
    CVectorAcquisition acquisition;
    acquisition.m_raw = {1, 2, 4};
    acquisition.ApplyAutoDiffSmooth();
    EXPECT_EQ(acquisition.GetHistory(), QStringLiteral("Differentiate 5\nSmooth 5\n")); // the defaults

    // With 7 and 9 installed, raw {1, 2, 4} differentiates to {7, 14, 0} and then smooths to {16,
    // 23, 9}.
    const FixedOptions options(7, 9);
    SetAcquisitionOptions(&options);
    // The revert clears the first run's history, so the second run's lines are not appended after
    // it.
    acquisition.RevertProcessing(false);
    acquisition.ApplyAutoDiffSmooth();
    // Removed before any check, so the local options object is not left installed beyond its
    // scope; AcquisitionOptions() then reports the default smooth of 5 again.
    SetAcquisitionOptions(nullptr);
    EXPECT_EQ(acquisition.GetHistory(), QStringLiteral("Differentiate 7\nSmooth 9\n"));
    EXPECT_EQ(acquisition.m_processed, (std::vector<float>{16, 23, 9}));
    EXPECT_EQ(AcquisitionOptions().GetSmoothPoints(), 5);
}

TEST(AcquisitionRun, StopRequestsAreSeenByTheWorker)
{
    const struct {
        const char* name;
        int request;
        size_t stored;  // points stored when the worker ended
        bool complete;
        int finishedSweeps;
    } cases[] = {
        {"at end: the sweep is finished", STOP_AT_END, 8, true, 2},
        {"now: at the next point", STOP_NOW, 6, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVectorAcquisition acquisition;
        EXPECT_TRUE(acquisition.CanStart());
        ASSERT_EQ(acquisition.Start(nullptr, 0, true, 0), 1);
        // A run in progress blocks a second start until m_bAcquiring falls again, which happens at
        // the end of either path of the worker.
        EXPECT_FALSE(acquisition.CanStart());
        // Waits until the worker holds, so the request below is seen at a known point of sweep 2;
        // the assertion ends the test should the worker never get there.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return acquisition.m_held.load(); }));
        acquisition.m_nStopRequest = c.request; // as the document's Stop commands do
        // Joined before any check, so the worker's vector and flags are read only after it has
        // stopped writing them.
        acquisition.m_worker.join();
        EXPECT_EQ(acquisition.m_raw.size(), c.stored);
        EXPECT_EQ(acquisition.m_bComplete.load(), c.complete);
        EXPECT_FALSE(acquisition.m_bAcquiring);
        EXPECT_EQ(acquisition.m_finishedSweeps.load(), c.finishedSweeps);
        EXPECT_TRUE(acquisition.CanStart());
    }
}

TEST(AcquisitionRun, CompletionStampsTheTimeAndReportsAnEmissionTrip)
{
    // The manual clock fixes the time the completion stamps, and GetTimeAcquired returns that
    // value unchanged.
    ManualClock clock(1700001234);
    SetClock(&clock);
    testsupport::ScopedPrompts prompts;
    CAcquisition acquisition;
    acquisition.m_bAcquiring = true;
    // Without an emission trip, the completion marks the block complete, ends acquiring and raises
    // no message.
    acquisition.OnAcquisitionComplete();
    EXPECT_TRUE(acquisition.m_bComplete);
    EXPECT_FALSE(acquisition.m_bAcquiring);
    EXPECT_EQ(acquisition.GetTimeAcquired(), 1700001234);
    EXPECT_EQ(prompts.MessageCount(), 0u);

    acquisition.m_bEmissionTrip = true;
    // Called from a second thread, as a worker would call it; the message still reaches the
    // recorded prompts, which are checked after the join.
    std::thread worker([&] { acquisition.OnAcquisitionComplete(); }); // as a worker ends its run
    worker.join();
    // Reset before the first ASSERT, because a failed ASSERT returns from the test and would leave
    // the local manual clock installed.
    SetClock(nullptr);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text,
              QStringLiteral("The last emission current reading was over limit. The beam and filament circuits have "
                             "been shut down. The last survey/region sweep was completed."));
    EXPECT_EQ(prompts.LastMessage().caption, QStringLiteral("Kivra"));
    EXPECT_EQ(prompts.LastMessage().type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(acquisition.m_bEmissionTrip); // not cleared by the completion
}

TEST(AcquisitionRun, TextsAndProgressReachTheMainWindowWhileTheWorkerWaits)
{
    struct Sent {
        unsigned message;
        QString text;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Stands in for the main window: it checks that each message is handled on the UI thread, then
    // keeps the message, its text and both parameters.
    class MainWindow : public IMessageTarget {
    public:
        LRESULT HandleMessage(unsigned message, WPARAM wParam, LPARAM lParam) override
        {
            EXPECT_TRUE(IsUiThread());
            // For the two text messages, wParam points at the sender's string, so the text is
            // copied here while the sending worker still waits; a progress message has no text.
            const QString text = message == WM_ACQUISITION_PROGRESS ? QString() : *reinterpret_cast<const QString*>(wParam);
            sent.push_back({message, text, wParam, lParam});
            ++handled;
            return 1;
        }
        std::vector<Sent> sent;
        std::atomic<int> handled{0};
    } window;
    SetMainWindowTarget(&window);
    CAcquisition acquisition;
    // A pointer value that is never dereferenced, only compared with the wParam that arrives.
    auto* document = reinterpret_cast<CQuillonDoc*>(0x1234);
    std::atomic<bool> done{false};
    std::vector<int> handledAfterEachSend;
    std::thread worker([&] {
        acquisition.SetMessageText(QStringLiteral("Ramping Multiplier..."));
        handledAfterEachSend.push_back(window.handled);
        acquisition.SetStatusText(QStringLiteral("35.00 eV   12"));
        handledAfterEachSend.push_back(window.handled);
        acquisition.SendProgress(document, PROGRESS_SWEEP_DONE);
        handledAfterEachSend.push_back(window.handled);
        done = true;
    });
    // The handler must run on the UI thread, which here is the test's own, so the test pumps
    // events while the worker sends.
    EXPECT_TRUE(testsupport::PumpUntil([&] { return done.load(); }));
    worker.join();
    // Cleared before the ASSERT below, so a failing check cannot leave the local window installed.
    SetMainWindowTarget(nullptr);
    EXPECT_EQ(handledAfterEachSend, (std::vector<int>{1, 2, 3})); // each send waited for its handler
    ASSERT_EQ(window.sent.size(), 3u);
    EXPECT_EQ(window.sent[0].message, WM_SET_MESSAGE_TEXT);
    EXPECT_EQ(window.sent[0].text, QStringLiteral("Ramping Multiplier..."));
    EXPECT_EQ(window.sent[1].message, WM_SET_STATUS_TEXT);
    EXPECT_EQ(window.sent[1].text, QStringLiteral("35.00 eV   12"));
    // Text messages carry a zero lParam; the progress message carries the document in wParam and
    // the progress code in lParam.
    EXPECT_EQ(window.sent[0].lParam, 0);
    EXPECT_EQ(window.sent[1].lParam, 0);
    EXPECT_EQ(window.sent[2].message, WM_ACQUISITION_PROGRESS);
    EXPECT_EQ(window.sent[2].wParam, reinterpret_cast<WPARAM>(document));
    EXPECT_EQ(window.sent[2].lParam, PROGRESS_SWEEP_DONE);
}

TEST(AcquisitionMarkers, HasEndpointMarker)
{
    // The three marker sets are none, one one-point marker, and that marker plus a two-point
    // marker and a second one-point marker.
    enum Markers { NONE, ONE_POINT, ONE_AND_TWO_POINT };
    const struct {
        const char* name;
        Markers markers;
        bool want;
        const char* region;
        bool expected;
    } cases[] = {
        {"no markers, want none", NONE, false, "", false},
        {"no markers, want one", NONE, true, "", false},
        {"one-point only, want none", ONE_POINT, false, "", true},
        {"one-point only, want one", ONE_POINT, true, "", false},
        {"a two-point marker, want one", ONE_AND_TWO_POINT, true, "", true},
        {"a two-point marker, want none", ONE_AND_TWO_POINT, false, "", false},
        {"a region, want one", ONE_AND_TWO_POINT, true, "Cu1", false},
        {"a region, want none", ONE_POINT, false, "Cu1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CAcquisition acquisition;
        if (c.markers != NONE)
            acquisition.m_markerList.Add(std::make_unique<CMarker>(QStringLiteral("Fe"), 703.0f, 0.0f, true));
        if (c.markers == ONE_AND_TWO_POINT) {
            acquisition.m_markerList.Add(std::make_unique<CMarker>(QStringLiteral("Cu1"), 900.0f, 0.0f, 930.0f, 0.0f, true));
            acquisition.m_markerList.Add(std::make_unique<CMarker>(QStringLiteral("C"), 272.0f, 0.0f, true));
        }
        // With only the one-point marker, want false gives true and want true gives false; adding
        // the two-point marker swaps both answers. No markers give false either way, and so does a
        // non-empty region in both of its cases.
        EXPECT_EQ(acquisition.HasEndpointMarker(c.want, QString::fromLatin1(c.region)), c.expected);
    }
}

TEST(AcquisitionArchive, AFreshBaseBlockIs74Bytes)
{
    CAcquisition acquisition;
    // Group sizes in bytes: 20 of flags, 12 of time, 4 of history, 8 reserved, 16 of sample, 8 of
    // reserved strings and 6 of markers, 74 in all. The first four bytes are the block version 2,
    // which the version test also expects.
    const QByteArray expected = QByteArray::fromHex("02000000" "00000000" "00000000" "00000000" "00000000" // flags
                                                    "0a000080" "0000000000000000" // time
                                                    "fffeff00"                    // history
                                                    "0000000000000000"            // reserved bytes
                                                    "00000000" "00000000" "00000000" "fffeff00" // sample
                                                    "fffeff00" "fffeff00"         // reserved strings
                                                    "00000000" "0000");           // markers
    EXPECT_EQ(Store(acquisition).toHex(), expected.toHex());
    // Checked on its own, so an edit to the expected bytes themselves cannot pass unnoticed.
    EXPECT_EQ(expected.size(), 74);
}

TEST(AcquisitionArchive, RoundTripRestoresTheBlock)
{
    CAcquisition source;
    // The stored fields are set away from their defaults, so the round trip shows any field that
    // is not written or not read back.
    source.m_bComplete = true;
    source.m_bViewProcessed = true;
    source.m_bStoredDifferentiated = true;
    source.m_timeAcquired = 1700000000;
    source.SetHistory(QStringLiteral("Differentiate 5\nSmooth 7\n"));
    source.m_reserved = {1, 2, 3, 4, 5, 6, 7, 8};
    source.m_sampleProperties.m_nNumber = 12;
    source.m_sampleProperties.m_fAngle = 30.5f;
    source.m_sampleProperties.m_strComment = QStringLiteral("Cu foil, sputtered");
    source.m_strReserved1 = QStringLiteral("one");
    source.m_strReserved2 = QStringLiteral("two");
    source.m_markerList.Add(std::make_unique<CMarker>(QStringLiteral("Cu"), 920.0f, 0.0f, true));
    source.m_markerList.Add(std::make_unique<CMarker>(QStringLiteral("Fe"), 700.0f, 0.0f, 710.0f, 0.0f, false));
    // Flags that are not stored.
    source.m_bAcquiring = true;
    source.m_bEmissionTrip = true;
    source.m_bHardwareRun = false;
    source.m_nPointsRemaining = 3;
    const QByteArray bytes = Store(source);

    CAcquisition copy;
    Load(copy, bytes);
    // Writing the loaded copy again must give the same bytes, which covers the fields not checked
    // one by one below.
    EXPECT_EQ(Store(copy), bytes);
    EXPECT_TRUE(copy.m_bComplete);
    EXPECT_TRUE(copy.GetViewProcessed());
    EXPECT_TRUE(copy.m_bStoredDifferentiated);
    EXPECT_EQ(copy.GetTimeAcquired(), 1700000000);
    EXPECT_EQ(copy.GetHistory(), source.GetHistory());
    EXPECT_EQ(copy.m_sampleProperties.m_strComment, QStringLiteral("Cu foil, sputtered"));
    ASSERT_EQ(copy.m_markerList.GetCount(), 2);
    // The first marker read back is Fe although Cu was added first, so the list's order is not the
    // order in which markers were added.
    EXPECT_EQ((*copy.m_markerList.begin())->m_label, QStringLiteral("Fe"));
    // Loading leaves the other flags as constructed.
    EXPECT_FALSE(copy.m_bAcquiring);
    EXPECT_FALSE(copy.m_bEmissionTrip);
    // A new acquisition has m_bHardwareRun true, so this shows the source's false did not travel.
    EXPECT_TRUE(copy.m_bHardwareRun);
    EXPECT_EQ(copy.m_nPointsRemaining, 0);
}

TEST(AcquisitionArchive, OlderAndNewerVersionsLoad)
{
    // Version 3 is written with the same fields as version 2, and Load requires every byte
    // consumed, so a newer number is read with the version-2 layout.
    for (int32_t version : {0, 1, 2, 3}) {
        SCOPED_TRACE(version);
        QByteArray bytes;
        {
            CArchive ar(&bytes);
            ar << version << int32_t(1) << int32_t(0) << int32_t(1) << int32_t(77);
            ar.WriteTime(1600000000);
            ar.WriteString(QStringLiteral("Smooth 5\n"));
            ar.Write("\0\0\0\0\0\0\0\0", 8);
            // Version 0 has no sample part, so the sample number and angle stay 0.
            if (version >= 1)
                ar << int32_t(0) << int32_t(4) << 12.5f << QStringLiteral("sample");
            // The reserved strings exist from version 2 on; before that m_strReserved2 stays
            // empty.
            if (version >= 2)
                ar << QStringLiteral("r1") << QStringLiteral("r2");
            ar << int32_t(0); // the marker list: version and no markers
            ar.WriteCount(0);
        }
        CAcquisition acquisition;
        Load(acquisition, bytes);
        EXPECT_TRUE(acquisition.m_bComplete);
        EXPECT_FALSE(acquisition.GetViewProcessed());
        EXPECT_TRUE(acquisition.m_bStoredDifferentiated);
        EXPECT_EQ(acquisition.GetTimeAcquired(), 1600000000);
        EXPECT_EQ(acquisition.GetHistory(), QStringLiteral("Smooth 5\n"));
        EXPECT_EQ(acquisition.m_sampleProperties.m_nNumber, version >= 1 ? 4 : 0);
        EXPECT_EQ(acquisition.m_sampleProperties.m_fAngle, version >= 1 ? 12.5f : 0.0f);
        EXPECT_EQ(acquisition.m_strReserved2, version >= 2 ? QStringLiteral("r2") : QString());
        // Written back, every block is a version-2 block.
        EXPECT_EQ(Store(acquisition).left(4), QByteArray("\2\0\0\0", 4));
    }
}

TEST(AcquisitionArchive, AShortBlockIsAnArchiveError)
{
    CAcquisition source;
    source.SetHistory(QStringLiteral("Scale 2\n"));
    const QByteArray bytes = Store(source);
    // Each of these cuts, down to a single missing byte, must throw CArchiveException.
    for (qsizetype length : {qsizetype(0), qsizetype(10), qsizetype(40), bytes.size() - 1}) {
        SCOPED_TRACE(length);
        CAcquisition acquisition;
        const QByteArray cut = bytes.left(length);
        CArchive ar(cut);
        EXPECT_THROW(acquisition.Serialize(ar), CArchiveException);
    }
}

// The base class alone has no setup to clone and reports AES. Its Start returns 0 where the test
// acquisition returns 1, FinishAcquisition returns 1, and processing is refused without touching
// the history.
TEST(AcquisitionBase, NeutralBehaviours)
{
    CAcquisition acquisition;
    EXPECT_FALSE(acquisition.CloneSetup());
    EXPECT_EQ(acquisition.GetTechnique(), TECHNIQUE_AES);
    EXPECT_EQ(acquisition.Start(nullptr, 0, true, 0), 0);
    EXPECT_EQ(acquisition.FinishAcquisition(), 1);
    EXPECT_FALSE(acquisition.ApplyProcessing(QStringLiteral("Smooth 5"), false));
    EXPECT_TRUE(acquisition.GetHistory().isEmpty());
    EXPECT_EQ(acquisition.GetGraph(QString()), nullptr);
    EXPECT_FALSE(acquisition.IsSurvey());
    EXPECT_EQ(acquisition.AsMultiplex(), nullptr);
    QString text = QStringLiteral("kept");
    acquisition.GetInfoText(text, QString());
    // GetInfoText leaves the text passed to it as it was.
    EXPECT_EQ(text, QStringLiteral("kept"));
    acquisition.SetAutoDiffSmooth(true);
    EXPECT_TRUE(acquisition.GetAutoDiffSmooth());
    // A new acquisition counts as a hardware run and holds no stop request.
    EXPECT_TRUE(acquisition.m_bHardwareRun);
    EXPECT_EQ(acquisition.m_nStopRequest.load(), STOP_NONE);
    EXPECT_TRUE(HasStringResource(IDS_TARGET_CURRENT_NOT_READ));
    EXPECT_TRUE(LoadStringResource(IDS_TARGET_CURRENT_NOT_READ).endsWith(QLatin1String("turned on. ")));
}

namespace {

// An acquisition of a kind that notes, for every command its completion replays, whether
// it still counted as acquiring then.
template <typename Kind>
class ReplayWatch : public Kind {
public:
    // Notes m_bAcquiring before the kind's own processing runs. The "this->" is needed because the
    // base is a template parameter, so its members are not found without it.
    bool ApplyProcessing(const QString& command, bool redraw) override
    {
        acquiringDuringReplay.push_back(this->m_bAcquiring.load());
        return Kind::ApplyProcessing(command, redraw);
    }
    // One entry per replayed command, in replay order.
    std::vector<bool> acquiringDuringReplay;
};

template <typename Kind>
void ExpectAcquiringUntilTheCompletionsWorkIsDone(const std::function<void(Kind&)>& complete, const char* kind)
{
    SCOPED_TRACE(kind);
    ReplayWatch<Kind> acquisition;
    // One command in the history gives the completion something to replay; the ASSERT below
    // confirms it did, since an empty list would pass the loop.
    acquisition.SetHistory(QStringLiteral("Scale 2\n"));
    // Set as a running acquisition would have it; each completion must keep it true through the
    // replay and clear it only afterwards.
    acquisition.m_bAcquiring = true;
    complete(acquisition);
    ASSERT_FALSE(acquisition.acquiringDuringReplay.empty());
    for (bool acquiring : acquisition.acquiringDuringReplay)
        EXPECT_TRUE(acquiring);
    EXPECT_FALSE(acquisition.m_bAcquiring);
    EXPECT_TRUE(acquisition.m_bComplete);
}

} // namespace

TEST(AcquisitionRun, EveryKindCountsAsAcquiringUntilItsCompletionHasReplayedTheHistory)
{
    // Records any messages the completions raise, as in the emission test above.
    testsupport::ScopedPrompts prompts;
    ExpectAcquiringUntilTheCompletionsWorkIsDone<CAESSurvey>([](CAESSurvey& a) { a.OnAcquisitionComplete(); },
                                                             "survey");
    ExpectAcquiringUntilTheCompletionsWorkIsDone<CAESAlignment>([](CAESAlignment& a) { a.OnAcquisitionComplete(); },
                                                                "alignment");
    ExpectAcquiringUntilTheCompletionsWorkIsDone<CAESDepthProfile>(
        [](CAESDepthProfile& a) { a.OnAcquisitionComplete(); }, "depth profile");
    // A multiplex replays once more after its completion step, in its run's end.
    ExpectAcquiringUntilTheCompletionsWorkIsDone<CAESMultiplex>([](CAESMultiplex& a) { a.FinishAcquisition(); },
                                                                "multiplex");
}
