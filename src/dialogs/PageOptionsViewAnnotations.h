// View Options, "Annotations": the tab width of text annotations and the atomic
// concentration tables and markers.
#pragma once

#include "dialogs/OptionsPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class CPageOptionsViewAnnotations : public COptionsPage {
    Q_OBJECT
public:
    static constexpr int TAB_WIDTH_MINIMUM = 1;
    static constexpr int TAB_WIDTH_MAXIMUM = 50;

    explicit CPageOptionsViewAnnotations(QWidget* parent = nullptr);
    ~CPageOptionsViewAnnotations() override;

    void UpdateControls() override;
    // The tab width must be an integer within 1..50.
    bool UpdateValues() override;

    int m_nTabCharacters = 10;           // "view_annotation_tab_number_of_characters"
    bool m_bCreateAcTables = false;      // "view_create_ac_tables"
    bool m_bDisplayAcOnMarkers = false;  // "view_display_ac_on_markers"
    bool m_bCreateAcTableMultiplex = false; // "view_create_ac_table_multiplex"
    QString m_strTableHeading;           // "view_display_ac_table_heading"
    int m_nDecimalPlaces = 1;            // "view_ac_number_of_decimal_places": 1 or 2

private:
    // The heading and the two dependent checks follow "Create Atomic Concentration tables".
    void EnableTableControls();

    QLineEdit* m_tabWidth = nullptr;
    QCheckBox* m_createTables = nullptr;
    QCheckBox* m_onMarkers = nullptr;
    QCheckBox* m_multiplexTable = nullptr;
    QLabel* m_headingLabel = nullptr;
    QLineEdit* m_heading = nullptr;
    QCheckBox* m_twoPlaces = nullptr;
};
