// The document file: a compound file with the document's class id and its "Contents"
// stream, byte for byte; plain serialised documents and version-0 documents; damaged
// and truncated files refused with a message; failed saves; the export beside a save.
#include "DocumentFixture.h"

#include "acquisition/AESAlignment.h"
#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionTypes.h"
#include "acquisition/StoredCounts.h"
#include "app/DocumentFile.h"
#include "graph/DepthProfileGraph.h"
#include "instrument/SystemControl.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/CompoundFile.h"
#include "platform/Prompts.h"
#include "platform/StringTable.h"
#include "support/ChildProgram.h"
#include "support/FileBytes.h"
#include "support/FileSizeLimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cerrno>


using namespace doctest;

namespace {

// An item class the document does not know (a container item of another program).
class CForeignItem : public platform::CObject {
    DECLARE_SERIAL_CLASS(CForeignItem)
};
IMPLEMENT_SERIAL_CLASS(CForeignItem, 1)

// A document of three acquisitions with labels, point 2 current.
void Fill(CQuillonDoc& document)
{
    for (int i = 0; i < 3; ++i)
        document.m_acquisitions.push_back(CQuillonDoc::CreateAcquisition(ACQUISITION_TYPE_SURVEY, TECHNIQUE_AES));
    document.m_acquisitions[1]->m_sampleProperties.m_strComment = QStringLiteral("second point");
    document.m_pointLabels = QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    document.m_nCurrent = 2;
}

QByteArray Ints(std::initializer_list<int32_t> values)
{
    QByteArray out;
    platform::CArchive ar(&out);
    for (int32_t v : values)
        ar << v;
    return out;
}

// The contents with the current point (the fourth integer) set to current.
QByteArray WithCurrent(QByteArray contents, int32_t current)
{
    return contents.replace(12, 4, Ints({current}));
}

} // namespace

TEST(DocumentFile, ASavedDocumentIsACompoundFileWithTheClassIdAndItsContents)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("three.qln"));
    CQuillonDoc document;
    Fill(document);
    const QByteArray contents = document.StoreContents();
    // Version 1, type, technique, current point, count; at the end the empty item list
    // after the labels' count (16 bits) and labels.
    EXPECT_EQ(contents.left(20), Ints({1, ACQUISITION_TYPE_SURVEY, TECHNIQUE_AES, 2, 3}));
    EXPECT_EQ(contents.right(4), Ints({0}));
    ASSERT_TRUE(document.OnSaveDocument(path));

    platform::CompoundStorage root;
    ASSERT_EQ(platform::CCompoundFile::Read(path, root), platform::CCompoundFile::ReadStatus::Ok);
    EXPECT_EQ(root.classId.ToString(), QStringLiteral("{2D838AE0-0F8B-11CF-9E07-444553540000}"));
    ASSERT_EQ(root.streams.size(), 1u);
    EXPECT_EQ(root.streams.front().name, QStringLiteral("Contents"));
    EXPECT_EQ(root.streams.front().bytes, contents);

    // Read back: the current point becomes 0, everything else is as it was.
    CQuillonDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    EXPECT_EQ(reopened.m_nCurrent, 0);
    EXPECT_EQ(reopened.GetAcquisitionCount(), 3);
    EXPECT_EQ(reopened.m_pointLabels, document.m_pointLabels);
    EXPECT_EQ(reopened.GetAcquisition(1)->m_sampleProperties.m_strComment, QStringLiteral("second point"));
    EXPECT_EQ(reopened.StoreContents(), WithCurrent(contents, 0));
}

TEST(DocumentFile, APlainSerialisedDocumentAndAVersion0DocumentAreRead)
{
    QTemporaryDir dir;
    CQuillonDoc document;
    Fill(document);
    document.m_pointLabels.clear();
    const QByteArray contents = document.StoreContents();

    const QString plain = dir.filePath(QStringLiteral("plain.qln"));
    ASSERT_TRUE(testsupport::WriteFileBytes(plain, contents));
    CQuillonDoc fromPlain;
    ASSERT_TRUE(fromPlain.OnOpenDocument(plain));
    EXPECT_EQ(fromPlain.StoreContents(), WithCurrent(contents, 0));

    // Version 0: no labels before the item list; the points are numbered.
    QByteArray version0 = contents;
    version0.replace(0, 4, Ints({0}));
    version0.remove(version0.size() - 6, 2); // the labels' count
    const QString old = dir.filePath(QStringLiteral("version0.qln"));
    ASSERT_TRUE(testsupport::WriteFileBytes(old, version0));
    CQuillonDoc fromOld;
    ASSERT_TRUE(fromOld.OnOpenDocument(old));
    EXPECT_EQ(fromOld.GetAcquisitionCount(), 3);
    EXPECT_EQ(fromOld.m_pointLabels, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

TEST(DocumentFile, DamagedAndTruncatedFilesAreRefusedWithAMessage)
{
    testsupport::ScopedPrompts prompts;
    QTemporaryDir dir;
    CQuillonDoc document;
    Fill(document);
    const QByteArray contents = document.StoreContents();
    const QByteArray header = contents.left(16);
    const QByteArray body = contents.mid(20, contents.size() - 24); // acquisitions and labels
    QByteArray foreignItem;
    {
        platform::CArchive ar(&foreignItem);
        CForeignItem item;
        ar.WriteObject(&item);
    }
    QByteArray compound;
    ASSERT_TRUE(CDocumentFile::ToBytes(contents, compound));
    QByteArray noContents;
    {
        platform::CompoundStorage root;
        root.classId = CDocumentFile::DocumentClassId();
        root.SetStream(QStringLiteral("Other"), contents);
        ASSERT_TRUE(platform::CCompoundFile::ToBytes(root, noContents));
    }
    QByteArray hugeLabels = contents;
    hugeLabels.replace(contents.size() - 6, 2, QByteArray("\xFF\xFF\xFF\xFF\xFF\x7F", 6));

    const struct {
        const char* name;
        QByteArray bytes;
        unsigned reason;
    } cases[] = {
        // Files that are no document at all, and documents of a kind not built yet.
        {"empty", QByteArray(), CQuillonDoc::IDS_READ_DAMAGED},
        {"a text renamed", QByteArray("Element Cu; Region 1 of 1;\r\n30\t12\r\n"), CQuillonDoc::IDS_READ_DAMAGED},
        {"random bytes", QByteArray("\x93\x11\xfe\x02\x7a\x00\x41\xc8\x05\x66\x90\x01\xff\xff\x00\x10\x9c\x3e\x71\x22", 20),
         CQuillonDoc::IDS_READ_DAMAGED},
        {"header cut", contents.left(10), CQuillonDoc::IDS_READ_ENDS_EARLY},
        {"acquisition cut", contents.left(70), CQuillonDoc::IDS_READ_ENDS_EARLY},
        {"labels cut", contents.left(contents.size() - 7), CQuillonDoc::IDS_READ_ENDS_EARLY},
        {"item list cut", contents.left(contents.size() - 1), CQuillonDoc::IDS_READ_ENDS_EARLY},
        {"count beyond the file", header + Ints({0x7FFFFFFF}) + body + Ints({0}), CQuillonDoc::IDS_READ_BAD_COUNT},
        {"negative count", header + Ints({-1}) + body + Ints({0}), CQuillonDoc::IDS_READ_BAD_COUNT},
        {"label count beyond the file", hugeLabels, CQuillonDoc::IDS_READ_BAD_COUNT},
        {"unknown item", contents.left(contents.size() - 4) + Ints({1}) + foreignItem, CQuillonDoc::IDS_READ_UNKNOWN_CLASS},
        {"compound file cut", compound.left(compound.size() / 2), CQuillonDoc::IDS_READ_DAMAGED},
        {"compound file without contents", noContents, CQuillonDoc::IDS_READ_DAMAGED},
        {"compound contents cut", QByteArray(), CQuillonDoc::IDS_READ_ENDS_EARLY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("damaged.qln"));
        if (QLatin1String(c.name) == QLatin1String("compound contents cut"))
            ASSERT_TRUE(CDocumentFile::Write(path, contents.left(contents.size() - 9)));
        else
            ASSERT_TRUE(testsupport::WriteFileBytes(path, c.bytes));
        prompts.Clear();
        CQuillonDoc opened;
        EXPECT_FALSE(opened.OnOpenDocument(path));
        EXPECT_EQ(opened.GetAcquisitionCount(), 0);
        EXPECT_EQ(opened.m_nCurrent, -1);
        ASSERT_EQ(prompts.MessageCount(), 1u);
        const QString text = prompts.LastMessage().text;
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        // A cut inside a string or an array shows as a length beyond the file.
        const bool cut = c.reason == CQuillonDoc::IDS_READ_ENDS_EARLY &&
                         text.contains(platform::LoadStringResource(CQuillonDoc::IDS_READ_BAD_COUNT));
        QString reason = platform::LoadStringResource(c.reason);
        if (c.reason == CQuillonDoc::IDS_READ_KIND_NOT_BUILT)
            reason = reason.arg(QString::fromLatin1(c.name).section(QLatin1Char(' '), 1, -1));
        EXPECT_TRUE(cut || text.contains(reason)) << text.toStdString();
        EXPECT_EQ(prompts.LastMessage().type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }

    // A document that was read keeps what it had when a later read fails.
    const QString good = dir.filePath(QStringLiteral("good.qln"));
    ASSERT_TRUE(document.OnSaveDocument(good));
    CQuillonDoc opened;
    ASSERT_TRUE(opened.OnOpenDocument(good));
    EXPECT_FALSE(opened.LoadContents(contents.left(contents.size() - 1)));
    EXPECT_EQ(opened.GetAcquisitionCount(), 3);
    EXPECT_EQ(opened.m_pointLabels, document.m_pointLabels);
}

// Every count and index an acquisition's block stores is held to what the program can
// take (the cycle list, the drawing's arithmetic, the sweep loops): a document of each
// kind with one of them past it, as one changed byte gives, is refused as damaged and
// changes nothing; the largest and smallest counts a run can leave are read.
TEST(DocumentFile, ACountOrIndexPastWhatTheProgramTakesRefusesTheDocumentAsDamaged)
{
    testsupport::ScopedPrompts prompts;
    const auto region = [] {
        auto survey = std::make_unique<CAESSurvey>(100.0f, 104.0f, 1.0f, 10.0f, 2);
        survey->m_strName = QStringLiteral("Cu");
        return survey;
    };
    const auto profile = [](CAcquisition& a) -> CAESDepthProfile& {
        auto& p = static_cast<CAESDepthProfile&>(a);
        if (p.GetRegionListSize() == 0)
            p.AddRegion(std::make_unique<CAESSurvey>(100.0f, 104.0f, 1.0f, 10.0f, 2));
        p.m_nCycles = 4;
        p.m_nPreSputterCycles = 1;
        return p;
    };
    const auto multiplex = [&](CAcquisition& a) -> CAESMultiplex& {
        auto& m = static_cast<CAESMultiplex&>(a);
        m.DeleteRegions();
        m.m_nRegions = 0;
        m.AddRegion(region());
        m.m_nCycles = 3;
        return m;
    };
    const struct {
        const char* what;
        int type;
        std::function<void(CAcquisition&)> change;
        bool read;
    } cases[] = {
        {"pre-sputter cycles -2147483647", ACQUISITION_TYPE_DEPTH_PROFILE,
         [&](CAcquisition& a) { profile(a).m_nPreSputterCycles = -2147483647; }, false},
        {"pre-sputter cycles past any run", ACQUISITION_TYPE_DEPTH_PROFILE,
         [&](CAcquisition& a) { profile(a).m_nPreSputterCycles = MOST_STORED_CYCLES + 1; }, false},
        {"profile cycles -1", ACQUISITION_TYPE_DEPTH_PROFILE, [&](CAcquisition& a) { profile(a).m_nCycles = -1; }, false},
        {"profile cycles 2147483647", ACQUISITION_TYPE_DEPTH_PROFILE,
         [&](CAcquisition& a) { profile(a).m_nCycles = 2147483647; }, false},
        {"graph axis cycles -5", ACQUISITION_TYPE_DEPTH_PROFILE,
         [&](CAcquisition& a) { profile(a).GetProfileGraph()->SetAxisCycles(-5); }, false},
        {"region sweeps -3", ACQUISITION_TYPE_DEPTH_PROFILE,
         [&](CAcquisition& a) { profile(a).GetRegion(0)->m_nSweeps = -3; }, false},
        {"multiplex cycles -2147483648", ACQUISITION_TYPE_MULTIPLEX,
         [&](CAcquisition& a) { multiplex(a).m_nCycles = INT32_MIN; }, false},
        {"multiplex regions -1", ACQUISITION_TYPE_MULTIPLEX, [&](CAcquisition& a) { multiplex(a).m_nRegions = -1; },
         false},
        {"region points 2147483647", ACQUISITION_TYPE_MULTIPLEX,
         [&](CAcquisition& a) { multiplex(a).GetRegion(0)->m_nPoints = 2147483647; }, false},
        {"survey points -1", ACQUISITION_TYPE_SURVEY, [](CAcquisition& a) { static_cast<CAESSurvey&>(a).m_nPoints = -1; },
         false},
        {"survey sweeps 2147483647", ACQUISITION_TYPE_SURVEY,
         [](CAcquisition& a) { static_cast<CAESSurvey&>(a).m_nSweeps = 2147483647; }, false},
        {"survey's last stored point -2", ACQUISITION_TYPE_SURVEY,
         [](CAcquisition& a) { static_cast<CAESSurvey&>(a).m_nLastStored = -2; }, false},
        {"alignment points past any sweep", ACQUISITION_TYPE_ALIGNMENT,
         [](CAcquisition& a) { static_cast<CAESAlignment&>(a).m_nPoints = MOST_STORED_POINTS + 1; }, false},
        {"alignment's last stored point 2147483647", ACQUISITION_TYPE_ALIGNMENT,
         [](CAcquisition& a) { static_cast<CAESAlignment&>(a).m_nLastStored = 2147483647; }, false},
        // What runs can leave is read.
        {"every cycle before the sputter", ACQUISITION_TYPE_DEPTH_PROFILE,
         [&](CAcquisition& a) { profile(a).m_nPreSputterCycles = 4; }, true},
        {"the most cycles", ACQUISITION_TYPE_DEPTH_PROFILE,
         [&](CAcquisition& a) { profile(a).m_nCycles = MOST_STORED_CYCLES; }, true},
        {"no cycles and no regions", ACQUISITION_TYPE_MULTIPLEX,
         [&](CAcquisition& a) {
             multiplex(a).m_nCycles = 0;
             static_cast<CAESMultiplex&>(a).m_nRegions = 0;
         },
         true},
        {"a redraw pending and the most sweeps", ACQUISITION_TYPE_SURVEY,
         [](CAcquisition& a) {
             static_cast<CAESSurvey&>(a).m_nLastStored = -1;
             static_cast<CAESSurvey&>(a).m_nSweeps = MOST_STORED_SWEEPS;
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CQuillonDoc written;
        written.m_nAcquisitionType = c.type;
        written.m_acquisitions.push_back(CQuillonDoc::CreateAcquisition(c.type, TECHNIQUE_AES));
        written.m_pointLabels = QStringList{QStringLiteral("1")};
        written.m_nCurrent = 0;
        c.change(*written.m_acquisitions[0]);
        const QByteArray contents = written.StoreContents();
        CQuillonDoc read;
        QString reason;
        EXPECT_EQ(read.LoadContents(contents, &reason), c.read) << reason.toStdString();
        if (c.read) {
            EXPECT_EQ(read.GetAcquisitionCount(), 1);
        } else {
            EXPECT_EQ(reason, platform::LoadStringResource(CQuillonDoc::IDS_READ_DAMAGED));
            EXPECT_EQ(read.GetAcquisitionCount(), 0);
        }
    }
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

namespace {

// A one-survey document saved as kept.qln in a folder of its own, whose next save (with a
// long comment) is too big for a 16 KB file-size limit.
struct SavedDocument {
    SavedDocument()
    {
        document.m_acquisitions.push_back(CQuillonDoc::CreateAcquisition(ACQUISITION_TYPE_SURVEY, TECHNIQUE_AES));
        EXPECT_TRUE(document.OnSaveDocument(path));
        old = testsupport::ReadFileBytes(path);
        document.m_acquisitions.front()->m_sampleProperties.m_strComment = QString(100000, QLatin1Char('x'));
    }
    // The file is as it was saved, and nothing of a failed save is beside it.
    void ExpectKept() const
    {
        EXPECT_EQ(testsupport::ReadFileBytes(path), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.qln")});
    }
    static constexpr rlim_t kLimit = 16384;
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("kept.qln"));
    CQuillonDoc document;
    QByteArray old;
};

} // namespace

// A save that fails half-way (the file-size limit) or cannot start (the folder is a
// file) says so and leaves the old file whole.
TEST(DocumentFile, AFailedSaveReportsItAndLeavesTheOldFileWhole)
{
    testsupport::ScopedPrompts prompts;
    SavedDocument saved;
    testsupport::WithFileSizeLimit(SavedDocument::kLimit, [&] { EXPECT_FALSE(saved.document.OnSaveDocument(saved.path)); });
    saved.ExpectKept();
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_TRUE(prompts.LastMessage().text.contains(saved.path));

    EXPECT_FALSE(saved.document.OnSaveDocument(saved.path + QStringLiteral("/inside.qln")));
    EXPECT_EQ(prompts.MessageCount(), 2u);
    EXPECT_EQ(testsupport::ReadFileBytes(saved.path), saved.old);
}

// The child of the test below: a program set up as the program's start sets itself up,
// whose save runs into the file-size limit (ulimit -f).
TEST(DocumentFile, DISABLED_ASavePastTheFileSizeLimitChild)
{
    platform::IgnoreFileSizeSignal();
    testsupport::ScopedPrompts prompts;
    SavedDocument saved;
    testsupport::UnderFileSizeLimit(SavedDocument::kLimit, [&] { EXPECT_FALSE(saved.document.OnSaveDocument(saved.path)); });
    ASSERT_EQ(prompts.MessageCount(), 1u);
    EXPECT_EQ(prompts.LastMessage().text,
              platform::LoadStringResource(CQuillonDoc::IDS_SAVE_FAILED).arg(saved.path, qt_error_string(EFBIG)));
    saved.ExpectKept();
}

// A save past the file-size limit gives the failure message, and the program (with every
// other document's unsaved work) stays up instead of being ended by the limit's signal.
TEST(DocumentFile, ASavePastTheFileSizeLimitFailsAndTheProgramStaysUp)
{
    testsupport::ChildProgram child;
    ASSERT_TRUE(child.Start(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--gtest_also_run_disabled_tests"),
                             QStringLiteral("--gtest_filter=DocumentFile.DISABLED_ASavePastTheFileSizeLimitChild")}));
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !child.IsRunning(); }));
    EXPECT_TRUE(child.ExitedNormally()) << "ended by a signal";
    EXPECT_EQ(child.ExitCode(), 0);
}

TEST(DocumentFile, TheExportOnSaveGoesBesideTheDocument)
{
    const struct {
        const char* document;
        const char* text;
    } cases[] = {
        {"/data/run.qln", "/data/run.txt"},
        {"/data/RUN.QLN", "/data/RUN.txt"},
        {"/data/run.Qln", "/data/run.txt"},
        {"/data/run", "/data/run.txt"},
        {"/data/run.txt", "/data/run.txt.txt"},
        {"/data/run.qln.bak", "/data/run.qln.bak.txt"},
        {"/data/qln", "/data/qln.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CQuillonDoc::ExportOnSavePath(QLatin1String(c.document)), QLatin1String(c.text)) << c.document;
}

TEST_F(DocumentTest, SavingWithExportOnSaveAlsoWritesTheTextExport)
{
    QTemporaryDir dir;
    Start();
    CQuillonDoc& document = *Document(0);
    ScriptedAcquisition& acquisition = *Script(document, 1).front();
    const QString path = dir.filePath(QStringLiteral("run.qln"));
    const QString text = dir.filePath(QStringLiteral("run.txt"));

    app->m_bExportOnSave = false;
    ASSERT_TRUE(document.OnSaveDocument(path));
    EXPECT_FALSE(QFile::exists(text));

    app->m_bExportOnSave = true;
    ASSERT_TRUE(document.OnSaveDocument(path));
    EXPECT_EQ(testsupport::ReadFileBytes(text), QByteArray("Element\tscripted\r\n"));
    platform::CompoundStorage root;
    ASSERT_EQ(platform::CCompoundFile::Read(path, root), platform::CCompoundFile::ReadStatus::Ok);
    EXPECT_EQ(*root.FindStream(QStringLiteral("Contents")), document.StoreContents());

    // An export that fails is passed over: the document is saved, the old text stays.
    acquisition.exportText = false;
    EXPECT_TRUE(document.OnSaveDocument(path));
    EXPECT_EQ(testsupport::ReadFileBytes(text), QByteArray("Element\tscripted\r\n"));
    EXPECT_EQ(prompts.MessageCount(), 0u);
}

// A survey acquired on the simulated instrument is saved and read back whole: the same
// stream, the same curve.
TEST_F(DocumentTest, ASurveyAcquiredOnTheSimulatorIsSavedAndReadBackWhole)
{
    StartOnSimulator(77, ACQUISITION_TYPE_SURVEY);

    CQuillonDoc& document = *Document(0);
    ASSERT_EQ(document.GetAcquisitionCount(), 1);
    auto* survey = dynamic_cast<CAESSurvey*>(document.GetCurrentAcquisition());
    ASSERT_NE(survey, nullptr);
    ASSERT_EQ(survey->SetParameters(240.0f, 300.0f, 1.0f, 20.0f, 2), 1);
    document.m_pointLabels = QStringList{QStringLiteral("spot 1")};
    document.m_nSequencePoint = 0;
    app->m_bAcquiring = true;
    ASSERT_EQ(survey->Start(&document, 0.0f, true, 0), 1);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return !survey->m_bAcquiring; }));
    ASSERT_TRUE(survey->m_bComplete);
    ASSERT_EQ(survey->GetRawCurve(0)->GetCount(), 61);
    EXPECT_GT(survey->GetRawCurve(0)->GetMaximum(), 0.0f);
    // The graph scales itself to the finished curve, as the views' redraw at the end of
    // the run makes it do; its scale is stored with it.
    survey->UpdateGraph();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("survey.qln"));
    ASSERT_TRUE(document.OnSaveDocument(path));
    const QByteArray contents = document.StoreContents();
    EXPECT_EQ(contents.left(20), Ints({1, ACQUISITION_TYPE_SURVEY, TECHNIQUE_AES, 0, 1}));
    platform::CompoundStorage root;
    ASSERT_EQ(platform::CCompoundFile::Read(path, root), platform::CCompoundFile::ReadStatus::Ok);
    EXPECT_EQ(root.classId, CDocumentFile::DocumentClassId());
    ASSERT_NE(root.FindStream(QStringLiteral("Contents")), nullptr);
    EXPECT_EQ(*root.FindStream(QStringLiteral("Contents")), contents);

    CQuillonDoc* reopened = static_cast<CQuillonDoc*>(app->OpenDocumentFile(path));
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened, &document); // saved without taking the path, so read as a new document
    EXPECT_EQ(reopened->StoreContents(), contents);
    auto* read = dynamic_cast<CAESSurvey*>(reopened->GetCurrentAcquisition());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->m_bComplete);
    EXPECT_EQ(reopened->m_pointLabels, document.m_pointLabels);
    for (int i = 0; i < 61; ++i)
        ASSERT_EQ(read->GetRawCurve(0)->GetAt(i), survey->GetRawCurve(0)->GetAt(i)) << i;
}
