// The multiplex settings dialog: its cycles and total-time read-outs and apply routine.
#include "dialogs/DlgAESMultiplexSettings.h"

#include "acquisition/AESSurvey.h"
#include "dialogs/SettingsDialogHost.h"
#include "dialogs/SettingsReadouts.h"
#include "instrument/DialogRoutines.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

// One cursor shared by every multiplex dialog: GetNextRegion moves it, so two walks through
// different dialogs at the same time would disturb each other.
int CDlgAESMultiplexSettings::s_nRegionCursor = 0;

CDlgAESMultiplexSettings::CDlgAESMultiplexSettings(QWidget* parent)
    : CDlgRegionSettings(IDD, QStringLiteral("Multiplex Settings"), parent)
{
    auto* layout = new QVBoxLayout(this);
    AddRegionControls(*layout, QStringLiteral("Acquisition Time"));
    auto* total = new QGroupBox(QStringLiteral("Total Acquisition Time"), this);
    total->setObjectName(QStringLiteral("IDC_1188"));
    auto* grid = new QGridLayout(total);
    m_pCycles = AddEdit(*grid, 0, QStringLiteral("&Cycles:"), 1207);
    m_pTotalTime = AddEdit(*grid, 1, QStringLiteral("Ti&me:"), 1405, QStringLiteral("min."));
    layout->addWidget(total);
    AddCommonControls(*layout, QStringLiteral("Auto Diff / Smooth After Acquisition"), true);

    // Only what the user types starts a recomputation; the values the dialog writes do not.
    connect(m_pCycles, &QLineEdit::textEdited, this, [this] {
        // The typed cycles become the working count at once, and the total is then recomputed from
        // them, e.g. 10 cycles of 6 minutes give "60.0".
        m_nCycles = ReadDecimalInt(m_pCycles->text());
        UpdateTotalTime();
    });
    // Typing a total derives the cycles from it; the total field itself is not rewritten.
    connect(m_pTotalTime, &QLineEdit::textEdited, this, [this] { UpdateCycles(); });
}

CDlgAESMultiplexSettings::~CDlgAESMultiplexSettings() = default;

void CDlgAESMultiplexSettings::AddRegion(const CAESSurvey& region, int cycles)
{
    // A region without data keeps its own sweeps and leaves the dialog's cycles as they were.
    CAESSurvey& copy = AppendCopy(region);
    if (region.m_bComplete && cycles > 0) {
        // Integer division gives the sweeps per cycle, e.g. 100 sweeps over 10 cycles give 10, and
        // 105 over 10 also give 10; the last such call sets the dialog's cycles.
        copy.SetSweeps(region.m_nSweeps / cycles);
        m_nCycles = cycles;
    }
}

CAESSurvey* CDlgAESMultiplexSettings::GetNextRegion(bool first) { return NextRegion(first, s_nRegionCursor); }

void CDlgAESMultiplexSettings::InitDialog()
{
    // The fields are filled before the base InitDialog runs, which then sets the buttons' enabling
    // and the target-current row.
    m_pCycles->setText(QString::number(m_nCycles));
    m_pTotalTime->setText(FieldText("%.2f", m_fTotalMinutes));
    CDlgRegionSettings::InitDialog();
    m_pAutoDiffSmooth->setChecked(m_bAutoDiffSmooth);
    // The box ends up in the state of the host's saved option.
    m_pAutoDiffSmooth->setChecked(SettingsDialogHost().GetOption(SettingsOption::AutoDiffSmoothMultiplexes));
    // When m_bStartWithAdd is set, the filled total is left as it stands instead of being
    // recomputed from the regions.
    if (!m_bStartWithAdd)
        UpdateTotalTime();
}

void CDlgAESMultiplexSettings::OnRegionEdited() { UpdateTotalTime(); }

bool CDlgAESMultiplexSettings::CycleMinutes(float& minutes) const
{
    minutes = 0.0f;
    // Only the current region's fields can make this fail; with no current region the sum always
    // succeeds.
    if (m_pCurrentRegion && !SurveyMinutesReadout(m_fLowerLimit, m_fUpperLimit, m_fEvPerStep, m_fTimePerStep,
                                                  m_nSweeps, minutes))
        return false;
    // Other regions count with their stored time; a region is skipped when its name equals the
    // current one's, so every region sharing that name is left out.
    for (const std::unique_ptr<CAESSurvey>& region : m_regions)
        if (!m_pCurrentRegion || region->m_strName != m_pCurrentRegion->m_strName)
            minutes += region->GetAcquisitionMinutes();
    return true;
}

void CDlgAESMultiplexSettings::UpdateTotalTime()
{
    float minutes = 0.0f;
    if (CycleMinutes(minutes)) {
        // Multiplying by the cycles gives the total, e.g. 10 × 6.0 = 60.0 minutes; when the cycle
        // time fails, the field keeps its previous text.
        m_fTotalMinutes = static_cast<float>(m_nCycles) * minutes;
        m_pTotalTime->setText(FieldText("%.1f", m_fTotalMinutes));
    }
}

void CDlgAESMultiplexSettings::UpdateCycles()
{
    // The typed total becomes the working total even when no cycles can be derived from it.
    m_fTotalMinutes = GetWindowFloat(m_pTotalTime);
    float minutes = 0.0f;
    int cycles = 0;
    // When either read-out fails, the cycles and their field stay as they were.
    if (CycleMinutes(minutes) && CyclesReadout(m_fTotalMinutes, minutes, cycles)) {
        m_nCycles = cycles;
        m_pCycles->setText(QString::number(cycles));
    }
}

bool CDlgAESMultiplexSettings::ApplySettings()
{
    // The current region is applied first; if its fields fail, the cycles are not checked and
    // nothing is saved.
    if (!ApplyCurrentRegion())
        return false;
    // The cycles must lie from 1 to 5000.
    if (!ValidateEditRange(m_pCycles, m_nCycles, 1, 5000, QStringLiteral("Cycles")))
        return false;
    m_bAutoDiffSmooth = m_pAutoDiffSmooth->isChecked();
    ApplyTargetCurrent();
    ISettingsDialogHost& host = SettingsDialogHost();
    host.SetOption(SettingsOption::AutoDiffSmoothMultiplexes, m_bAutoDiffSmooth);
    // Saving the application properties stores the option just set, so the next dialog starts with
    // it.
    host.SaveAppProperties();
    return true;
}
