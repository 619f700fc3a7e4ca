// Electron-gun and ion-gun operations of the hardware controller.
#include "instrument/SystemControl.h"

void CSystemControl::IonGunRemoteOn()
{
    if (!m_bBoardPresent)
        return;
    WriteDigitalBit(LINE_ION_GUN_REMOTE, !m_bIonGunRemoteOnLow);
    m_bIonGunRemoteOn = true;
}

void CSystemControl::IonGunRemoteOff()
{
    if (!m_bBoardPresent)
        return;
    WriteDigitalBit(LINE_ION_GUN_REMOTE, m_bIonGunRemoteOnLow);
    m_bIonGunRemoteOn = false;
}
