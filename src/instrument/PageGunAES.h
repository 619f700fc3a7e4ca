// The "AES" page of the gun properties dialog: the electron gun's five values and the
// ion gun's sputter rate, with the note shown when only one acquisition's record is edited.
#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;

class CPageGunAES : public QWidget {
    Q_OBJECT
public:
    static constexpr unsigned IDD = 172;

    explicit CPageGunAES(QWidget* parent = nullptr);
    ~CPageGunAES() override;

    // Shows the page's values in its edits ("%g", six significant digits).
    void UpdateControls();
    // Takes the edits' values, in the page's order. Each must be a number (else "Enter a
    // number.") within the range of a float (else the range message); at the first
    // refusal that edit is selected, nothing is taken and the result is false.
    bool UpdateValues();
    // Shows or hides the note that the values are recorded for this acquisition only.
    void ShowAcquisitionNote(bool show);

    float m_fBeamVoltage = 0.0f;     // V
    float m_fFilamentCurrent = 0.0f; // A
    float m_fWehnelt = 0.0f;         // percent
    float m_fEmissionCurrent = 0.0f; // uA
    float m_fTargetCurrent = 0.0f;   // nA
    float m_fIonSputterRate = 0.0f;  // Angstrom per second

private:
    struct Field {
        QLineEdit* edit;
        float CPageGunAES::*value;
        QString name; // the field's name in the range message
    };
    std::vector<Field> m_fields;
    QLabel* m_note = nullptr;
};
