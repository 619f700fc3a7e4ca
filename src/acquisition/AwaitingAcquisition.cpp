// The awaiting-acquisition record and the picoammeter reply it takes.
#include "acquisition/AwaitingAcquisition.h"

#include "acquisition/Acquisition.h"

#include <cmath>
#include <cstring>

void CAwaitingAcquisition::Await(CAcquisition* acquisition, const platform::WindowHandle& peer, uint64_t requestId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pAcquisition = acquisition;
    m_peer = peer;
    m_requestId = requestId;
}

bool CAwaitingAcquisition::Forget(CAcquisition* acquisition)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (acquisition == nullptr || m_pAcquisition != acquisition)
        return false;
    m_pAcquisition = nullptr;
    m_peer.clear();
    m_requestId = 0;
    return true;
}

CAcquisition* CAwaitingAcquisition::Awaiting() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pAcquisition;
}

platform::LRESULT CAwaitingAcquisition::OnCopyData(const platform::CopyDataMessage& message)
{
    // The lock is held while the reading is handed over, so the waiting worker cannot
    // give up on its acquisition half-way.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pAcquisition || !message.Answers(m_peer, m_requestId) || message.data.size() < 8)
        return 1;
    double amperes = 0.0;
    std::memcpy(&amperes, message.data.constData(), sizeof(amperes)); // little-endian host
    if (!std::isfinite(amperes))
        return 1;
    CAcquisition* acquisition = m_pAcquisition;
    m_pAcquisition = nullptr;
    m_peer.clear();
    m_requestId = 0;
    acquisition->SetTargetCurrent(amperes);
    acquisition->m_bTargetCurrentPending = false;
    return 1;
}

CAwaitingAcquisition& AwaitingAcquisition()
{
    static CAwaitingAcquisition record;
    return record;
}
