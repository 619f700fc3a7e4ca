// The survey's text and DIF files: export of every shown curve as survey text blocks,
// the import of the first block of a survey text file, and the DIF export of one curve.
#include "acquisition/AESSurvey.h"

#include "acquisition/AcquisitionTextFile.h"
#include "acquisition/SurveyTextFile.h"
#include "acquisition/TextFileKind.h"
#include "platform/TextFile.h"

#include <mutex>

// Each curve becomes its own block, numbered as depth cycle i of count in region 1 of 1, with the
// information lines repeated in every block. The lock keeps the count steady across the loop, and
// the recursive mutex lets ExportCurveText lock again.
bool CSurvey::ExportText(platform::CTextFile& file)
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    const int count = GetCurveCount();
    for (int i = 0; i < count; ++i)
        ExportCurveText(file, i, count, 0, 1, true);
    return true;
}

bool CSurvey::IsTextFile(platform::CTextFile& file) { return IsSurveyTextFile(file); }

int CSurvey::ExportCurveText(platform::CTextFile& file, int cycle, int cycles, int region, int regions, bool header)
{
    SurveyTextBlock block;
    ExportInformation information;
    if (header) {
        information = CurrentExportInformation();
        block.systemInformation = information.systemInformation;
        // The pointer is into the local information, which outlives the block only for this call.
        block.gun = information.gunProperties ? &information.gun : nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    block.name = m_strName;
    block.region = region;
    block.regions = regions;
    block.cycle = cycle;
    block.cycles = cycles;
    block.startEnergy = GetStartEnergy();
    block.evPerStep = GetEvPerStep();
    block.msPerStep = GetTimePerStep();
    block.sweeps = m_nSweeps;
    // An out-of-range cycle writes the header and information lines without any data rows.
    block.curve = cycle >= 0 && cycle < GetCurveCount() ? GetCurve(cycle) : nullptr;
    WriteSurveyTextBlock(file, block);
    return 1;
}

// A file that is not survey text is refused without a message; a survey text file whose block
// fails to read shows the reader's reason.
bool CAESSurvey::ImportText(platform::CTextFile& file)
{
    if (!IsSurveyTextFile(file))
        return false;
    SurveyTextContents contents;
    QString reason;
    if (!ReadSurveyTextBlock(file, contents, &reason)) {
        ShowTextImportRefusal(file, reason);
        return false;
    }
    AppendTextCurve(contents, RefreshedSystemGunProperties());
    return true;
}

void CAESSurvey::AppendTextCurve(const SurveyTextContents& contents, const CAESGunProperties& gun)
{
    // The gun properties are copied outside the data lock.
    m_gunProperties.Copy(gun);
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        m_strName = contents.name;
        // The block's name, range, step and timing replace the survey's own, while its curve is
        // added after any curves already held.
        m_fStartEnergy = contents.startEnergy;
        m_fEndEnergy = contents.endEnergy;
        m_fEvPerStep = contents.evPerStep;
        m_fTimePerStep = contents.msPerStep;
        m_nSweeps = contents.sweeps;
        m_rawCurves.push_back(std::make_unique<Curve>(contents.rates));
        ComputePoints();
        m_bComplete = true;
        m_fMultiplierVoltage = 0.0f;
        m_bStoredDifferentiated = false;
        // For example, a block of 201 rows leaves 200 as the last stored index.
        m_nLastStored = contents.rates.GetCount() - 1;
    }
    UpdateGraph();
}

// Only curve 0 is written; ExportCurveDIF always returns 1, so this gives true.
bool CAESSurvey::ExportDIF(platform::CTextFile& file) { return ExportCurveDIF(file, 0) != 0; }

int CAESSurvey::ExportCurveDIF(platform::CTextFile& file, int curve)
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    return ExportCurveDIFAmong(file, curve, GetCurveCount());
}

int CAESSurvey::ExportCurveDIFAmong(platform::CTextFile& file, int curve, int curveCount)
{
    std::lock_guard<std::recursive_mutex> lock(DataMutex());
    SurveyDifContents contents;
    contents.path = file.Path();
    contents.timeAcquired = GetTimeAcquired();
    // The "dN(E)" label is used only when the data is differentiated and the processed view is
    // shown.
    contents.differentiated = IsDifferentiated() && GetViewProcessed();
    contents.points = m_nPoints;
    contents.curveCount = curveCount;
    contents.beamVoltage = m_gunProperties.m_fBeamVoltage;
    contents.multiplierVoltage = m_fMultiplierVoltage;
    contents.startEnergy = m_fStartEnergy;
    contents.endEnergy = m_fEndEnergy;
    contents.evPerStep = m_fEvPerStep;
    contents.msPerStep = m_fTimePerStep;
    contents.sweeps = m_nSweeps;
    // An out-of-range curve still writes the label and value tuples, with no counts before the end
    // mark.
    contents.curve = curve >= 0 && curve < GetCurveCount() ? GetCurve(curve) : nullptr;
    WriteSurveyDIF(file, contents);
    return 1;
}
