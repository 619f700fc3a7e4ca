// The application's display options that graphs and annotations draw with: fonts,
// grid and tick switches, line styles and annotation settings. The application owns
// their values (it reads and writes them with its options) and keeps this process-wide
// copy current; graphs only read it.
#pragma once

#include <QString>

#include "graph/LineStyle.h"
#include "platform/draw/DrawTypes.h"

constexpr int REGION_LINE_STYLE_COUNT = 12;

// Orders of the multiplex regions in the concentration table and the graph legend
// ("view_multiplex_region_order").
constexpr int REGION_ORDER_ENERGY = 0;
constexpr int REGION_ORDER_ORIGINAL = 1;
constexpr int REGION_ORDER_ALPHABETICAL = 2;
constexpr int REGION_ORDER_AC_DESCENDING = 3;

// The x axes of a depth profile ("view_depth_profile_x_axis").
constexpr int PROFILE_AXIS_CYCLES = 0;
constexpr int PROFILE_AXIS_TIME = 1;
constexpr int PROFILE_AXIS_DEPTH = 2;

struct ViewOptions {
    ViewOptions();

    // A concentration in percent as tables and markers show it: "%.2f %" with two
    // decimal places chosen, else "%.1f %".
    QString ConcentrationText(float percent) const;

    // Section "view_general".
    bool m_bRegionsOwnWindow = true;
    bool m_bDisplayPreviousSurveyData = true;

    // Section "view_graph": the fonts' heights are tenths of a point.
    platform::LOGFONT m_axisTitleFont; // "Arial", 80, weight 700
    platform::LOGFONT m_axisLabelFont; // "Arial", 80, weight 400
    bool m_bShowGrid = true;
    bool m_bShowTickMarks = false;

    // Section "view_alignment_graph": the axis labels grow 1.5 times while sweeping.
    bool m_bAlignmentLargeFonts = true;

    // Section "view_annotations".
    bool m_bVerticalMarkers = false;
    int m_nAnnotationTabCharacters = 10;
    bool m_bCreateAcTables = false;
    bool m_bCreateAcTableMultiplex = false;
    bool m_bDisplayAcOnMarkers = true;
    int m_nAcDecimalPlaces = 1;
    QString m_strAcTableHeading = QStringLiteral("Atomic Concentration");

    // Line styles of sections "view_alignment_graph" .. "view_depth_profile_graph".
    LineStyle m_surveyDataLine{platform::PS_SOLID, 1, platform::RGB(0, 0, 255)};
    LineStyle m_surveyAxisLine{platform::PS_SOLID, 1, 0};
    LineStyle m_surveyGridLine{platform::PS_DOT, 1, 0};
    LineStyle m_alignmentDataLine{platform::PS_SOLID, 1, platform::RGB(0, 0, 255)};
    LineStyle m_alignmentAxisLine{platform::PS_SOLID, 1, 0};
    LineStyle m_alignmentGridLine{platform::PS_DOT, 1, 0};
    LineStyle m_profileAxisLine{platform::PS_SOLID, 1, 0};
    LineStyle m_profileGridLine{platform::PS_DOT, 1, 0};
    LineStyle m_multiplexAxisLine{platform::PS_SOLID, 1, 0};
    LineStyle m_multiplexGridLine{platform::PS_DOT, 1, 0};
    LineStyle m_profileRegionLines[REGION_LINE_STYLE_COUNT];   // width 1, colours by index
    LineStyle m_multiplexRegionLines[REGION_LINE_STYLE_COUNT]; // width 2, colours by index
    int m_nProfileLineStyleRepeat = 8;
    // Section "view_depth_profile_graph": the profile's value axis starts at 0; depths in
    // angstroms (else nanometres).
    bool m_bProfileZeroBaseline = false;
    bool m_bProfileDepthAngstroms = true;
    // Section "view_depth_profiles": the profile's x axis, one of the PROFILE_AXIS_ values.
    int m_nDepthProfileXAxis = PROFILE_AXIS_CYCLES;
    int m_nMultiplexLineStyleRepeat = 8;
    // "view_multiplex_survey_graph": a multiplex is drawn by its region graph (true) or
    // its bar graph.
    bool m_bMultiplexSurveyGraph = true;
    // "view_multiplex_region_order": one of the REGION_ORDER_ values.
    int m_nMultiplexRegionOrder = REGION_ORDER_ENERGY;
};

// The process-wide options (UI thread only).
ViewOptions& GetViewOptions();
