// The region list of the dialogs that edit copies of regions: one entry per copy, named
// like it, found by name; selecting an entry in code does not count as the user's choice.
#pragma once

#include <QListWidget>
#include <QSignalBlocker>
#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

// The first copy named name, or nullptr.
template <typename Region>
Region* FindNamedRegion(const std::vector<std::unique_ptr<Region>>& regions, const QString& name)
{
    for (const std::unique_ptr<Region>& region : regions)
        if (region->m_strName == name)
            return region.get();
    return nullptr;
}

// The row of the first entry named name, or -1.
inline int RowOfName(const QListWidget& list, const QString& name)
{
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->text() == name)
            return row;
    return -1;
}

// Selects row (none for -1) without a selection signal.
inline void SelectRowQuietly(QListWidget& list, int row)
{
    const QSignalBlocker blocker(&list);
    list.setCurrentRow(row);
}

// Remove: the copy the selected entry names is deleted (current is cleared when it was
// that copy) and the entry with it; the same row is selected again, or the last one
// when it was past the end. False without a selected entry.
template <typename Region, typename Current>
bool RemoveSelectedRegion(QListWidget& list, std::vector<std::unique_ptr<Region>>& regions, Current*& current)
{
    int row = list.currentRow();
    if (row < 0)
        return false;
    const QString name = list.item(row)->text();
    const auto it = std::find_if(regions.begin(), regions.end(),
                                 [&](const std::unique_ptr<Region>& region) { return region->m_strName == name; });
    if (it != regions.end()) {
        if (it->get() == current)
            current = nullptr;
        regions.erase(it);
    }
    {
        const QSignalBlocker blocker(&list);
        delete list.takeItem(row);
    }
    SelectRowQuietly(list, std::min(row, list.count() - 1));
    return true;
}
