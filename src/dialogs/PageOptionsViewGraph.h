// View Options, "Graph": grid and tick marks, the depth unit, the zero baseline and the
// legend order of multiplex regions.
#pragma once

#include "dialogs/OptionsPage.h"

class QButtonGroup;
class QCheckBox;

class CPageOptionsViewGraph : public COptionsPage {
    Q_OBJECT
public:
    explicit CPageOptionsViewGraph(QWidget* parent = nullptr);
    ~CPageOptionsViewGraph() override;

    void UpdateControls() override;
    bool UpdateValues() override;

    bool m_bShowGrid = false;       // "view_show_grid"
    bool m_bShowTickMarks = false;  // "view_show_tick_marks"
    int m_nDepthUnits = -1;         // 0 angstroms, 1 nm: the inverse of "view_profile_depth_angstroms"
    bool m_bZeroBaseline = false;   // "view_profile_zero_baseline"
    int m_nRegionOrder = 0;         // "view_multiplex_region_order" as 0..3

private:
    QCheckBox* m_grid = nullptr;
    QCheckBox* m_ticks = nullptr;
    QCheckBox* m_zeroBaseline = nullptr;
    QButtonGroup* m_units = nullptr;
    QButtonGroup* m_order = nullptr;
};
