// An alignment document on the simulated instrument: a start opens one, the Start
// command sweeps it until it is stopped, and it has no text or DIF export.
#include "DocumentFixture.h"

#include "acquisition/AESAlignment.h"
#include "app/CommandIds.h"
#include "app/QuillonDocCommands.h"
#include "platform/StringTable.h"

#include <QDir>
#include <QTemporaryDir>

namespace doctest {

TEST_F(DocumentTest, AStartOpensAnAlignmentThatSweepsUntilStoppedAndHasNoExport)
{
    StartOnSimulator(4711);
    CQuillonDoc& document = *Document(0);
    auto* alignment = dynamic_cast<CAESAlignment*>(document.GetCurrentAcquisition());
    ASSERT_NE(alignment, nullptr);
    EXPECT_EQ(document.m_nAcquisitionType, ACQUISITION_TYPE_ALIGNMENT);
    EXPECT_EQ(alignment->m_nPoints.load(), 101);

    ASSERT_TRUE(alignment->SetParameters(1950.0f, 1969.0f, 1.0f, 5.0f));
    ASSERT_TRUE(document.OnCmdMsg(ID_ACQUISITION_START));
    ASSERT_TRUE(alignment->m_bAcquiring);
    // A whole sweep, then Stop at End: the run completes with the sweep it is in.
    ASSERT_TRUE(testsupport::PumpUntil(
        [&] {
            std::lock_guard<std::recursive_mutex> lock(alignment->DataMutex());
            return alignment->GetPreviousSweep() && alignment->GetPreviousSweep()->GetCount() == 20;
        },
        60000));
    ASSERT_TRUE(alignment->m_bAcquiring);
    ASSERT_TRUE(document.OnCmdMsg(ID_ACQUISITION_STOP_AT_END));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !app->m_bAcquiring; }, 60000));
    EXPECT_TRUE(alignment->m_bComplete);
    EXPECT_EQ(alignment->GetRawCurveCount(), 1);
    EXPECT_EQ(alignment->GetRawCurve(0)->GetCount(), 20);
    EXPECT_GT(alignment->m_fMultiplierVoltage.load(), 0.0f);

    // Export as text or DIF: message 114 and no file.
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("alignment"));
    for (const int filter : {1, 2}) {
        SCOPED_TRACE(filter);
        prompts.Clear();
        prompts.QueueFile(path, filter);
        ASSERT_TRUE(document.OnCmdMsg(ID_FILE_EXPORT));
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_EQ(prompts.LastMessage().text, platform::LoadStringResource(CQuillonDocCommands::IDS_EXPORT_NOT_SUPPORTED));
    }
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

} // namespace doctest
