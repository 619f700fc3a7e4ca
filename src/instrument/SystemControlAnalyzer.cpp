// The analyzer and multiplier operations of the hardware controller: the analyzer energy
// with its discharge and settle waits, analyzer and multiplier switching, the automatic
// multiplier-voltage searches and the gain-curve run with its knee finder.
#include "instrument/SystemControl.h"

#include "instrument/DlgMultiplierGainCurveStatus.h"

#include <QApplication>

#include <cmath>
#include <memory>

namespace {

// Analyzer: eV per volt of analog output 3 at a gain of 1.
constexpr double ANALYZER_EV_PER_VOLT = 480.0;
// Multiplier: volts of analog output 4 per multiplier volt (3000 V at 3.75 V).
constexpr double MULTIPLIER_OUTPUT_PER_VOLT = 0.00125;
constexpr double MULTIPLIER_MAXIMUM_VOLTS = 3000.0;
// The counting full scale (one 16-bit sample) the set-point percentages refer to.
constexpr double COUNT_FULL_SCALE = 65535.0;

// Energy steps: at or above the jump size the sweep delay is waited, above the small
// step a fixed settle time; small steps are written without a wait.
constexpr double ANALYZER_JUMP_EV = 100.0;
constexpr double ANALYZER_SMALL_STEP_EV = 5.0;
constexpr int64_t ANALYZER_SETTLE_MS = 300;
// A step down of a jump that ends at or below this energy discharges the analyzer first.
constexpr double ANALYZER_DISCHARGE_BELOW_EV = 500.0;

// Search waits and the down-search's dwell.
constexpr int64_t SEARCH_SETTLE_MS = 2500;
constexpr int64_t SEARCH_REVERSE_MS = 500;
constexpr int64_t SEARCH_END_MS = 1000;
constexpr double SEARCH_DOWN_DWELL_MS = 100.0;
// The conditioning search's own step and dwell.
constexpr double CONDITIONING_STEP_VOLTS = 5.0;
constexpr double CONDITIONING_DWELL_MS = 25.0;

} // namespace

void CSystemControl::SetAnalyzerEnergy(double ev)
{
    // Without a board nothing is written and the energy is not remembered.
    if (!m_bBoardPresent)
        return;
    const double last = s_lastAnalyzerEnergy.load();
    const double step = std::fabs(ev - last);
    if (step >= ANALYZER_JUMP_EV) {
        if (ev <= ANALYZER_DISCHARGE_BELOW_EV && ev < last) {
            // The supply only sources: a large step down is discharged, not bled away.
            SetAnalyzerEnableLine(false);
            WriteAnalyzerDac(0.0, 0.0, m_dAnalyzerGain);
            DischargeAnalyzer();
            WriteAnalyzerDac(ev, 0.0, m_dAnalyzerGain);
            SetAnalyzerEnableLine(true);
        } else {
            WriteAnalyzerDac(ev, 0.0, m_dAnalyzerGain);
        }
        WaitMilliseconds(static_cast<int64_t>(m_dSweepDelay));
    } else if (step > ANALYZER_SMALL_STEP_EV) {
        WriteAnalyzerDac(ev, 0.0, m_dAnalyzerGain);
        WaitMilliseconds(ANALYZER_SETTLE_MS);
    } else {
        WriteAnalyzerDac(ev, 0.0, m_dAnalyzerGain);
    }
    s_lastAnalyzerEnergy.store(ev);
}

void CSystemControl::WriteAnalyzerDac(double ev, double offset, double gain)
{
    if (m_bBoardPresent)
        WriteDac(DAC_ANALYZER, static_cast<float>((ev / gain + offset) / ANALYZER_EV_PER_VOLT));
}

void CSystemControl::DischargeAnalyzer()
{
    if (!m_bBoardPresent)
        return;
    WriteDigitalBit(LINE_ANALYZER_DISCHARGE, true);
    WaitMilliseconds(100);
    WriteDigitalBit(LINE_ANALYZER_DISCHARGE, false);
    WaitMilliseconds(250);
}

void CSystemControl::AnalyzerOn()
{
    SetAnalyzerEnableLine(true);
    WaitMilliseconds(100);
}

void CSystemControl::AnalyzerOff()
{
    SetAnalyzerEnergy(0.0);
    SetAnalyzerEnableLine(false);
}

void CSystemControl::SetMultiplierVoltage(double volts)
{
    // Outside the supply's range the previous voltage stays on the output.
    if (m_bBoardPresent && volts >= 0.0 && volts <= MULTIPLIER_MAXIMUM_VOLTS)
        WriteDac(DAC_MULTIPLIER, static_cast<float>(volts * MULTIPLIER_OUTPUT_PER_VOLT));
}

void CSystemControl::MultiplierOn()
{
    if (m_bBoardPresent)
        WriteDac(DAC_MULTIPLIER, 0.0f);
    SetMultiplierEnableLine(true);
}

void CSystemControl::MultiplierOff()
{
    if (m_bBoardPresent)
        WriteDac(DAC_MULTIPLIER, 0.0f);
    SetMultiplierEnableLine(false);
}

void CSystemControl::StartMultiplier(double volts, bool wait)
{
    MultiplierOn();
    SetMultiplierVoltage(volts);
    if (wait)
        WaitMilliseconds(5000);
}

bool CSystemControl::SearchMultiplierVoltage(double start, double upper, double step, double dwellMs, double target,
                                             double& found)
{
    double v = start;
    SetMultiplierVoltage(v);
    WaitMilliseconds(SEARCH_SETTLE_MS);

    // Upward until the rate reaches the target. Only a rate actually counted can reach
    // it: without a board, or when no voltage is tried, the search misses. A step below
    // 1 V would never get anywhere, so it is not searched with.
    bool reached = false;
    int32_t rate = 0;
    if (step >= 1.0) {
        while (v <= upper) {
            SetMultiplierVoltage(v);
            if (CountForDwell(rate, dwellMs) && rate >= target) {
                reached = true;
                break;
            }
            v += step;
        }
    }
    if (!reached) {
        found = upper;
        SetMultiplierVoltage(upper);
        return false;
    }

    // Back down until the rate falls below the target: the first such voltage (or the
    // lowest tried) is the result and stays on the multiplier.
    WaitMilliseconds(SEARCH_REVERSE_MS);
    while (v >= start) {
        found = v;
        SetMultiplierVoltage(v);
        CountForDwell(rate, SEARCH_DOWN_DWELL_MS);
        if (rate < target)
            break;
        v -= step;
    }
    return true;
}

bool CSystemControl::FindMultiplierVoltage(float& volts, double ev, double setpointPercent)
{
    if (!m_bMultiplierAutoEms) {
        MultiplierOn();
        SetMultiplierVoltage(m_dMultiplierDefaultVoltage);
        volts = static_cast<float>(m_dMultiplierDefaultVoltage);
        WaitMilliseconds(SEARCH_SETTLE_MS);
        return false;
    }
    AnalyzerOn();
    SetAnalyzerEnergy(ev);
    MultiplierOn();
    double found = m_dMultiplierDefaultVoltage;
    SearchMultiplierVoltage(m_dGainCurveStartingVoltage, m_dMultiplierDefaultVoltage, m_dGainCurveVoltagePerStep,
                            m_dGainCurveTimePerStep, setpointPercent / 100.0 * COUNT_FULL_SCALE, found);
    volts = static_cast<float>(found);
    AnalyzerOff();
    WaitMilliseconds(SEARCH_END_MS);
    return true;
}

bool CSystemControl::FindConditioningMultiplierVoltage(double& volts, double ev, double countsPercent,
                                                       double startVoltage, bool keepAnalyzerOn)
{
    AnalyzerOn();
    SetAnalyzerEnergy(ev);
    MultiplierOn();
    const double upper = volts;
    const bool reached = SearchMultiplierVoltage(startVoltage, upper, CONDITIONING_STEP_VOLTS, CONDITIONING_DWELL_MS,
                                                 countsPercent / 100.0 * COUNT_FULL_SCALE, volts);
    if (!keepAnalyzerOn)
        AnalyzerOff();
    WaitMilliseconds(SEARCH_END_MS);
    return reached;
}

bool CSystemControl::RunGainCurveSteps(double start, double maximum, double step, double dwellMs, double ev,
                                       const std::function<void(float)>& append, QWidget* statusOwner)
{
    // The progress window needs the widget application; without one the run goes on
    // without a window and cannot be cancelled.
    std::unique_ptr<CDlgMultiplierGainCurveStatus> status;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        status = std::make_unique<CDlgMultiplierGainCurveStatus>(statusOwner);

    AnalyzerOn();
    MultiplierOn();
    WaitMilliseconds(1000);

    for (int i = 0;; ++i) {
        const double v = start + i * step;
        if (!(v < maximum))
            break;
        SetMultiplierVoltage(v);
        if (i == 0) {
            WaitMilliseconds(5000);
            SetAnalyzerEnergy(ev);
            WaitMilliseconds(200);
        } else {
            WaitMilliseconds(50);
        }
        int32_t rate = 0;
        CountForDwell(rate, dwellMs);
        append(static_cast<float>(rate));
        if (status && !status->UpdateGainCurveStatus(v, rate)) {
            MultiplierOff();
            AnalyzerOff();
            return false;
        }
    }
    status.reset();
    MultiplierOff();
    AnalyzerOff();
    return true;
}

double CSystemControl::FindKnee(double start, double step, const std::vector<float>& values, float minimum,
                                float maximum)
{
    if (values.empty())
        return start;
    const float range = maximum - minimum;
    const float half = range * 0.5f;
    const float tolerance = range * 0.02f;
    const auto voltageOf = [start, step](size_t i) { return start + static_cast<double>(i) * step; };

    // A candidate is the point before the first gentle rise above half the range; it is
    // the knee when the curve, 50 V further on, has risen by no more than the tolerance.
    bool candidate = false;
    size_t k = 0;
    float previous = 0.0f;
    for (size_t i = 0; i < values.size(); ++i) {
        const float value = values[i];
        if (!candidate) {
            const float rise = value - previous;
            if (i > 0 && value > half && rise > 0.0f && rise < tolerance) {
                candidate = true;
                k = i - 1;
            }
        } else if (voltageOf(i) >= voltageOf(k) + 50.0) {
            const float rise = value - values[k];
            if (rise > 0.0f && rise < tolerance)
                return voltageOf(k) + 100.0;
            candidate = false;
        }
        previous = value;
    }
    return start;
}
