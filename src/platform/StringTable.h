// The program's string table: numbered texts of messages and captions. Each file under
// src/resources/strings/ adds its entries as lines of the form
//   { 160, u"text" },
#pragma once

#include <QString>

namespace platform {

constexpr unsigned IDS_APP_TITLE = 57344; // "Kivra"

// The text of a string id; empty when the table has no such id.
QString LoadStringResource(unsigned id);
bool HasStringResource(unsigned id);
// Number of ids defined more than once across the files (0 in a sound build).
int DuplicateStringResourceCount();

// The application title, "Kivra".
QString ApplicationTitle();

} // namespace platform
