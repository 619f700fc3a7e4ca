// The electron- and ion-gun conditions under which data were taken: the record every
// AES acquisition stores with its data, and the system instance kept in the settings.
#pragma once

#include "platform/Archive.h"

#include <QString>

class CSystemControl;
class QWidget;

class CAESGunProperties : public platform::CObject {
    DECLARE_SERIAL_CLASS(CAESGunProperties)
public:
    // An empty comment and every value 0.
    CAESGunProperties();
    CAESGunProperties(const CAESGunProperties& other) = default;
    CAESGunProperties& operator=(const CAESGunProperties& other) = default;
    ~CAESGunProperties() override;

    // Block version 5: beam voltage, target current, five reserved floats, sputter rate,
    // comment, then the items added by versions 1 to 5 (reserved values written as 0 and
    // skipped on reading). An older block leaves the fields it lacks as they were; a
    // newer one is read as version 5.
    void Serialize(platform::CArchive& ar) override;

    // The application's instance: beam voltage 3000 V, ion sputter rate 30, the other
    // values 0, no comment, then the settings section "system_gun_properties".
    void InitSystemProperties();
    // Re-reads the settings file, then reads the seven keys, each with the field's
    // present value as its default. False when the settings file could not be taken
    // (the fields then keep their values).
    bool LoadSystemProperties();
    // Puts the seven keys, then writes the settings file; false when it was not written.
    bool SaveSystemProperties() const;

    // Takes the beam-voltage, Wehnelt and filament set-points and the last emission
    // reading from the controller, and the target current estimated from that reading
    // when "estimate_target_current" is set; the sputter rate and comment stay.
    // Returns this instance, refreshed.
    CAESGunProperties& RefreshFromControl(const CSystemControl& control);
    // Refreshes this instance from the controller and copies it into target.
    void RefreshAndCopyTo(const CSystemControl& control, CAESGunProperties& target);
    // Copies the six values and the comment; copying onto itself does nothing.
    void Copy(const CAESGunProperties& source);

    // The "Gun Properties" command: refresh from the controller, show the values in the
    // gun properties dialog and, on OK, take them back and save the settings section.
    // True when the user pressed OK.
    bool Edit(const CSystemControl& control, QWidget* parent = nullptr);

    QString m_strComment;
    float m_fBeamVoltage;     // V
    float m_fTargetCurrent;   // nA, the beam current at the sample
    float m_fEmissionCurrent; // uA
    float m_fWehnelt;         // percent
    float m_fFilamentCurrent; // A
    float m_fIonSputterRate;  // Angstrom per second
};
