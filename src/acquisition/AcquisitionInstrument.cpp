// The controller and the system gun properties in use by the acquisitions, and the info
// text of a run's conditions.
#include "acquisition/AcquisitionInstrument.h"

#include "instrument/AESGunProperties.h"
#include "platform/NumberFormat.h"

#include <atomic>

namespace {

// Atomic pointers, so a worker thread can read what the application set at start-up; both stay
// nullptr until it does.
std::atomic<CSystemControl*> g_control{nullptr};
std::atomic<CAESGunProperties*> g_gunProperties{nullptr};

CAESGunProperties& OwnGunProperties()
{
    // A function-local static, built on first use, that serves as the fallback whenever no
    // instance has been set.
    static CAESGunProperties properties;
    return properties;
}

} // namespace

CSystemControl* AcquisitionControl() { return g_control.load(); }

void SetAcquisitionControl(CSystemControl* control) { g_control.store(control); }

CAESGunProperties& SystemGunProperties()
{
    CAESGunProperties* properties = g_gunProperties.load();
    // Falls back to the module's own instance when the pointer is null, so callers always get a
    // reference to write through.
    return properties ? *properties : OwnGunProperties();
}

void SetSystemGunProperties(CAESGunProperties* properties) { g_gunProperties.store(properties); }

void RecordTargetCurrent(double amperes, CAESGunProperties& gun)
{
    // Amperes to nanoamps, for example 2.5e-9 A becomes 2.5 nA, stored in both the run's gun and
    // the system properties.
    const float nanoamps = static_cast<float>(amperes * 1e9);
    gun.m_fTargetCurrent = nanoamps;
    SystemGunProperties().m_fTargetCurrent = nanoamps;
}

QString RunConditionsText(float multiplierVoltage, const CAESGunProperties& gun)
{
    // "%%" prints a literal percent sign after the Wehnelt value.
    return platform::QFormatC("\n\nMult.\t%g V\n\nBeam\t%g V\nTarget\t%.1f nA\nFilmt.\t%g A \nWehn.\t%g %%\nEmis.\t%.3f uA",
                              double(multiplierVoltage), double(gun.m_fBeamVoltage), double(gun.m_fTargetCurrent),
                              double(gun.m_fFilamentCurrent), double(gun.m_fWehnelt), double(gun.m_fEmissionCurrent));
}
