// Writes the sample documents of the set-up's "Sample Data" folder:
//     kivra_make_sample_data <starter element table> <folder>
// A survey, a multiplex and a depth profile of the simulated instrument's default sample
// (carbon and oxygen over copper), each acquired at 3 kV on the simulated instrument by
// the program's own acquisitions and saved as the program saves a document. The
// multiplex and the depth profile take their regions from the element table as the
// element selection does.
#include "SimulatedBench.h"

#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"
#include "acquisition/AcquisitionTypes.h"
#include "acquisition/ElementTable.h"
#include "app/DocumentFile.h"
#include "app/QuillonDoc.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

namespace {

const char* const kRegionLines[] = {"C1", "O1", "Cu1"};

// The regions of the lines, as the element selection makes them.
bool AddRegions(CRegionAcquisition& acquisition)
{
    CElementTable table;
    if (!table.IsLoaded())
        return false;
    acquisition.DeleteRegions();
    acquisition.m_nRegions = 0;
    for (const char* name : kRegionLines) {
        const ElementRecord* record = table.FindByName(QString::fromLatin1(name));
        if (!record)
            return false;
        auto region = std::make_unique<CAESSurvey>();
        region->m_strName = record->name;
        if (region->SetParameters(ElementRecord::ToNumber(record->lowerEnergy),
                                  ElementRecord::ToNumber(record->upperEnergy),
                                  ElementRecord::ToNumber(record->evPerStep), acquisition.m_fRegionTimePerStep,
                                  static_cast<int>(ElementRecord::ToNumber(record->sweeps)))
            != 1)
            return false;
        acquisition.AddRegion(std::move(region));
    }
    return true;
}

bool Save(int type, std::unique_ptr<CAcquisition> acquisition, const QString& path)
{
    CQuillonDoc document;
    document.m_nAcquisitionType = type;
    document.m_acquisitions.push_back(std::move(acquisition));
    document.m_nCurrent = 0;
    const QByteArray contents = document.StoreContents();
    QString error;
    if (!CDocumentFile::Write(path, contents, &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    // What the program opens: the file read back whole, of the kind written.
    QByteArray read;
    CQuillonDoc check;
    if (CDocumentFile::Read(path, read, &error) != CDocumentFile::ReadStatus::Compound || read != contents
        || !check.LoadContents(read, &error) || check.m_nAcquisitionType != type || check.m_acquisitions.size() != 1) {
        std::fprintf(stderr, "%s does not read back: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    return true;
}

bool Survey(const QString& folder)
{
    bench::CSimulatedBench bench(platform::board::DefaultSampleLayers(), 591);
    bench.ReadyBeam();
    auto survey = std::make_unique<CAESSurvey>(30.0f, 1030.0f, 1.0f, 50.0f, 2);
    return bench.Run(*survey) && Save(ACQUISITION_TYPE_SURVEY, std::move(survey), folder + QStringLiteral("/Survey.qln"));
}

bool Multiplex(const QString& folder)
{
    bench::CSimulatedBench bench(platform::board::DefaultSampleLayers(), 592);
    bench.ReadyBeam();
    auto multiplex = std::make_unique<CAESMultiplex>();
    if (!AddRegions(*multiplex))
        return false;
    multiplex->m_nCycles = 5;
    multiplex->ResetResults();
    return bench.Run(*multiplex) && Save(ACQUISITION_TYPE_MULTIPLEX, std::move(multiplex), folder + QStringLiteral("/Multiplex.qln"));
}

bool DepthProfile(const QString& folder)
{
    bench::CSimulatedBench bench(platform::board::DefaultSampleLayers(), 593);
    bench.ReadyBeam();
    auto profile = std::make_unique<CAESDepthProfile>();
    if (!AddRegions(*profile))
        return false;
    // Half a minute of sputtering between cycles takes the 1.5 nm overlayer off in about
    // six of them.
    profile->m_nCycles = 12;
    profile->m_nPreSputterCycles = 1;
    profile->m_nSputterMode = SPUTTER_INTERVAL;
    profile->m_fSputterMinutes = 0.5f;
    profile->ResetRawCurves();
    return bench.Run(*profile) && Save(ACQUISITION_TYPE_DEPTH_PROFILE, std::move(profile), folder + QStringLiteral("/Depth Profile.qln"));
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kivra_make_sample_data <starter element table> <folder>\n");
        return 2;
    }
    bench::PrepareEnvironment();
    QApplication application(argc, argv);
    const QString table = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    // The acquisitions read the table where the program reads it.
    QString tables;
    CElementTable::GetFolderPath(tables);
    if (!QDir().mkpath(tables) || !QFile::copy(table, tables + QString::fromLatin1(CElementTable::DEFAULT_FILE_NAME))
        || !QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot set up the element table or %s\n", qPrintable(folder));
        return 1;
    }
    const bool ok = Survey(folder) && Multiplex(folder) && DepthProfile(folder);
    return ok && bench::MessagesShown() == 0 ? 0 : 1;
}
