// The one instance of CData that holds data, the float curve, and the archive form of
// arrays of them.
#include "acquisition/Data.h"

template class CData<float>;

namespace {
// The smallest archive block of a value array: version, count, minimum and maximum.
constexpr size_t kDataBlockBytes = 16;
} // namespace

void WriteDataArray(platform::CArchive& ar, const CDataArray& arrays)
{
    ar << int32_t(arrays.size());
    for (const auto& data : arrays)
        data->Serialize(ar);
}

CDataArray ReadDataArray(platform::CArchive& ar, const char* what)
{
    int32_t count = 0;
    ar >> count;
    if (count < 0)
        throw platform::CArchiveException(platform::CArchiveException::badCount, what);
    ar.CheckCount(static_cast<uint64_t>(count), kDataBlockBytes);
    CDataArray arrays;
    arrays.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto data = std::make_unique<CData<float>>(0);
        data->Serialize(ar);
        arrays.push_back(std::move(data));
    }
    return arrays;
}
