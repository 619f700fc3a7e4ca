// The AES alignment: parameters and their settings, the run start and the sweep loop on
// the controller, completion, the info text and the archive block.
#include "acquisition/AESAlignment.h"

#include "acquisition/AcquisitionInstrument.h"
#include "acquisition/AcquisitionOptions.h"
#include "acquisition/CurveArray.h"
#include "acquisition/SettingsDialogs.h"
#include "instrument/SystemControl.h"
#include "platform/NumberFormat.h"
#include "platform/UiBridge.h"
#include "platform/WaitCursor.h"
#include "settings/SettingsTree.h"

#include <algorithm>

using platform::CArchive;

namespace {

// Written first in the block after the base class; a reader that sees version 1 or higher also
// reads the reserved byte that follows the voltage.
constexpr int32_t kAESAlignmentVersion = 1;

// The defaults of a new alignment.
constexpr float kDefaultLower = 1950.0f;
constexpr float kDefaultUpper = 2050.0f;
constexpr float kDefaultEvPerStep = 1.0f;
// Time per step is in milliseconds, as the 60000 in GetMinutesPerSweep shows.
constexpr float kDefaultTimePerStep = 10.0f;
// The beam voltage of an alignment on the elastic peak, V.
constexpr double kAlignmentBeamVolts = 2000.0;

} // namespace

// ---- Construction -------------------------------------------------------------------------

CAESAlignment::CAESAlignment() { Construct(); }

// The four fields are set in the initializer list before Construct runs, because Construct's point
// count reads them.
CAESAlignment::CAESAlignment(float lower, float upper, float evPerStep, float msPerStep)
    : m_fLowerLimit(lower), m_fUpperLimit(upper), m_fEvPerStep(evPerStep), m_fTimePerStep(msPerStep)
{
    Construct();
}

// Shared by both constructors: the point count comes first, then the graph is made and pointed
// back at this alignment.
void CAESAlignment::Construct()
{
    ComputePoints();
    m_pGraph = std::make_unique<CAESAlignmentGraph>();
    m_pGraph->SetAlignment(this);
}

// The workers are stopped before any member is destroyed.
CAESAlignment::~CAESAlignment() { StopWorkers(); }

// Copies only the four sweep parameters into a fresh alignment; the data, markers, voltage and gun
// properties are not carried over.
std::unique_ptr<CAcquisition> CAESAlignment::CloneSetup() const
{
    return std::make_unique<CAESAlignment>(m_fLowerLimit, m_fUpperLimit, m_fEvPerStep, m_fTimePerStep);
}

// ---- Parameters ---------------------------------------------------------------------------

void CAESAlignment::ComputePoints() { m_nPoints = SweepPointCount(m_fLowerLimit, m_fUpperLimit, m_fEvPerStep); }

int CAESAlignment::SetParameters(float lower, float upper, float evPerStep, float msPerStep)
{
    // A complete alignment keeps its parameters: the call returns 0 and changes nothing.
    if (m_bComplete)
        return 0;
    m_fLowerLimit = lower;
    m_fUpperLimit = upper;
    m_fEvPerStep = evPerStep;
    m_fTimePerStep = msPerStep;
    ComputePoints();
    UpdateGraph();
    return 1;
}

bool CAESAlignment::LoadDefaults()
{
    if (m_bComplete)
        return false;
    CSettingsTree& tree = GetSettingsTree();
    tree.LoadSettings();
    const SettingsSection section = SECTION_ACQUISITION_AES_ALIGNMENTS;
    // When a key is missing, lower and upper fall back to the fixed defaults, while eV per step
    // and time per step fall back to the current values.
    const float lower = tree.GetSetting(section, QStringLiteral("aes_alignment_lower_limit"), kDefaultLower);
    const float upper = tree.GetSetting(section, QStringLiteral("aes_alignment_upper_limit"), kDefaultUpper);
    const float evPerStep = tree.GetSetting(section, QStringLiteral("aes_alignment_ev_per_step"), m_fEvPerStep);
    const float msPerStep = tree.GetSetting(section, QStringLiteral("aes_alignment_time_per_steps"), m_fTimePerStep);
    // Values outside the settings dialog's ranges are not taken.
    m_fLowerLimit = WithinRange(lower, LOWEST_ANALYZER_ENERGY, HIGHEST_ANALYZER_ENERGY, kDefaultLower, kDefaultLower);
    m_fUpperLimit = WithinRange(upper, 1.0f, HIGHEST_ANALYZER_ENERGY, kDefaultUpper, kDefaultUpper);
    m_fEvPerStep = WithinRange(evPerStep, FINEST_ANALYZER_STEP, 100.0f, m_fEvPerStep, kDefaultEvPerStep);
    m_fTimePerStep = WithinRange(msPerStep, 0.1f, 655.3f, m_fTimePerStep, kDefaultTimePerStep);
    ComputePoints();
    UpdateGraph();
    return true;
}

int CAESAlignment::EditSettings()
{
    // No dialog opens while acquiring; the caller gets the cancel result.
    if (m_bAcquiring)
        return SETTINGS_RESULT_CANCEL;
    const int result = SettingsDialogs().EditAlignmentSettings(*this);
    // Only a changed result redraws the graph and stores the values as the new defaults that
    // LoadDefaults reads.
    if (SettingsChanged(result)) {
        UpdateGraph();
        SaveDefaults();
    }
    return result;
}

void CAESAlignment::SaveDefaults()
{
    CSettingsTree& tree = GetSettingsTree();
    const SettingsSection section = SECTION_ACQUISITION_AES_ALIGNMENTS;
    tree.SetSetting(section, QStringLiteral("aes_alignment_lower_limit"), m_fLowerLimit);
    tree.SetSetting(section, QStringLiteral("aes_alignment_upper_limit"), m_fUpperLimit);
    tree.SetSetting(section, QStringLiteral("aes_alignment_ev_per_step"), m_fEvPerStep);
    tree.SetSetting(section, QStringLiteral("aes_alignment_time_per_steps"), m_fTimePerStep);
    tree.SaveSettings();
}

int CAESAlignment::EnergyToIndex(float energy) const
{
    return StepsOf(energy - m_fLowerLimit, m_fEvPerStep);
}

float CAESAlignment::IndexToEnergy(int index) const
{
    // The offset as the "%g" form writes it (six significant digits), then the start.
    const float offset = static_cast<float>(index) * m_fEvPerStep;
    // For example, index 3 at 0.1 eV per step gives the float 0.3000000119, which %g writes as
    // 0.3, so the offset's float error is dropped before the start is added.
    const double cut = platform::ParseDoubleC(platform::FormatC("%g", double(offset)));
    return static_cast<float>(cut) + m_fLowerLimit;
}

float CAESAlignment::GetMinutesPerSweep() const
{
    // Points times milliseconds per step, over 60000: 101 points at 10 ms make 1010 ms, about
    // 0.017 minutes.
    return GetTimePerStep() * static_cast<float>(m_nPoints) / 60000.0f;
}

// ---- The run ------------------------------------------------------------------------------

int CAESAlignment::Start(CQuillonDoc* notifyTarget, float, bool, int)
{
    CSystemControl* control = AcquisitionControl();
    // Returns 0 without a controller or while a run is going; otherwise it prepares the run state,
    // copies the gun properties and starts the worker, in that order.
    if (!control || m_bAcquiring)
        return 0;
    PrepareRun(notifyTarget);
    SystemGunProperties().RefreshAndCopyTo(*control, m_gunProperties);
    StartWorker();
    return 1;
}

// The worker's entry: anything that is not an AES alignment returns -1 without running.
int AlignmentThreadProc(CAlignment* alignment)
{
    auto* aes = dynamic_cast<CAESAlignment*>(alignment);
    return aes ? aes->RunSweeps() : -1;
}

int CAESAlignment::RunSweeps()
{
    CSystemControl* control = AcquisitionControl();
    if (!control)
        return -1;
    {
        platform::CWaitCursor waitCursor;
        // The beam is un-blanked for the run before it is set, as for a survey.
        control->UnblankForAcquisition();
        if (AcquisitionOptions().GetAuto2kVBeamAlignments()) {
            ShowMessage(QStringLiteral("Setting Beam Voltage to 2 kV..."));
            control->SetBeamVoltage(kAlignmentBeamVolts, true, true);
        }
        ShowMessage(QStringLiteral("Ramping Multiplier..."));
        float volts = m_fMultiplierVoltage;
        // A detached run skips the multiplier search and keeps the stored voltage.
        if (!IsDetached())
            control->FindMultiplierVoltage(volts, m_fLowerLimit, control->m_dMultiplierSetpointPercentAlign);
        m_fMultiplierVoltage = volts;
        ShowMessage(QString());
    }
    control->AnalyzerOn();
    if (m_pNotifyTarget && !IsDetached())
        SendProgress(m_pNotifyTarget, platform::PROGRESS_STARTED);

    bool over = false;
    control->ReadEmissionCurrent(over, CSystemControl::EMISSION_READ_ACQUISITION);
    m_bEmissionTrip = over;
    bool completed = false;
    // The sweep parameters are copied once, so every sweep of the run uses the same points, start
    // and step.
    const int points = m_nPoints;
    const float lower = m_fLowerLimit;
    const float step = m_fEvPerStep;
    // Sweeps repeat until the emission reading trips or a stop is requested; a trip on the first
    // reading means no sweep runs and the run ends not completed.
    while (!m_bEmissionTrip) {
        {
            std::lock_guard<std::recursive_mutex> lock(DataMutex());
            // Each sweep clears the current raw curve under the data lock, so the curve holds only
            // the sweep in progress.
            if (Curve* curve = GetRawCurve(m_nCurrentCurve))
                curve->Clear();
        }
        completed = true;
        for (int i = 0; i < points; ++i) {
            const float energy = static_cast<float>(i) * step + lower;
            control->SetAnalyzerEnergy(energy);
            int32_t rate = 0;
            // A failed count stores 0, and a negative rate is clamped to 0 before the unsigned
            // store.
            if (!control->CountForDwell(rate, m_fTimePerStep))
                rate = 0;
            ShowMessage(platform::QFormatC("CMA: %0.0fV      Acquiring...  %.2f eV", double(m_fMultiplierVoltage.load()),
                                           double(energy)));
            StorePoint(static_cast<uint32_t>(std::max(rate, 0)), i, true, false);
            // STOP_NOW ends the sweep at once and marks the run not completed; any other stop lets
            // the sweep finish, keeps completed true and ends the loop after it.
            if (m_nStopRequest == STOP_NOW) {
                completed = false;
                break;
            }
        }
        if (m_nStopRequest != STOP_NONE)
            break;
        control->ReadEmissionCurrent(over, CSystemControl::EMISSION_READ_ACQUISITION);
        m_bEmissionTrip = over;
    }
    // The analyzer, multiplier and beam are put back on every way out of the loop, before the
    // closing store reports the end with whether the last sweep finished.
    control->AnalyzerOff();
    control->MultiplierOff();
    control->ReblankAfterAcquisition();
    StorePoint(0, 0, completed, true);
    return 0;
}

void CAESAlignment::OnAcquisitionComplete()
{
    // The gun properties are read again at the end, the history is replayed on the new data, and
    // the optional smoothing is applied before acquiring is cleared last.
    CompleteRunState(true);
    if (CSystemControl* control = AcquisitionControl())
        SystemGunProperties().RefreshAndCopyTo(*control, m_gunProperties);
    ReplayHistory(true);
    if (AcquisitionOptions().GetAutoDiffSmoothAlignments())
        ApplyAutoDiffSmooth();
    m_bAcquiring = false;
}

// ---- Graph --------------------------------------------------------------------------------

CGraph* CAESAlignment::GetGraph(const QString&) { return m_pGraph.get(); }

void CAESAlignment::UpdateGraph()
{
    // Relinks the graph on the UI thread; without a graph nothing happens.
    if (m_pGraph)
        platform::RunOnUiThread([this] { m_pGraph->SetAlignment(this); });
}

void CAESAlignment::ApplyViewSettings()
{
    UpdateGraph();
    platform::RunOnUiThread([this] { m_pGraph->ApplyViewSettings(); });
}

float CAESAlignment::TrackCursor(platform::CDC* pDC, platform::CPoint point, const platform::CRect& zoom, int* index,
                                 const QString&, int)
{
    *index = -1;
    // index stays -1 unless the point falls on the graph, within the shown curve, and maps back to
    // a screen position.
    int at = 0;
    if (!m_pGraph->PositionToPointZoomed(&point, &at, &zoom))
        return 0.0f;
    const float energy = IndexToEnergy(at);
    float value = 0.0f;
    bool inside = false;
    {
        std::lock_guard<std::recursive_mutex> lock(DataMutex());
        // The value is read under the data lock, and only for an index inside the shown curve when
        // at least one raw curve exists.
        if (const Curve* shown = GetCurve(0); shown && GetRawCurveCount() > 0 && at < shown->GetCount()) {
            value = shown->GetAt(at);
            inside = true;
        }
    }
    if (inside) {
        SetStatusText(platform::QFormatC("%0.2f eV   %g", double(energy), double(value)));
        platform::CPoint position;
        if (m_pGraph->PointToPositionZoomed(at, &position, &zoom)) {
            m_pGraph->BeginCursor(pDC, position.x, position.y);
            *index = at;
        }
    }
    return energy;
}

int CAESAlignment::EndTrackCursor(platform::CDC* pDC, const QString&, int)
{
    return m_pGraph->EndCursor(pDC) ? 1 : 0;
}

// ---- Info text ----------------------------------------------------------------------------

void CAESAlignment::GetInfoText(QString& text, const QString&)
{
    text = platform::QFormatC("AES Alignment\n\neV/S\t%g eV\nT/S\t%g msec.", double(m_fEvPerStep), double(m_fTimePerStep));
    // Run conditions are added only once a run has started or finished.
    if (m_bComplete || m_bAcquiring)
        text += RunConditionsText(m_fMultiplierVoltage, m_gunProperties);
}

// ---- Archive ------------------------------------------------------------------------------

void CAESAlignment::Serialize(CArchive& ar)
{
    // The base block comes first; storing writes the version, the four parameters, the voltage and
    // a reserved 0 byte, then the gun properties and the graph.
    CAlignment::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kAESAlignmentVersion << m_fLowerLimit << m_fUpperLimit << m_fEvPerStep << m_fTimePerStep
           << m_fMultiplierVoltage.load() << uint8_t(0);
        m_gunProperties.Serialize(ar);
        m_pGraph->Serialize(ar);
    } else {
        int32_t version = 0;
        float lower = 0.0f, upper = 0.0f, evPerStep = 0.0f, msPerStep = 0.0f, volts = 0.0f;
        // Loading reads into locals first; a version 0 block has no reserved byte.
        ar >> version >> lower >> upper >> evPerStep >> msPerStep >> volts;
        if (version >= 1) {
            uint8_t reserved = 0;
            ar >> reserved;
        }
        m_fLowerLimit = lower;
        m_fUpperLimit = upper;
        m_fEvPerStep = evPerStep;
        m_fTimePerStep = msPerStep;
        m_fMultiplierVoltage = volts;
        m_gunProperties.Serialize(ar);
        m_pGraph->Serialize(ar);
    }
    UpdateGraph();
}
