// The installed marker dialogs.
#include "acquisition/MarkerDialogs.h"

#include "platform/Prompts.h"

namespace {

// Empty until SetMarkerDialogs is called; the Run functions test this before calling.
MarkerSelectDialog g_select;
MarkerEditDialog g_edit;

} // namespace

void SetMarkerDialogs(MarkerSelectDialog select, MarkerEditDialog edit)
{
    // Either may be empty, and a later call replaces both.
    g_select = std::move(select);
    g_edit = std::move(edit);
}

int RunMarkerSelectDialog(float energy, QString& element)
{
    // Without a dialog, IDCANCEL is returned and element is left untouched.
    return g_select ? g_select(energy, element) : platform::IDCANCEL;
}

int RunMarkerEditDialog(CMarkerList& markers, bool showLists, bool checkBoxes, bool endpoints, float lower,
                        float upper)
{
    return g_edit ? g_edit(markers, showLists, checkBoxes, endpoints, lower, upper) : platform::IDCANCEL;
}
