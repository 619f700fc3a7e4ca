// Multiplex and depth-profile documents through the File menu's Export and Import and the
// export on save: the text form written and read back as the right kind, the merged DIF
// file and its refusal (told why, no file), and the depth profile's cycle files, which
// leave the file named untouched, and a cycle file that cannot be written.
#include "DocumentFixture.h"

#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "app/CommandIds.h"
#include "support/FileBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace doctest;

namespace {

std::unique_ptr<CAESSurvey> Region(const char* name, float start, float ev, int spectra)
{
    auto region = std::make_unique<CAESSurvey>(start, start + 2 * ev, ev, 50.0f, 2);
    region->m_strName = QString::fromLatin1(name);
    for (int c = 0; c < spectra; ++c) {
        CSurvey::Curve* curve = region->AddCurve();
        for (int i = 0; i < 3; ++i)
            curve->Set(float(100 * (c + 1) + 10 * i), -1);
    }
    return region;
}

// A new document of the kind given, made complete with the filler's regions.
CQuillonDoc& NewDocumentOf(DocApp& app, int type)
{
    app.m_nAcquisitionType = type;
    return *static_cast<CQuillonDoc*>(app.OnFileNew());
}

class RegionTextDocumentTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        Start();
    }
    void TearDown() override
    {
        SetProfileCycleChooser(nullptr);
        DocumentTest::TearDown();
    }
    void Export(CQuillonDoc& document, const QString& path, int filter)
    {
        prompts.QueueFile(path, filter);
        ASSERT_TRUE(document.OnCmdMsg(ID_FILE_EXPORT));
    }
    void Import(CQuillonDoc& document, const QString& path)
    {
        prompts.QueueFile(path);
        ASSERT_TRUE(document.OnCmdMsg(ID_FILE_IMPORT));
    }
    QString Path(const char* name) const { return QDir(folder.path()).filePath(QString::fromLatin1(name)); }

    QTemporaryDir folder;
};

} // namespace

TEST_F(RegionTextDocumentTest, AMultiplexIsExportedImportedAndSavedWithItsText)
{
    CQuillonDoc& document = NewDocumentOf(*app, ACQUISITION_TYPE_MULTIPLEX);
    auto& multiplex = dynamic_cast<CAESMultiplex&>(*document.GetCurrentAcquisition());
    multiplex.DeleteRegions();
    multiplex.AddRegion(Region("Cu", 918, 0.5f, 1));
    multiplex.AddRegion(Region("C", 270, 1.0f, 1));
    multiplex.m_nCycles = 3;
    multiplex.ComputePeakToPeak();
    multiplex.m_bComplete = true;
    prompts.Clear();

    Export(document, Path("mux"), 1);
    const QByteArray text = testsupport::ReadFileBytes(Path("mux.txt"));
    EXPECT_TRUE(text.startsWith("Cycles 3; Regions 2; AES;\r\nCu\tC\t\r\n")) << text.left(80).constData();
    Export(document, Path("mux"), 2);
    EXPECT_TRUE(testsupport::ReadFileBytes(Path("mux.dif")).startsWith("TABLE\r\n"));
    EXPECT_EQ(prompts.MessageCount(), 0u);

    // Saved with the export option, the text goes beside the document.
    app->m_bExportOnSave = true;
    ASSERT_TRUE(document.OnSaveDocument(Path("saved.qln")));
    EXPECT_EQ(testsupport::ReadFileBytes(Path("saved.txt")), text);

    // Imported into a survey document, the document becomes a multiplex.
    CQuillonDoc& other = NewDocumentOf(*app, ACQUISITION_TYPE_SURVEY);
    prompts.Clear();
    Import(other, Path("mux.txt"));
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(other.m_nAcquisitionType, ACQUISITION_TYPE_MULTIPLEX);
    auto* imported = dynamic_cast<CAESMultiplex*>(other.GetCurrentAcquisition());
    ASSERT_NE(imported, nullptr);
    EXPECT_TRUE(imported->m_bComplete);
    EXPECT_EQ(imported->GetRegionNames(), (QStringList{QStringLiteral("Cu"), QStringLiteral("C")}));
    EXPECT_EQ(imported->GetResult(1)->GetAt(0), multiplex.GetResult(1)->GetAt(0));

    // Steps of 1 and 0.37 eV have no common step: that is what the message says (a
    // multiplex does have a DIF form), and no file is written.
    multiplex.GetRegion(1)->m_fEvPerStep = 0.37f;
    prompts.Clear();
    Export(document, Path("refused"), 2);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text,
              "The regions cannot be written as one DIF file: their energy steps have no common step that each is "
              "a whole multiple of.");
    EXPECT_FALSE(QFile::exists(Path("refused.dif")));

    // A refused import leaves the document's multiplex as it was.
    ASSERT_TRUE(testsupport::WriteFileBytes(Path("bad.txt"), "Cycles 3; Regions 2; AES;\r\nCu\tC\t\r\n1\t2\t\r\n"));
    prompts.Clear();
    prompts.QueueAnswer(platform::IDYES); // over the data
    prompts.QueueAnswer(platform::IDOK);  // why
    prompts.QueueAnswer(platform::IDNO);  // no look at the file
    Import(other, Path("bad.txt"));
    EXPECT_EQ(other.GetCurrentAcquisition(), imported);
    EXPECT_EQ(imported->GetRegionCount(), 2);
    EXPECT_EQ(other.m_nAcquisitionType, ACQUISITION_TYPE_MULTIPLEX);
}

namespace {

int ChooseCyclesOneToTwo(int, int, int* first, int* last)
{
    *first = 1;
    *last = 2;
    return platform::IDOK;
}

} // namespace

TEST_F(RegionTextDocumentTest, ADepthProfileIsImportedAndExportsItsCyclesBesideTheFileNamed)
{
    CQuillonDoc& document = NewDocumentOf(*app, ACQUISITION_TYPE_DEPTH_PROFILE);
    auto& profile = dynamic_cast<CAESDepthProfile&>(*document.GetCurrentAcquisition());
    profile.DeleteRegions();
    profile.m_nRegions = 0;
    profile.AddRegion(Region("Cu", 918, 0.5f, 3));
    profile.AddRegion(Region("O", 500, 1.0f, 3));
    profile.m_nCycles = 3;
    profile.m_nPreSputterCycles = 1;
    profile.m_fSputterMinutes = 1.0f;
    profile.BuildRawCurves(true);
    profile.m_bComplete = true;
    prompts.Clear();

    Export(document, Path("profile"), 1);
    const QByteArray text = testsupport::ReadFileBytes(Path("profile.txt"));
    EXPECT_TRUE(text.startsWith("Depth Cycles 3; Regions 2; SputterTime Interval 60; AES;\r\n")) << text.left(80).constData();

    SetProfileCycleChooser(&ChooseCyclesOneToTwo);
    Export(document, Path("run.dif"), 2);
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_FALSE(QFile::exists(Path("run.dif")));
    EXPECT_TRUE(testsupport::ReadFileBytes(Path("run1.dif")).startsWith("TABLE\r\n"));
    EXPECT_TRUE(testsupport::ReadFileBytes(Path("run2.dif")).startsWith("TABLE\r\n"));
    EXPECT_FALSE(QFile::exists(Path("run0.dif")));

    // A cycle file that cannot be written (its name is taken by a folder) is named with
    // the reason; the cycle before it stays written.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("cut2.dif")));
    prompts.Clear();
    Export(document, Path("cut.dif"), 2);
    ASSERT_EQ(prompts.MessageCount(), 1u);
    const QString told = prompts.LastMessage().text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("The DIF file of cycle 2 could not be written to ") +
                                QDir::toNativeSeparators(Path("cut2.dif")) + QStringLiteral(".\n")))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("\nThe files of the cycles before it were kept."))) << told.toStdString();
    const QStringList lines = told.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_FALSE(lines[1].isEmpty()); // the reason
    EXPECT_TRUE(testsupport::ReadFileBytes(Path("cut1.dif")).startsWith("TABLE\r\n"));
    EXPECT_TRUE(QFileInfo(Path("cut2.dif")).isDir());

    CQuillonDoc& other = NewDocumentOf(*app, ACQUISITION_TYPE_SURVEY);
    prompts.Clear();
    Import(other, Path("profile.txt"));
    EXPECT_EQ(prompts.MessageCount(), 0u);
    EXPECT_EQ(other.m_nAcquisitionType, ACQUISITION_TYPE_DEPTH_PROFILE);
    auto* imported = dynamic_cast<CAESDepthProfile*>(other.GetCurrentAcquisition());
    ASSERT_NE(imported, nullptr);
    EXPECT_TRUE(imported->m_bComplete);
    EXPECT_EQ(imported->m_nCycles.load(), 3);
    EXPECT_EQ(imported->GetRegionNames(), (QStringList{QStringLiteral("Cu"), QStringLiteral("O")}));
    EXPECT_EQ(imported->m_fSputterMinutes.load(), 1.0f);
}
