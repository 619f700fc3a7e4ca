// The conditioning procedure without its window: up to four timed steps run one after
// another (filament degas, beam, multiplier, extended), each driving one output of the
// controller from a starting to an ending value along a cube-root curve, with the begin
// and end actions of each step, completion, the stop and the status to show. The window
// feeds it the choices and values, fires its tick once a second and shows its status.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

class CSystemControl;

enum ConditionState {
    CONDITION_STATE_IDLE = 0,
    CONDITION_STATE_COMPLETE = 1,
    CONDITION_STATE_CANCELLED = 2,
    CONDITION_STATE_DEGAS = 3,
    CONDITION_STATE_BEAM = 4,
    CONDITION_STATE_MULTIPLIER = 5,
    CONDITION_STATE_EXTENDED = 6,
};

// The operator's choices (the window's eight check boxes).
struct ConditioningChoices {
    bool degas = true;
    bool beam = true;
    bool multiplier = false;
    bool extended = false;
    bool beamFilamentOn = true;
    bool dynamicMode = false;
    bool standbyOnComplete = false;
    bool closeOnComplete = false;
};

// The values of the steps.
struct ConditioningValues {
    double degasStartCurrent = 0.0; // A
    double degasEndCurrent = 0.0;   // A
    double degasMinutes = 60.0;
    double beamStartVoltage = 1000.0; // V
    double beamEndVoltage = 3000.0;   // V
    double beamMinutes = 60.0;
    double multiplierStartVoltage = 0.0;    // V
    double multiplierEndVoltage = 1200.0;   // V
    double multiplierMinutes = 20.0;
    double extendedMinutes = 120.0;
    double maxCountsPercent = 60.0;  // % of full-scale counts (dynamic mode)
    double analyzerVoltage = 1030.0; // V (dynamic mode)
};

// The plan fixed at Start. The multiplier step excludes the extended step (which wins)
// and standby; the extended step and standby need degas and beam with the filament on.
struct ConditioningPlan {
    bool degas = false;
    bool beam = false;
    bool multiplier = false;
    bool extended = false;
    bool standby = false;
    bool beamFilamentOn = false;
    bool dynamic = false;

    static ConditioningPlan From(const ConditioningChoices& choices);
    // Minutes of the planned steps, summed and then truncated.
    int TotalMinutes(const ConditioningValues& values) const;
    bool Empty() const { return !degas && !beam && !multiplier && !extended; }
};

// The value of a step whose fraction f is still to run: start + (end - start) x cube
// root of (1 - f) while f < 1 (start before), never above end.
double ConditioningCurveValue(double start, double end, double f);

// What the status display shows.
struct ConditioningStatus {
    int state = CONDITION_STATE_IDLE;
    double value = 0.0;       // the first line's value
    double secondValue = 0.0; // dynamic counts, or the beam voltage of the extended step
    int stepSecondsLeft = 0;
    int totalMinutesLeft = 0;
    double stepFraction = 0.0; // f, of the step still to run
    double planFraction = 0.0; // F, of the plan still to run
    // The bars (0..100) while a step runs, else 0.
    int StepBar() const;
    int PlanBar() const;
};

class CConditioningProcedure {
public:
    // changed: the state or the status changed (the window shows the status, the Start
    // button's text and the enabling rules, and repaints before the blocking waits).
    // completed: the procedure has just completed.
    CConditioningProcedure(CSystemControl& control, std::function<void()> changed, std::function<void()> completed);

    static bool IsRunningState(int state) { return state >= CONDITION_STATE_DEGAS; }
    bool IsRunning() const { return IsRunningState(m_nState); }
    int State() const { return m_nState; }
    const ConditioningStatus& Status() const { return m_status; }
    const ConditioningPlan& Plan() const { return m_plan; }

    // Fixes the plan from the choices and values and begins its first step; an empty
    // plan begins nothing.
    void Start(const ConditioningChoices& choices, const ConditioningValues& values);
    // The one-second tick: the running step follows its curve at the whole seconds since
    // it began, and ends once its whole minutes have passed. A filament and beam found
    // switched off by an emission trip cancel the procedure.
    void Tick();
    // A confirmed stop: what the running step drives is switched off, state cancelled.
    void Stop();

    // The running step's clock (for the tests' timing).
    std::time_t StepStartTime() const { return m_tStepStartTime; }
    int StepMinutes() const { return m_nStepMinutes; }
    double DynamicVoltage() const { return m_dDynamicVoltage; }
    double DynamicCounts() const { return m_dDynamicCounts; }

private:
    void BeginStep(int state);
    void BeginDegas();
    void BeginBeam();
    void BeginMultiplier();
    void EndStep();
    void EndStatus(double value, double secondValue);
    void Complete();
    void SwitchOffDynamicSearch();
    bool TripSeen() const;
    void ShowRunningStatus(double value, double secondValue, double f, double F);
    void Changed();

    CSystemControl& m_control;
    std::function<void()> m_changed;
    std::function<void()> m_completed;
    int m_nState = CONDITION_STATE_IDLE;
    ConditioningPlan m_plan;
    ConditioningValues m_values;
    ConditioningStatus m_status;
    int m_nStepMinutes = 0;
    int m_nStepSecondsLeft = 0;
    int m_nTotalMinutesLeft = 0;
    int m_nTotalAtStepStart = 0;
    int m_nTotalPlanned = 0;
    std::time_t m_tStepStartTime = 0;
    double m_dDynamicVoltage = 0.0;
    double m_dDynamicCounts = 0.0;
    unsigned m_nTripsAtStart = 0; // the controller's emission trips when Start was given
};
