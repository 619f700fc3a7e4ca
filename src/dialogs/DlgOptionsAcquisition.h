// The "Acquisition Options" dialog: five check boxes for saving and exporting
// acquisitions; a click stores the box's state in its member at once.
#pragma once

#include <QDialog>

#include <vector>

class QCheckBox;

class CDlgOptionsAcquisition : public QDialog {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 249;

    explicit CDlgOptionsAcquisition(QWidget* parent = nullptr);
    ~CDlgOptionsAcquisition() override;

    // Set before the dialog is shown, read after OK.
    bool m_bPromptSave = false;             // "acquisition_prompt_save"
    bool m_bLoadPreviousSettings = false;   // "acquisition_load_previous_mux_profile_settings"
    bool m_bExportOnSave = false;           // "accquisition_export_on_save"
    bool m_bExportSystemInformation = false; // "acquisition_export_system_information"
    bool m_bExportGunProperties = false;    // "acquisition_export_gun_properties"

protected:
    // The boxes are set from the members when the dialog opens.
    void showEvent(QShowEvent* event) override;

private:
    struct Box {
        QCheckBox* box;
        bool CDlgOptionsAcquisition::*member;
    };
    std::vector<Box> m_boxes;
};
