// Writes the seed inputs of the fuzz targets (tests/fixtures/fuzz/<target>/) through the
// program's own writers, so the seeds are files the program makes:
//     fuzz_make_seeds tests/fixtures/fuzz
#include "FuzzTarget.h"

#include "acquisition/AESAlignment.h"
#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionTypes.h"
#include "acquisition/ElementTable.h"
#include "app/DocumentFile.h"
#include "app/QuillonDoc.h"
#include "graph/Graph.h"
#include "graph/MarkerListFile.h"
#include "platform/Archive.h"
#include "platform/CompoundFile.h"
#include "platform/TextFile.h"
#include "settings/SettingsIniFile.h"
#include "settings/SettingsSection.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

// The seed folder given on the command line; main sets it before any Save runs, and each target
// gets a subfolder of it.
QString g_root;

// Writes bytes to root/target/name, creating the folder and truncating any file there; a failed
// open or a short write prints the file's name and returns false, which stops main's chain of
// writers.
bool Save(const char* target, const char* name, const QByteArray& bytes)
{
    const QString folder = g_root + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s/%s\n", target, name);
        return false;
    }
    return true;
}

// A survey of 11 points over two sweeps with a curve, two markers and a note on its graph.
std::unique_ptr<CAESSurvey> SmallSurvey()
{
    auto survey = std::make_unique<CAESSurvey>(100.0f, 110.0f, 1.0f, 10.0f, 2);
    CAESSurvey::Curve* curve = survey->AddCurve();
    // Eleven counts shaped as a low arch: i = 0 gives 1000, i = 5 gives 1085 and i = 10 gives 970.
    for (int i = 0; i < 11; ++i)
        curve->Set(float(1000 + 37 * i - 4 * i * i), i);
    // Index 10 is the last of the 11 points, so the survey is stored as fully acquired.
    survey->m_nLastStored = 10;
    survey->m_bComplete = true;
    survey->m_markerList.Add(std::make_unique<CMarker>(QStringLiteral("C1"), 104.0f, 0.0f, true));
    survey->m_markerList.Add(std::make_unique<CMarker>(QStringLiteral("Ar1"), 101.0f, 0.0f, 108.0f, 0.0f, false));
    survey->m_sampleProperties.m_strComment = QStringLiteral("seed");
    survey->SetHistory(QStringLiteral("Smooth 5\n"));
    // The note goes only on a graph the survey returns; without one the survey is saved without
    // it.
    if (CGraph* graph = survey->GetGraph(QString()))
        graph->AddTextAnnotation(QStringLiteral("note"), 0);
    return survey;
}

// A region of the small survey's data, named and placed at start.
std::unique_ptr<CAESSurvey> SeedRegion(const char* name, float start)
{
    std::unique_ptr<CAESSurvey> survey = SmallSurvey();
    survey->m_strName = QString::fromLatin1(name);
    // The end stays 10 eV above the start, the span of the small survey's 100 to 110, so Cu covers
    // 100 to 110 and C covers 120 to 130.
    survey->m_fStartEnergy = start;
    survey->m_fEndEnergy = start + 10.0f;
    return survey;
}

// A complete multiplex of the regions Cu and C over two cycles, with their results.
std::unique_ptr<CAESMultiplex> SmallMultiplex()
{
    auto multiplex = std::make_unique<CAESMultiplex>();
    // Any regions the new multiplex holds are deleted and the count zeroed, so the seed holds just
    // the two regions added next.
    multiplex->DeleteRegions();
    multiplex->m_nRegions = 0;
    multiplex->AddRegion(SeedRegion("Cu", 100.0f));
    multiplex->AddRegion(SeedRegion("C", 120.0f));
    multiplex->m_nCycles = 2;
    multiplex->ComputePeakToPeak();
    multiplex->m_bComplete = true;
    return multiplex;
}

// A complete interval profile of the regions Cu and C over two cycles, one of them
// before the sputter.
std::unique_ptr<CAESDepthProfile> SmallDepthProfile()
{
    auto profile = std::make_unique<CAESDepthProfile>();
    profile->DeleteRegions();
    profile->m_nRegions = 0;
    for (const auto& [name, start] : {std::pair{"Cu", 100.0f}, std::pair{"C", 120.0f}}) {
        std::unique_ptr<CAESSurvey> survey = SeedRegion(name, start);
        // A second curve for each region, matching the two cycles set below: 900 at i = 0, rising
        // by 11 to 1010 at i = 10.
        CAESSurvey::Curve* second = survey->AddCurve();
        for (int i = 0; i < 11; ++i)
            second->Set(float(900 + 11 * i), i);
        profile->AddRegion(std::move(survey));
    }
    profile->m_nCycles = 2;
    profile->m_nPreSputterCycles = 1;
    profile->m_fSputterMinutes = 0.5f;
    // Raw curves are built only once the regions, cycles and sputter settings are in place.
    profile->BuildRawCurves(true);
    profile->m_bComplete = true;
    return profile;
}

// A completed alignment window with a marker.
std::unique_ptr<CAESAlignment> SmallAlignment()
{
    auto alignment = std::make_unique<CAESAlignment>(100.0f, 110.0f, 1.0f, 10.0f);
    alignment->m_bComplete = true;
    alignment->m_markerList.Add(std::make_unique<CMarker>(QStringLiteral("C1"), 104.0f, 0.0f, true));
    return alignment;
}

// The serialised document of one acquisition of its kind.
QByteArray OneAcquisitionContents(std::unique_ptr<CAcquisition> acquisition)
{
    CQuillonDoc document;
    // The type is read from the acquisition before it is moved into the list, since the pointer is
    // empty after the move.
    document.m_nAcquisitionType = CQuillonDoc::AcquisitionTypeOf(*acquisition);
    document.m_acquisitions.push_back(std::move(acquisition));
    // One point label for the one acquisition, as DocumentSeeds gives two labels for its two
    // surveys.
    document.m_pointLabels = QStringList{QStringLiteral("1")};
    document.m_nCurrent = 0;
    return document.StoreContents();
}

// A two-point survey document as a compound file and as a plain archive, and a plain
// document of each other kind.
bool DocumentSeeds()
{
    CQuillonDoc document;
    document.m_acquisitions.push_back(SmallSurvey());
    document.m_acquisitions.push_back(SmallSurvey());
    document.m_pointLabels = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    document.m_nCurrent = 0;
    const QByteArray contents = document.StoreContents();
    QByteArray image;
    // The same contents are saved twice, wrapped as a compound file and bare, so both forms
    // FuzzDocument accepts have a seed; the && chain stops at the first write that fails.
    return CDocumentFile::ToBytes(contents, image) && Save("document", "survey.qln", image)
        && Save("document", "survey-plain.qln", contents)
        && Save("document", "alignment-plain.qln", OneAcquisitionContents(SmallAlignment()))
        && Save("document", "multiplex-plain.qln", OneAcquisitionContents(SmallMultiplex()))
        && Save("document", "depth-profile-plain.qln", OneAcquisitionContents(SmallDepthProfile()));
}

bool CompoundFileSeeds()
{
    platform::CompoundStorage root;
    // The root carries the document's class id and a Contents stream, the stream FuzzDocument
    // reads from a compound file, plus one sub-storage with two streams.
    root.classId = CDocumentFile::DocumentClassId();
    root.SetStream(QStringLiteral("Contents"), QByteArray("contents of the document"));
    platform::CompoundStorage& item = root.AddStorage(QStringLiteral("Embedding 1"));
    item.SetStream(QStringLiteral("\x01Ole"), QByteArray(20, '\0'));
    item.SetStream(QStringLiteral("Data"), QByteArray(5000, 'k')); // past the small-block limit
    QByteArray image;
    return platform::CCompoundFile::ToBytes(root, image) && Save("compound_file", "storage.cfb", image);
}

// The archive target's form: each read is chosen by one byte (see FuzzArchive.cpp).
class CFuzzObject : public platform::CObject {
    DECLARE_SERIAL_CLASS(CFuzzObject)
public:
    // Writes the block FuzzArchive's object reads: a string, a count of 2 followed by two int32
    // values, and a nested flag of 0, so the reader reads no nested object.
    void Serialize(platform::CArchive& ar) override
    {
        ar.WriteString(QStringLiteral("object"));
        ar.WriteCount(2);
        ar << int32_t(7) << int32_t(-7) << uint8_t(0);
    }
};
IMPLEMENT_SERIAL_CLASS(CFuzzObject, 1)

bool ArchiveSeeds()
{
    QByteArray bytes;
    platform::CArchive ar(&bytes);
    // Each value is led by the byte that chooses its read in FuzzArchive, where op % 10 picks the
    // kind: 0 int32, 1 int16, 2 int64, 3 float, 4 double, 5 string, 6 time, 7 count, 8 object.
    ar << uint8_t(0) << int32_t(-123456);
    ar << uint8_t(1) << int16_t(-12);
    ar << uint8_t(2) << int64_t(1) << uint8_t(3) << 1.5f << uint8_t(4) << 2.25;
    ar << uint8_t(5);
    ar.WriteString(QStringLiteral("Kivra \u00e9"));
    ar << uint8_t(6);
    ar.WriteTime(1765792800);
    ar << uint8_t(7);
    ar.WriteCount(70000); // the long form of a count
    ar << uint8_t(8);
    CFuzzObject object;
    ar.WriteObject(&object);
    ar << uint8_t(8);
    ar.WriteObject(&object); // a second object of a class seen before
    ar << uint8_t(8);
    // A null object is also written under op 8, so ReadObject meets what WriteObject writes for
    // nullptr.
    ar.WriteObject(nullptr);
    return Save("archive", "primitives.bin", bytes);
}

bool SurveyTextSeeds()
{
    const std::unique_ptr<CAESSurvey> survey = SmallSurvey();
    platform::CTextFile text;
    survey->ExportText(text);
    return Save("survey_text", "survey.txt", text.Bytes());
}

bool SettingsSeeds()
{
    boost::property_tree::wptree tree;
    // All values go in as strings: a version at the top level and two sections named by
    // SettingsSectionName, each made empty with put_child before its keys are put.
    tree.put(L"version", L"1");
    const std::wstring misc = SettingsSectionName(SECTION_MISC);
    tree.put_child(misc, boost::property_tree::wptree());
    tree.get_child(misc).put(L"element_table", L"C:\\Element Tables\\AES.etb");
    tree.get_child(misc).put(L"number", L"2.5");
    const std::wstring surveys = SettingsSectionName(SECTION_ACQUISITION_AES_SURVEYS);
    tree.put_child(surveys, boost::property_tree::wptree());
    tree.get_child(surveys).put(L"aes_survey_lower_limit", L"30");
    tree.get_child(surveys).put(L"aes_survey_upper_limit", L"1030");
    return Save("settings_ini", "kivra.ini", CSettingsIniFile::Write(tree));
}

bool MarkerListSeeds()
{
    CMarkerList list;
    list.Add(std::make_unique<CMarker>(QStringLiteral("O1"), 503.0f, 12.5f, true));
    auto two = std::make_unique<CMarker>(QStringLiteral("Ar1"), 210.0f, 1.0f, 222.0f, 2.0f, false);
    two->m_comment = QStringLiteral("region");
    list.Add(std::move(two));
    platform::CTextFile text;
    ExportMarkers(text, list);
    return Save("marker_list", "markers.mls", text.Bytes());
}

bool ElementTableSeeds()
{
    CElementTable table;
    bool existed = false;
    ElementRecord* carbon = table.FindOrAdd(QStringLiteral("C1"), &existed);
    carbon->peak = QStringLiteral("272");
    carbon->diffPeak = QStringLiteral("263");
    carbon->lowerEnergy = QStringLiteral("240");
    carbon->upperEnergy = QStringLiteral("290");
    carbon->evPerStep = QStringLiteral("1");
    carbon->sweeps = QStringLiteral("5");
    carbon->sens3 = QStringLiteral("0.14");
    carbon->comment = QStringLiteral("carbon KLL");
    // The oxygen record fills only its peaks and sensitivity and leaves its other fields empty, so
    // the table seed holds blank fields too; the existed flag is not checked.
    ElementRecord* oxygen = table.FindOrAdd(QStringLiteral("O1"), &existed);
    oxygen->peak = QStringLiteral("510");
    oxygen->diffPeak = QStringLiteral("503");
    oxygen->sens3 = QStringLiteral("0.5");
    platform::CTextFile text;
    // The header line comes first, then one formatted line per record, the same form
    // FuzzElementTable writes when it checks a table it has read.
    text.WriteLine(QString::fromLatin1(CElementTable::HEADER_LINE));
    for (const auto& record : table.Records())
        text.WriteLine(CElementTable::FormatLine(*record));
    return Save("element_table", "elem_aes.tbl", text.Bytes());
}

// A multiplex of two regions and a depth profile of two cycles of the same regions.
bool RegionTextSeeds()
{
    platform::CTextFile multiplexText;
    SmallMultiplex()->ExportText(multiplexText);
    platform::CTextFile profileText;
    SmallDepthProfile()->ExportText(profileText);
    return Save("region_text", "multiplex.txt", multiplexText.Bytes())
           && Save("region_text", "depth_profile.txt", profileText.Bytes());
}

} // namespace

int main(int argc, char** argv)
{
    // Anything but exactly one argument prints the usage and returns 2; a failed seed returns 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    // Prepared before any writer runs, so the writers work under the same application, prompts and
    // settings folder that the targets use.
    fuzzing::PrepareEnvironment();
    g_root = QString::fromLocal8Bit(argv[1]);
    // The writers run in this order, and && stops at the first that fails, leaving the later
    // folders unwritten.
    const bool ok = DocumentSeeds() && CompoundFileSeeds() && ArchiveSeeds() && SurveyTextSeeds() && RegionTextSeeds() && SettingsSeeds()
                 && MarkerListSeeds() && ElementTableSeeds();
    return ok ? 0 : 1;
}
