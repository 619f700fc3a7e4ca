// The check of a property sheet's fields in their order: for tests that type a refused
// value into every field and see OK report them one after the other.
#pragma once

#include "support/Controls.h"
#include "support/KeyInput.h"
#include "support/ScriptedPrompts.h"

#include <QDialog>
#include <QLineEdit>

#include <vector>

struct RefusedField {
    const char* field;
    const char* bad;
    QString message;
    const char* good; // a value the field accepts
};

// Types every bad value, then presses OK once per field: each press reports the first
// refused field of the order (message, sheet still open, field selected), which is then
// given its good value. Ends with every field holding its good value.
inline void ExpectRefusedInOrder(QDialog& sheet, testsupport::ScriptedPrompts& prompts,
                                 const std::vector<RefusedField>& fields)
{
    for (const RefusedField& f : fields)
        testsupport::Type(testsupport::Child<QLineEdit>(sheet, f.field), QLatin1String(f.bad));
    for (const RefusedField& f : fields) {
        SCOPED_TRACE(f.field);
        auto* edit = testsupport::Child<QLineEdit>(sheet, f.field);
        prompts.Clear();
        testsupport::Click(sheet, "IDOK");
        ASSERT_EQ(prompts.MessageCount(), 1u);
        EXPECT_EQ(prompts.LastMessage().text, f.message);
        EXPECT_EQ(prompts.LastMessage().caption, QStringLiteral("Kivra"));
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.focusWidget(), edit);
        EXPECT_EQ(edit->selectedText(), QLatin1String(f.bad));
        testsupport::Type(edit, QLatin1String(f.good));
    }
}
