// What every sweeping acquisition's graph reads of it (a survey, an alignment): the
// shown curves and the previous sweep as plain value arrays, the sweep's points and
// energies, the last stored point and the kind of data.
#pragma once

#include "graph/CurveSummary.h"
#include "graph/GraphTypes.h"

#include <mutex>

// One curve as the graph reads it: the array of values, how many of them are valid, the
// curve's running extremes and, when the curve keeps one, its block extremes. The values
// live in the survey and stay put while the survey's curve lock is held.
struct SurveyCurve {
    const float* values = nullptr;
    int count = 0;          // valid values
    int size = 0;           // elements of the array (at least count)
    float minimum = VALUE_UNSET;
    float maximum = 0.0f;
    // Brought up to date by the graph under the curve lock; nullptr: the graph scans.
    CurveSummary* summary = nullptr;

    bool HasData() const { return values != nullptr && count > 0; }
    // Extremes over first..last inclusive, from 2^31 and -2^31; indexes outside the
    // array are left out.
    void MinMaxInRange(int first, int last, float* lo, float* hi) const
    {
        MinMaxOfRange(values, size, first, last, lo, hi);
    }
    // The value at index, 0 outside the array.
    float At(int index) const { return index >= 0 && index < size ? values[index] : 0.0f; }
};

// What the data shown are, from the survey's processing history and its file.
struct SurveyDataState {
    bool viewProcessed = false;        // the processed curves are shown
    bool differentiated = false;       // the history holds "Differentiate"
    bool storedDifferentiated = false; // the data were read as differentiated
    bool atomicConcentration = false;  // the history holds "AtomicConcentration"
};

class ISweepGraphSource {
public:
    virtual ~ISweepGraphSource() = default;

    // Held while the graph reads the curves; the worker holds it while it changes them.
    virtual std::recursive_mutex& CurveLock() const = 0;
    // Shown curve index: the processed one while processed data are viewed, else the raw.
    virtual SurveyCurve ShownCurve(int index) const = 0;
    // The grey curve of the sweep before (empty when there is none).
    virtual SurveyCurve PreviousSweepCurve() const = 0;
    // Points per sweep.
    virtual int SweepPoints() const = 0;
    // Index of the last stored point of the current sweep; -1 asks for a full redraw.
    virtual int LastStoredPoint() const = 0;
    virtual bool IsSweeping() const = 0;
    // Energy of a point index, eV.
    virtual float EnergyOfPoint(int index) const = 0;
    virtual SurveyDataState DataState() const = 0;
};

// Holds the curves of the acquisition still while a graph reads them (nothing without
// one).
inline std::unique_lock<std::recursive_mutex> LockCurves(const ISweepGraphSource* source)
{
    if (!source)
        return {};
    return std::unique_lock<std::recursive_mutex>(source->CurveLock());
}
