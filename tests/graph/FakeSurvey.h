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
    SurveyCurve ShownCurve(int index) const override { return View(m_curves.at(size_t(index))); }
    SurveyCurve PreviousSweepCurve() const override { return View(m_previous); }
    int SweepPoints() const override { return m_nPoints; }
    int LastStoredPoint() const override { return m_nLastStored; }
    bool IsSweeping() const override { return m_bSweeping; }
    float EnergyOfPoint(int index) const override { return float(double(m_fStart) + index * double(m_fStep)); }
    int PointOfEnergy(float energy) const override { return int((energy - m_fStart) / m_fStep); }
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
        m_curves.assign(1, std::move(values));
        m_nLastStored = int(m_curves[0].size()) - 1;
    }

    float m_fStart;
    float m_fStep;
    int m_nPoints;
    std::vector<std::vector<float>> m_curves;
    std::vector<float> m_previous;
    int m_nLastStored = 0;
    bool m_bSweeping = false;
    QString m_strName;
    SurveyDataState m_state;
    CMarkerList m_markers;

private:
    static SurveyCurve View(const std::vector<float>& values)
    {
        SurveyCurve c;
        c.values = values.data();
        c.count = c.size = int(values.size());
        if (!values.empty()) {
            const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
            c.minimum = *lo;
            c.maximum = *hi;
        }
        return c;
    }

    mutable std::recursive_mutex m_mutex;
};
