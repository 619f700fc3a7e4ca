// A survey for the graph tests: curves as plain arrays, a start energy and step, the
// last stored point and the flags the graph reads, all set directly by the test.
#pragma once

#include "graph/SurveyGraphSource.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

class CFakeSurvey : public ISurveyGraphSource {
public:
    CFakeSurvey(float start, float step, int points) : m_fStart(start), m_fStep(step), m_nPoints(points) {}

    std::recursive_mutex& CurveLock() const override { return m_mutex; }
    int ShownCurveCount() const override { return int(m_curves.size()); }
    SurveyCurve ShownCurve(int index) const override { return m_curves.at(size_t(index)).View(); }
    SurveyCurve PreviousSweepCurve() const override { return m_previous.View(); }
    int SweepPoints() const override { return m_nPoints; }
    int LastStoredPoint() const override { return m_nLastStored; }
    bool IsSweeping() const override { return m_bSweeping; }
    float EnergyOfPoint(int index) const override { return float(double(m_fStart) + index * double(m_fStep)); }
    int PointOfEnergy(float energy) const override { return int((energy - m_fStart) / m_fStep); }
    float StartEnergy() const override { return m_fStart; }
    float EndEnergy() const override { return EnergyOfPoint(m_nPoints - 1); }
    float EnergyStep() const override { return m_fStep; }
    QString RegionName() const override { return m_strName; }
    SurveyDataState DataState() const override { return m_state; }
    const CMarkerList& Markers() const override { return m_markers; }

    // A curve over every point: a flat base with Gaussian peaks (energy, height) of
    // 4 eV width.
    std::vector<float> Peaks(float base, std::initializer_list<std::pair<float, float>> peaks) const
    {
        std::vector<float> values(size_t(m_nPoints), base);
        for (int i = 0; i < m_nPoints; ++i) {
            for (const auto& [energy, height] : peaks) {
                const double d = (EnergyOfPoint(i) - energy) / 4.0;
                values[size_t(i)] += float(height * std::exp(-d * d));
            }
        }
        return values;
    }
    // A whole sweep of stored values as the one shown curve.
    void SetCurve(std::vector<float> values)
    {
        m_curves.assign(1, Curve(std::move(values)));
        m_nLastStored = int(m_curves[0].values.size()) - 1;
    }
    void SetPrevious(std::vector<float> values) { m_previous = Curve(std::move(values)); }
    // Changes one value of the shown curve, or empties it; the extremes follow, as those
    // of the survey's curves do.
    void SetValue(int index, float value)
    {
        m_curves[0].values[size_t(index)] = value;
        m_curves[0].Rescan();
    }
    void ClearCurve() { m_curves[0] = Curve(); }
    float Value(int index) const { return m_curves[0].values[size_t(index)]; }

    float m_fStart;
    float m_fStep;
    int m_nPoints;
    int m_nLastStored = 0;
    bool m_bSweeping = false;
    QString m_strName;
    SurveyDataState m_state;
    CMarkerList m_markers;

private:
    struct Curve {
        explicit Curve(std::vector<float> v = {}) : values(std::move(v)) { Rescan(); }
        void Rescan()
        {
            summary.InvalidateAll();
            if (values.empty())
                return;
            const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
            minimum = *lo;
            maximum = *hi;
        }
        SurveyCurve View() const
        {
            SurveyCurve c;
            c.values = values.data();
            c.count = c.size = int(values.size());
            c.minimum = minimum;
            c.maximum = maximum;
            c.summary = &summary;
            return c;
        }
        std::vector<float> values;
        float minimum = VALUE_UNSET;
        float maximum = 0.0f;
        // The block extremes, as the survey's curves keep them.
        mutable CurveSummary summary;
    };

    std::vector<Curve> m_curves;
    Curve m_previous;
    mutable std::recursive_mutex m_mutex;
};
