// The multiplex and depth-profile text imports: any text is imported or refused without
// harm, and what was imported is exported again as text and DIF.
#include "FuzzTarget.h"

#include "acquisition/AESDepthProfile.h"
#include "acquisition/AESMultiplex.h"
#include "platform/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::PrepareEnvironment();
    const QByteArray bytes = fuzzing::Bytes(data, size);
    {
        platform::CTextFile file;
        file.SetContents(bytes);
        CAESMultiplex multiplex;
        if (multiplex.ImportText(file)) {
            platform::CTextFile exported;
            multiplex.ExportText(exported);
            multiplex.ExportDIF(exported);
        }
    }
    platform::CTextFile file;
    file.SetContents(bytes);
    CAESDepthProfile profile;
    if (profile.ImportText(file)) {
        platform::CTextFile exported;
        profile.ExportText(exported);
    }
    return 0;
}
