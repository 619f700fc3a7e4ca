// The conditioning procedure's plan, steps, tick, end actions, completion and stop.
#include "instrument/ConditioningProcedure.h"

#include "instrument/SystemControl.h"
#include "instrument/TimedProcedure.h"
#include "platform/WaitCursor.h"

#include <algorithm>
#include <cmath>

namespace {

// The pause after each step's end actions, and the dwell of the dynamic mode's count.
constexpr int64_t STEP_END_WAIT_MS = 2000;
constexpr double DYNAMIC_COUNT_DWELL_MS = 25.0;

// Truncates toward zero, so a step of 59.9 minutes runs for 59 whole minutes and a step shorter
// than one minute gets 0.
int Whole(double minutes) { return static_cast<int>(std::trunc(minutes)); }

} // namespace

// Each flag of the plan follows from the choices alone; for example, ticking multiplier and
// extended with degas off gives neither step, because extended removes the multiplier before its
// own conditions are checked.
ConditioningPlan ConditioningPlan::From(const ConditioningChoices& c)
{
    ConditioningPlan plan;
    plan.degas = c.degas;
    plan.beam = c.beam;
    // The filament is kept on for the beam step only when a beam step is planned.
    plan.beamFilamentOn = c.beamFilamentOn && c.beam;
    plan.multiplier = c.multiplier && !c.extended;
    // Dynamic mode needs a planned multiplier step.
    plan.dynamic = plan.multiplier && c.dynamicMode;
    plan.extended = c.extended && c.degas && c.beam && plan.beamFilamentOn && !plan.multiplier;
    // Standby follows the same conditions as the extended step but does not need the extended step
    // itself.
    plan.standby = c.standbyOnComplete && c.degas && c.beam && plan.beamFilamentOn && !plan.multiplier;
    return plan;
}

// The planned steps' minutes are added as fractions and truncated once, so 30.5 + 30.5 gives 61,
// while each step on its own runs 30 whole minutes.
int ConditioningPlan::TotalMinutes(const ConditioningValues& v) const
{
    double sum = 0.0;
    if (degas)
        sum += v.degasMinutes;
    if (beam)
        sum += v.beamMinutes;
    if (multiplier)
        sum += v.multiplierMinutes;
    if (extended)
        sum += v.extendedMinutes;
    return Whole(sum);
}

double ConditioningCurveValue(double start, double end, double f)
{
    // f runs from 1 at a step's start to 0 at its end, so the value rises fast and then flattens:
    // from 1000 to 3000 V, f = 0.5 gives 1000 + 2000 x 0.794 = 2587 V.
    const double value = f < 1.0 ? start + (end - start) * std::cbrt(1.0 - f) : start;
    // When end lies below start, every result is end, since the curve's values lie between the
    // two.
    return std::min(value, end);
}

int ConditioningStatus::StepBar() const
{
    // The bar shows the part done: f = 0.734 gives 100 - 73 = 27.
    return CConditioningProcedure::IsRunningState(state) ? 100 - static_cast<int>(std::trunc(stepFraction * 100.0)) : 0;
}

int ConditioningStatus::PlanBar() const
{
    return CConditioningProcedure::IsRunningState(state) ? 100 - static_cast<int>(std::trunc(planFraction * 100.0)) : 0;
}

// Either callback may be empty; Changed and Complete test them before calling.
CConditioningProcedure::CConditioningProcedure(CSystemControl& control, std::function<void()> changed,
                                               std::function<void()> completed)
    : m_control(control), m_changed(std::move(changed)), m_completed(std::move(completed))
{
}

void CConditioningProcedure::Changed()
{
    // The counters are copied into the status before the callback, so the window never reads a
    // status older than the fields.
    m_status.state = m_nState;
    m_status.stepSecondsLeft = m_nStepSecondsLeft;
    m_status.totalMinutesLeft = m_nTotalMinutesLeft;
    if (m_changed)
        m_changed();
}

// Any change of the controller's count since Start counts, not only a rise.
bool CConditioningProcedure::TripSeen() const { return m_control.m_nEmissionTrips.load() != m_nTripsAtStart; }

void CConditioningProcedure::Start(const ConditioningChoices& choices, const ConditioningValues& values)
{
    m_values = values;
    m_plan = ConditioningPlan::From(choices);
    // All three totals start equal; m_nTotalAtStepStart then drops by each finished step's whole
    // minutes.
    m_nTotalPlanned = m_nTotalAtStepStart = m_nTotalMinutesLeft = m_plan.TotalMinutes(values);
    // Taken here so that only trips after Start cancel the procedure.
    m_nTripsAtStart = m_control.m_nEmissionTrips.load();
    // The extended step is never first, since the plan allows it only with degas; an empty plan
    // reaches no branch, so state and status stay as they were.
    if (m_plan.degas)
        BeginStep(CONDITION_STATE_DEGAS);
    else if (m_plan.beam)
        BeginStep(CONDITION_STATE_BEAM);
    else if (m_plan.multiplier)
        BeginStep(CONDITION_STATE_MULTIPLIER);
}

void CConditioningProcedure::BeginStep(int state)
{
    // A trip since Start has switched filament and beam off; no later step switches them
    // on again.
    if (TripSeen()) {
        // The state is still the one before this step, so Stop switches off what the previous step
        // drove; called from Start, an idle, completed or cancelled state switches nothing off.
        Stop();
        return;
    }
    double minutes = 0.0;
    double start = 0.0;
    double second = 0.0;
    switch (state) {
    case CONDITION_STATE_DEGAS:
        minutes = m_values.degasMinutes;
        start = m_values.degasStartCurrent;
        break;
    case CONDITION_STATE_BEAM:
        minutes = m_values.beamMinutes;
        start = m_values.beamStartVoltage;
        break;
    case CONDITION_STATE_MULTIPLIER:
        minutes = m_values.multiplierMinutes;
        start = m_values.multiplierStartVoltage;
        break;
    default:
        // The extended step shows the degas end current and the beam end voltage as its two
        // values.
        minutes = m_values.extendedMinutes;
        start = m_values.degasEndCurrent;
        second = m_values.beamEndVoltage;
        break;
    }
    m_nState = state;
    m_nStepMinutes = Whole(minutes);
    // Seconds come from the unrounded minutes, 1.5 minutes giving 90, while Tick counts from the
    // whole minutes (1) and so shows about 60 from its first tick.
    m_nStepSecondsLeft = static_cast<int>(std::trunc(minutes * 60.0));
    m_nTotalMinutesLeft = m_nTotalAtStepStart;
    // The plan's share still to run, e.g. 120 minutes left of 140 planned gives 0.857; the first
    // step shows 1.
    const double planLeft = m_nTotalPlanned > 0 ? static_cast<double>(m_nTotalAtStepStart) / m_nTotalPlanned : 0.0;
    // The status shows the step's starting values before any output is driven.
    ShowRunningStatus(start, second, 1.0, planLeft);

    switch (state) {
    case CONDITION_STATE_DEGAS:
        BeginDegas();
        break;
    case CONDITION_STATE_BEAM:
        BeginBeam();
        break;
    case CONDITION_STATE_MULTIPLIER:
        BeginMultiplier();
        break;
    default:
        // The outputs stay as the beam step left them.
        m_tStepStartTime = ProcedureClockNow();
        break;
    }
}

void CConditioningProcedure::BeginDegas()
{
    // The clock starts before the filament commands here, but after the commands in the beam and
    // multiplier steps.
    m_tStepStartTime = ProcedureClockNow();
    m_control.FilamentOn();
    m_control.SetFilamentCurrent(m_values.degasStartCurrent, false);
}

void CConditioningProcedure::BeginBeam()
{
    m_control.BeamOn(false);
    m_control.SetBeamVoltage(m_values.beamStartVoltage, false, true);
    // The Wehnelt goes to the controller's own set-point, not to a value of the step.
    m_control.SetWehneltPercent(m_control.m_dWehneltSetpoint, false);
    m_tStepStartTime = ProcedureClockNow();
}

void CConditioningProcedure::BeginMultiplier()
{
    // The wait cursor stays for the whole call, the voltage search included.
    const platform::CWaitCursor wait;
    if (m_plan.dynamic) {
        m_dDynamicVoltage = m_values.multiplierEndVoltage;
        // The end voltage is the value handed to the search; when the search returns false the
        // voltage is set back to the end voltage.
        if (!m_control.FindConditioningMultiplierVoltage(m_dDynamicVoltage, m_values.analyzerVoltage,
                                                         m_values.maxCountsPercent, m_values.multiplierStartVoltage,
                                                         true))
            m_dDynamicVoltage = m_values.multiplierEndVoltage;
        m_control.StartMultiplier(m_dDynamicVoltage, false);
    } else {
        // Without dynamic mode the multiplier starts at the step's starting voltage, and Tick
        // moves it along the curve.
        m_control.StartMultiplier(m_values.multiplierStartVoltage, true);
    }
    m_tStepStartTime = ProcedureClockNow();
}

void CConditioningProcedure::Tick()
{
    // A tick outside a running step still refreshes the window.
    if (!IsRunning()) {
        Changed();
        return;
    }
    if (TripSeen()) {
        Stop();
        return;
    }
    const int64_t elapsed = WholeSecondsSince(m_tStepStartTime);
    // Counted from the whole minutes: with 20 minutes, 300 s elapsed and 80 minutes left at the
    // step's start, 900 s remain, the total shows 60 + 15 = 75 minutes, f = 0.75 and, with 80
    // planned, F = 4500 / 60 / 80 = 0.9375.
    const double stepLeft = static_cast<double>(m_nStepMinutes) * 60.0 - static_cast<double>(elapsed);
    m_nStepSecondsLeft = static_cast<int>(std::trunc(stepLeft));
    m_nTotalMinutesLeft = (m_nTotalAtStepStart - m_nStepMinutes) +
                          static_cast<int>(std::ceil(static_cast<double>(m_nStepSecondsLeft) / 60.0));
    const double f = stepLeft / 60.0 / m_nStepMinutes;
    const double F = (static_cast<double>(m_nTotalAtStepStart) * 60.0 - static_cast<double>(elapsed)) / 60.0 /
                     m_nTotalPlanned;
    if (f <= 0.0) {
        // The finished step's minutes come off before EndStep, so the next BeginStep starts from
        // what remains of the plan.
        m_nTotalAtStepStart -= m_nStepMinutes;
        EndStep();
        return;
    }
    double value = 0.0;
    double second = 0.0;
    switch (m_nState) {
    case CONDITION_STATE_DEGAS:
        value = ConditioningCurveValue(m_values.degasStartCurrent, m_values.degasEndCurrent, f);
        m_control.SetFilamentCurrent(value, false);
        break;
    case CONDITION_STATE_BEAM:
        value = ConditioningCurveValue(m_values.beamStartVoltage, m_values.beamEndVoltage, f);
        m_control.SetBeamVoltage(value, false, true);
        break;
    case CONDITION_STATE_MULTIPLIER:
        // In dynamic mode the voltage stays where the search put it; each tick counts for 25 ms
        // and keeps the last counts when counting fails.
        if (m_plan.dynamic) {
            int32_t rate = 0;
            if (m_control.CountForDwell(rate, DYNAMIC_COUNT_DWELL_MS))
                m_dDynamicCounts = rate;
            value = m_dDynamicVoltage;
            second = m_dDynamicCounts;
        } else {
            value = ConditioningCurveValue(m_values.multiplierStartVoltage, m_values.multiplierEndVoltage, f);
            m_control.SetMultiplierVoltage(value);
        }
        break;
    default:
        // The extended step drives nothing; the outputs hold what the beam step left.
        value = m_values.degasEndCurrent;
        second = m_values.beamEndVoltage;
        break;
    }
    ShowRunningStatus(value, second, f, F);
}

void CConditioningProcedure::ShowRunningStatus(double value, double secondValue, double f, double F)
{
    m_status.value = value;
    m_status.secondValue = secondValue;
    m_status.stepFraction = f;
    m_status.planFraction = F;
    Changed();
}

void CConditioningProcedure::EndStatus(double value, double secondValue)
{
    // Both counters and fractions go to 0, so while the state is still a running step both bars
    // read 100.
    m_nStepSecondsLeft = 0;
    m_nTotalMinutesLeft = 0;
    ShowRunningStatus(value, secondValue, 0.0, 0.0);
}

void CConditioningProcedure::EndStep()
{
    switch (m_nState) {
    case CONDITION_STATE_DEGAS:
        EndStatus(m_values.degasEndCurrent, 0.0);
        // The filament is held at the degas end current when the beam step follows with the
        // filament on; otherwise it goes off.
        if (m_plan.beam && m_plan.beamFilamentOn)
            m_control.SetFilamentCurrent(m_values.degasEndCurrent, false);
        else
            m_control.FilamentOff();
        // Blocks for 2 s before the next step begins.
        m_control.WaitMilliseconds(STEP_END_WAIT_MS);
        if (m_plan.beam)
            BeginStep(CONDITION_STATE_BEAM);
        else if (m_plan.multiplier)
            BeginStep(CONDITION_STATE_MULTIPLIER);
        else
            Complete();
        return;
    case CONDITION_STATE_BEAM:
        // The extended step follows at once, with no wait and every output left as the beam step
        // set it.
        if (m_plan.extended) {
            EndStatus(m_values.beamEndVoltage, 0.0);
            BeginStep(CONDITION_STATE_EXTENDED);
        } else if (m_plan.multiplier) {
            EndStatus(m_values.beamEndVoltage, 0.0);
            m_control.SetBeamVoltage(m_values.beamEndVoltage, false, true);
            m_control.WaitMilliseconds(STEP_END_WAIT_MS);
            // In dynamic mode beam and filament stay on for the search.
            if (!m_plan.dynamic) {
                m_control.SetWehneltPercent(0.0, false);
                m_control.BeamOff();
                if (m_plan.beamFilamentOn)
                    m_control.FilamentOff();
            }
            BeginStep(CONDITION_STATE_MULTIPLIER);
        } else {
            // Standby keeps beam and filament on; without it the filament goes off only when the
            // beam step had it on.
            if (!m_plan.standby) {
                m_control.BeamOff();
                if (m_plan.beamFilamentOn)
                    m_control.FilamentOff();
            }
            Complete();
        }
        return;
    case CONDITION_STATE_MULTIPLIER:
        // The dynamic voltage is left where it was rather than moved to the end voltage.
        if (!m_plan.dynamic)
            m_control.SetMultiplierVoltage(m_values.multiplierEndVoltage);
        m_control.WaitMilliseconds(STEP_END_WAIT_MS);
        m_control.MultiplierOff();
        if (m_plan.dynamic)
            SwitchOffDynamicSearch();
        // The status shows the end voltage even in dynamic mode, with the last counts beside it.
        EndStatus(m_values.multiplierEndVoltage, m_plan.dynamic ? m_dDynamicCounts : 0.0);
        Complete();
        return;
    default:
        EndStatus(0.0, 0.0);
        if (!m_plan.standby) {
            m_control.BeamOff();
            m_control.SetWehneltPercent(0.0, false);
            m_control.FilamentOff();
        }
        Complete();
        return;
    }
}

void CConditioningProcedure::SwitchOffDynamicSearch()
{
    // The dynamic mode keeps beam, filament and analyzer on for its counts.
    m_control.SetWehneltPercent(0.0, false);
    m_control.BeamOff();
    m_control.FilamentOff();
    m_control.AnalyzerOff();
}

void CConditioningProcedure::Complete()
{
    // Changed runs before standby and the completed callback, so the window already sees the
    // completed state when they act.
    m_nState = CONDITION_STATE_COMPLETE;
    m_nStepSecondsLeft = m_nTotalMinutesLeft = m_nTotalAtStepStart = 0;
    Changed();
    // Standby is planned only without a multiplier step, so it follows only the beam or the
    // extended step.
    if (m_plan.standby) {
        m_control.SetStandby(true);
        CSystemControl::ShowGunPaneStandby(true);
    }
    if (m_completed)
        m_completed();
}

void CConditioningProcedure::Stop()
{
    // Captured before the counters reset; idle, completed and cancelled states switch nothing off
    // but still become cancelled.
    const int running = m_nState;
    m_nStepSecondsLeft = m_nTotalMinutesLeft = m_nTotalAtStepStart = 0;
    switch (running) {
    case CONDITION_STATE_DEGAS:
        m_control.FilamentOff();
        break;
    case CONDITION_STATE_BEAM:
        m_control.SetWehneltPercent(0.0, false);
        m_control.BeamOff();
        if (m_plan.beamFilamentOn)
            m_control.FilamentOff();
        break;
    case CONDITION_STATE_MULTIPLIER:
        m_control.MultiplierOff();
        if (m_plan.dynamic)
            SwitchOffDynamicSearch();
        break;
    case CONDITION_STATE_EXTENDED:
        m_control.FilamentOff();
        m_control.SetWehneltPercent(0.0, false);
        m_control.BeamOff();
        break;
    default:
        break;
    }
    m_nState = CONDITION_STATE_CANCELLED;
    Changed();
}
