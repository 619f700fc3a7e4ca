// The settings INI reader: any bytes are read or refused with the line and reason; a tree
// read is written again and reads back the same, so settings read once survive a save.
#include "FuzzTarget.h"

#include "settings/SettingsIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::PrepareEnvironment();
    boost::property_tree::wptree tree;
    int line = 0;
    QString reason;
    if (!CSettingsIniFile::Read(fuzzing::Bytes(data, size), tree, line, reason)) {
        fuzzing::Require(!reason.isEmpty() && line >= 1, "a refused settings file without its line and reason");
        fuzzing::Require(tree.empty(), "a refused settings file changed the tree");
        return 0;
    }
    const QByteArray written = CSettingsIniFile::Write(tree);
    boost::property_tree::wptree again;
    fuzzing::Require(CSettingsIniFile::Read(written, again, line, reason), "written settings cannot be read back");
    fuzzing::Require(CSettingsIniFile::Write(again) == written, "written settings read back different");
    return 0;
}
