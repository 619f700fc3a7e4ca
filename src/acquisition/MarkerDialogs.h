// The marker dialogs, which lie above the acquisitions: the element-marker selection and
// the marker list editor, run through this narrow seam by the survey's element marking
// and marker editing. The application sets them at start-up; without them each answers
// IDCANCEL.
#pragma once

#include <QString>

#include <functional>

class CMarkerList;

// Lists the elements near energy (eV); on IDOK element holds the chosen name (unchanged
// when no line was selected).
using MarkerSelectDialog = std::function<int(float energy, QString& element)>;
// Edits markers in place: the marker-list files are offered with showLists, the active
// flags with checkBoxes; endpoints says which kind of list a loaded file must hold and
// lower .. upper the energies it must keep to. On IDCANCEL markers is unchanged.
using MarkerEditDialog = std::function<int(CMarkerList& markers, bool showLists, bool checkBoxes, bool endpoints,
                                           float lower, float upper)>;

void SetMarkerDialogs(MarkerSelectDialog select, MarkerEditDialog edit);

int RunMarkerSelectDialog(float energy, QString& element);
int RunMarkerEditDialog(CMarkerList& markers, bool showLists, bool checkBoxes, bool endpoints, float lower,
                        float upper);
