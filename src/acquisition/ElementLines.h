// The element lines that the survey's element markers and concentrations read from the
// element table: per line its name, peak and differentiated-peak energies, energy window
// and sensitivity factor, found by exact name or by element.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct ElementLine {
    QString name;             // an element symbol, often followed by a digit ("Cu1")
    float peak = 0.0f;        // eV
    float diffPeak = 0.0f;    // eV, in the differentiated spectrum
    float lowerEnergy = 0.0f; // the element's window, eV
    float upperEnergy = 0.0f;
    float sens3 = 0.0f;       // the sensitivity factor concentrations divide by
};

class IElementLines {
public:
    virtual ~IElementLines() = default;
    virtual bool IsEmpty() const = 0;
    // Whether the table's file was read (an empty file still loads).
    virtual bool IsLoaded() const { return !IsEmpty(); }
    // The first line whose name equals name exactly, or nullptr.
    virtual const ElementLine* FindByName(const QString& name) const = 0;
    // Every line of the same element, in table order: names are compared up to their
    // first digit 1-9, so "Cu", "Cu1" and "Cu4" belong together.
    virtual std::vector<ElementLine> FindByBaseName(const QString& name) const = 0;

    // The part of a line name that names the element: up to its first digit 1-9.
    static QString BaseName(const QString& name);
};

// Opens the element table in use through the factory that the element table's owner
// sets; without one (or when it gives none) the table is empty.
std::unique_ptr<IElementLines> OpenElementLines();
void SetElementLinesFactory(std::function<std::unique_ptr<IElementLines>()> factory);
