// The instrument that the acquisitions drive and record: the hardware controller and the
// system gun properties. The application owns both and sets them at start-up; tests set
// their own. Any thread may read them.
#pragma once

#include <QString>

class CSystemControl;
class CAESGunProperties;

// The controller in use, or nullptr before the application set one.
CSystemControl* AcquisitionControl();
void SetAcquisitionControl(CSystemControl* control);

// The application's system gun properties; an instance of this module's own (all values
// 0) until the application sets its own, and again after SetSystemGunProperties(nullptr).
CAESGunProperties& SystemGunProperties();
void SetSystemGunProperties(CAESGunProperties* properties);

// A picoammeter reading in amperes stored, in nA, as the target current of gun and of the
// system gun properties.
void RecordTargetCurrent(double amperes, CAESGunProperties& gun);

// The info text's lines on a run's conditions: the multiplier voltage and, from the
// run's gun properties, beam voltage, target current, filament current, Wehnelt and
// emission current.
QString RunConditionsText(float multiplierVoltage, const CAESGunProperties& gun);
