// The "Alignment Settings" dialog: an alignment's energy window, step and dwell, the
// 2 kV elastic-peak window, the 2 kV beam box and the common settings buttons.
#pragma once

#include "dialogs/DlgAcquisitionSettings.h"

#include <memory>

class CAESAlignment;

class CDlgAESAlignmentSettings : public CDlgAcquisitionSettings {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 190;

    explicit CDlgAESAlignmentSettings(QWidget* parent = nullptr);
    ~CDlgAESAlignmentSettings() override;

    // The alignment to edit (not owned); without one the dialog edits a default
    // alignment of its own with the saved defaults. True.
    bool SetAlignment(CAESAlignment* alignment);

protected:
    void InitDialog() override;
    bool ApplySettings() override;
    bool HoldsData() const override;
    CAESGunProperties& GunProperties() override;

private:
    CAESAlignment* m_pAlignment = nullptr;
    std::unique_ptr<CAESAlignment> m_pOwnAlignment;
    QCheckBox* m_pAuto2kV = nullptr; // 1302
};
