// The part the acquisition settings dialogs share: the energy and time fields with their
// range checks, the Acquire, Apply, Edit Gun Settings, Cancel and Help buttons with their
// enabling, the automatic differentiate/smooth box and the target-current field.
#pragma once

#include "instrument/DialogExt.h"

#include <QString>

#include <functional>

class CAESGunProperties;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class CDlgAcquisitionSettings : public CDialogExt {
    Q_OBJECT
public:
    CDlgAcquisitionSettings(unsigned templateId, const QString& title, QWidget* parent);
    ~CDlgAcquisitionSettings() override;

    // The buttons' handlers, as their clicks run them.
    void OnApply();
    void OnAcquire();
    void OnEditGunSettings();
    // Cancel, Escape and closing the window end the dialog with IDCANCEL (2).
    void reject() override;

protected:
    // The dialog's own apply routine: false (with the range message shown) when a field
    // is out of range; nothing is applied then.
    virtual bool ApplySettings() = 0;
    // Whether the acquisition edited holds data, and the gun properties the gun button
    // edits.
    virtual bool HoldsData() const = 0;
    virtual CAESGunProperties& GunProperties() = 0;
    // Fills the fields and sets the enabling; run once, as the dialog first shows.
    virtual void InitDialog();

    void showEvent(QShowEvent* event) override;

    // A labelled edit in row of grid, named IDC_<id>, with an optional unit text.
    QLineEdit* AddEdit(QGridLayout& grid, int row, const QString& label, unsigned id, const QString& unit = QString(),
                       QLabel** labelOut = nullptr);
    // The energy group (lower and upper limit, eV per step) and the time group (time per
    // step) in the layout; sweeps and the rest are added by each dialog.
    void AddEnergyAndTimeGroups(QVBoxLayout& layout, const QString& timeGroup, bool withSweeps);
    // Check box 1301 with its text, the target-current field (when wanted) and the
    // button row, at the end of layout.
    void AddCommonControls(QVBoxLayout& layout, const QString& checkText, bool withTargetCurrent);

    // What the user types into the energy, time-per-step and sweeps fields becomes the
    // working value at once, and then changed runs; the values the dialog writes start
    // nothing.
    void FollowTypedValues(const std::function<void()>& changed);

    // Tests lower limit, upper limit, eV per step and time per step in that order into
    // the working values; an upper limit below the lower one is refused as out of its
    // range from the lower limit up.
    bool ValidateEnergyAndTime(float maxLower);
    // Takes the four values as working values and fills their fields ("%.2f", and the
    // time per step with "%.1f", or "%.0f" in whole milliseconds).
    void FillEnergyAndTime(float lower, float upper, float evPerStep, float msPerStep, bool wholeMilliseconds = false);
    // The target current typed: when not 0 the system gun properties are refreshed from
    // the controller and take it as their target current.
    void ApplyTargetCurrent();

    // The working values.
    float m_fLowerLimit = 0.0f;
    float m_fUpperLimit = 0.0f;
    float m_fEvPerStep = 0.0f;
    float m_fTimePerStep = 0.0f;
    int m_nSweeps = 0;

    QLineEdit* m_pLowerLimit = nullptr;   // 1001
    QLineEdit* m_pUpperLimit = nullptr;   // 1008
    QLineEdit* m_pEvPerStep = nullptr;    // 1911
    QLineEdit* m_pTimePerStep = nullptr;  // 1103
    QLineEdit* m_pSweeps = nullptr;       // 1108
    QLabel* m_pSweepsLabel = nullptr;     // 1605
    QGridLayout* m_pTimeGrid = nullptr;   // the time group's fields
    QCheckBox* m_pAutoDiffSmooth = nullptr; // 1301
    QLineEdit* m_pTargetCurrent = nullptr;  // 1109
    QLabel* m_pTargetLabel = nullptr;       // 1607
    QLabel* m_pTargetUnit = nullptr;        // 1610
    QPushButton* m_pAcquire = nullptr;      // 1708
    QPushButton* m_pApply = nullptr;        // 1707
    QPushButton* m_pEditGun = nullptr;      // 1823

private:
    bool m_bInitialised = false;
};

// A float as the dialogs write it, e.g. "%.2f".
QString FieldText(const char* format, double value);
