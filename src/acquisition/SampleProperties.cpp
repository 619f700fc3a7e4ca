// The sample properties' archive block.
#include "acquisition/SampleProperties.h"

namespace {
constexpr int32_t kSamplePropertiesVersion = 0;
} // namespace

IMPLEMENT_SERIAL_CLASS(CSampleProperties, 0)

void CSampleProperties::Serialize(platform::CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kSamplePropertiesVersion << m_nNumber << m_fAngle << m_strComment;
        return;
    }
    int32_t version = 0;
    ar >> version; // every version so far has this form
    ar >> m_nNumber >> m_fAngle >> m_strComment;
}
