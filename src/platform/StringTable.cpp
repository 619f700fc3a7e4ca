// The string table, gathered at build time from src/resources/strings/*.inc.
#include "platform/StringTable.h"

#include <map>
#include <utility>

namespace platform {

namespace {

// One string of the table: its number and its UTF-16 text.
struct StringEntry {
    unsigned id;
    const char16_t* text;
};

// The entries of the included list, in the order they are listed there.
const StringEntry g_entries[] = {
#include "AllStrings.inc"
};

struct Table {
    std::map<unsigned, QString> strings;
    int duplicates = 0;
    Table()
    {
        for (const StringEntry& e : g_entries) {
            // emplace keeps the first text of an id, so a later entry with the same id is dropped
            // and counted: two entries of one id give a count of 1.
            if (!strings.emplace(e.id, QString::fromUtf16(e.text)).second)
                ++duplicates;
        }
    }
};

const Table& TheTable()
{
    // Built once, on the first call from any thread; C++ makes the initialization of a
    // function-local static thread-safe.
    static const Table table;
    return table;
}

} // namespace

QString LoadStringResource(unsigned id)
{
    const auto& s = TheTable().strings;
    auto it = s.find(id);
    return it == s.end() ? QString() : it->second;
}

bool HasStringResource(unsigned id) { return TheTable().strings.count(id) != 0; }

int DuplicateStringResourceCount() { return TheTable().duplicates; }

QString ApplicationTitle() { return LoadStringResource(IDS_APP_TITLE); }

} // namespace platform
