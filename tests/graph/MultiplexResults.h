// A multiplex with one small region per result for the multiplex graph tests.
#pragma once

#include "acquisition/AESMultiplex.h"
#include "acquisition/AESSurvey.h"

#include <initializer_list>
#include <memory>

// Regions R0, R1, ... 50 eV apart, whose curve 0 runs from 0 to peak (their result is
// peak).
inline std::unique_ptr<CAESMultiplex> WithResults(std::initializer_list<float> peaks)
{
    auto multiplex = std::make_unique<CAESMultiplex>();
    int i = 0;
    for (float peak : peaks) {
        auto region = std::make_unique<CAESSurvey>(100.0f + 50.0f * float(i), 110.0f + 50.0f * float(i), 1.0f, 50.0f, 1);
        region->m_strName = QStringLiteral("R%1").arg(i);
        CSurvey::Curve* curve = region->AddCurve();
        curve->Set(0.0f, 0);
        curve->Set(peak, 1);
        multiplex->AddRegion(std::move(region));
        ++i;
    }
    multiplex->ComputePeakToPeak();
    return multiplex;
}
