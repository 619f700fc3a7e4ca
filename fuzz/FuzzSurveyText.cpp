// The survey text import: any text is imported or refused without harm, and a survey
// imported is exported again.
#include "FuzzTarget.h"

#include "acquisition/AESSurvey.h"
#include "platform/TextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::PrepareEnvironment();
    platform::CTextFile file;
    file.SetContents(fuzzing::Bytes(data, size));
    CAESSurvey survey;
    if (!survey.ImportText(file))
        return 0;
    platform::CTextFile exported;
    survey.ExportText(exported);
    survey.ExportDIF(exported);
    return 0;
}
