// The element-table seam of the survey: the base-name rule and the factory in use.
#include "acquisition/ElementLines.h"

#include <mutex>

namespace {

std::mutex g_factoryMutex;
std::function<std::unique_ptr<IElementLines>()> g_factory;

class EmptyElementLines final : public IElementLines {
public:
    bool IsEmpty() const override { return true; }
    const ElementLine* FindByName(const QString&) const override { return nullptr; }
    std::vector<ElementLine> FindByBaseName(const QString&) const override { return {}; }
};

} // namespace

QString IElementLines::BaseName(const QString& name)
{
    // Cuts at the first digit 1-9, so "Cu12" gives "Cu", while "Cu0" stays whole because 0 does
    // not cut, and a name that starts with such a digit gives an empty string.
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return name.left(i);
    }
    return name;
}

std::unique_ptr<IElementLines> OpenElementLines()
{
    // The factory is copied under the lock and called after it is released, so a factory that
    // calls SetElementLinesFactory cannot block on the lock.
    std::function<std::unique_ptr<IElementLines>()> factory;
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        factory = g_factory;
    }
    // An unset factory and one that returns nullptr both end in the empty table, so the result is
    // never null.
    std::unique_ptr<IElementLines> table = factory ? factory() : nullptr;
    if (!table)
        table = std::make_unique<EmptyElementLines>();
    return table;
}

void SetElementLinesFactory(std::function<std::unique_ptr<IElementLines>()> factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_factory = std::move(factory);
}
