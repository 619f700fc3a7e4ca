// The archive primitives: each input is a program of reads (one byte chooses the next
// read) run over the rest of the input, so every primitive meets every kind of damage.
#include "FuzzTarget.h"

#include "platform/Archive.h"

#include <memory>

namespace {

// An object of the archive's tagged form whose block holds a string, a count-led run of
// integers and, optionally, a nested object.
class CFuzzObject : public platform::CObject {
    DECLARE_SERIAL_CLASS(CFuzzObject)
public:
    void Serialize(platform::CArchive& ar) override
    {
        if (ar.IsStoring())
            return;
        ar.ReadString();
        const uint32_t count = ar.ReadCount();
        ar.CheckCount(count, sizeof(int32_t));
        for (uint32_t i = 0; i < count; ++i) {
            int32_t value = 0;
            ar >> value;
        }
        uint8_t nested = 0;
        ar >> nested;
        if (nested & 1)
            delete ar.ReadObject({RUNTIME_CLASS(CFuzzObject)});
    }
};
IMPLEMENT_SERIAL_CLASS(CFuzzObject, 1)

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::PrepareEnvironment();
    const QByteArray bytes = fuzzing::Bytes(data, size);
    platform::CArchive ar(bytes);
    try {
        while (ar.BytesLeft() > 0) {
            uint8_t op = 0;
            ar >> op;
            switch (op % 10) {
            case 0: { int32_t v; ar >> v; break; }
            case 1: { int16_t v; ar >> v; break; }
            case 2: { int64_t v; ar >> v; break; }
            case 3: { float v; ar >> v; break; }
            case 4: { double v; ar >> v; break; }
            case 5: ar.ReadString(); break;
            case 6: ar.ReadTime(); break;
            case 7: ar.CheckCount(ar.ReadCount(), 1 + op / 10); break;
            case 8: delete ar.ReadObject({RUNTIME_CLASS(CFuzzObject)}); break;
            case 9: { uint8_t raw[16]; ar.Read(raw, op / 16); break; }
            }
        }
    } catch (const platform::CArchiveException&) {
    }
    return 0;
}
