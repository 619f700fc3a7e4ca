// The kept device fonts and the advances and glyphs of the texts drawn in them.
#include "platform/draw/TextCache.h"

#include <QCoreApplication>
#include <QPaintDevice>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

// Texts kept per font before the font's texts start again, and fonts kept.
constexpr qsizetype kTextsPerFont = 1024;
// When the table is full, the oldest entry is erased to make room for the new one.
constexpr size_t kFonts = 32;

// An entry's key is its LOGFONT, pixels, application font and dpi. The font is held by pointer, so
// the address FindDeviceFont returns does not move when the vector grows; it lives until its entry
// is erased or the cache is dropped.
struct Entry {
    LOGFONT logFont;
    int pixels = 0;
    QFont appFont;
    int dpi = 0;
    std::unique_ptr<CDeviceFont> font;
};

struct Cache {
    std::vector<Entry> entries; // the most recently made last
};

Cache* g_cache = nullptr;

// Fonts outlive no application: they go with it.
void DropCache()
{
    delete g_cache;
    g_cache = nullptr;
}

Cache* TheCache()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Off the application's thread the caller gets null, so the cache is only ever touched from
    // one thread and needs no lock.
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    if (!g_cache) {
        g_cache = new Cache;
        // This runs only when the cache is made. After DropCache a later call makes the cache
        // again and registers the routine again.
        qAddPostRoutine(DropCache);
    }
    return g_cache;
}

bool IsPlain(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        // Only printable ASCII (0x20–0x7E) and Latin-1 (0xA0–0xFF) count as plain. Control
        // characters, DEL and 0x80–0x9F do not. Empty text is plain.
        return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF);
    });
}

} // namespace

CDeviceFont::CDeviceFont(const QFont& font, const QPaintDevice* device)
    : m_font(font), m_layoutFont(device ? QFont(font, device) : font), m_metrics(font, device)
{
}

CDeviceFont::Text& CDeviceFont::Find(const QString& text)
{
    auto it = m_texts.find(text);
    if (it != m_texts.end())
        return *it;
    // At the limit of 1024 texts the whole hash is cleared, not just one entry. The new Text
    // starts with advance -1 and not laid out. A reference or pointer from an earlier Find holds
    // only until the next insertion.
    if (m_texts.size() >= kTextsPerFont)
        m_texts.clear();
    return m_texts[text];
}

int CDeviceFont::Advance(const QString& text)
{
    Text& kept = Find(text);
    if (kept.advance < 0)
        kept.advance = m_metrics.horizontalAdvance(text);
    return kept.advance;
}

const QList<QGlyphRun>* CDeviceFont::Glyphs(const QString& text)
{
    Text& kept = Find(text);
    // Non-plain text is marked as laid out too, so the plain check runs once per text.
    if (!kept.laidOut) {
        kept.laidOut = true;
        kept.plain = IsPlain(text);
        if (kept.plain) {
            QTextLayout layout(text, m_layoutFont);
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            option.setTextDirection(Qt::LeftToRight);
            layout.setTextOption(option);
            layout.beginLayout();
            const QTextLine line = layout.createLine();
            layout.endLayout();
            // The layout puts its first line's top at 0: from there to the baseline.
            const QPointF baseline(line.x(), line.y() + line.ascent());
            kept.glyphs = layout.glyphRuns();
            // Each position is taken relative to the start of the baseline. With the line at y 0
            // and an ascent of 11, a glyph at (0, 11) becomes (0, 0).
            for (QGlyphRun& run : kept.glyphs) {
                QList<QPointF> positions = run.positions();
                for (QPointF& p : positions)
                    p -= baseline;
                run.setPositions(positions);
            }
        }
    }
    return kept.plain ? &kept.glyphs : nullptr;
}

CDeviceFont* FindDeviceFont(const LOGFONT& logFont, int pixels, const QFont& appFont, const QPaintDevice* device,
                            const std::function<QFont()>& make)
{
    Cache* cache = TheCache();
    if (!cache)
        return nullptr;
    // A null device gives dpi 0, so it matches only other lookups made without a device.
    const int dpi = device ? device->logicalDpiY() : 0;
    for (Entry& e : cache->entries) {
        // Every byte of the LOGFONT is compared, including bytes no field uses.
        if (e.pixels == pixels && e.dpi == dpi && std::memcmp(&e.logFont, &logFont, sizeof logFont) == 0 &&
            e.appFont == appFont)
            return e.font.get();
    }
    // A lookup that finds its font does not move that entry, so the entry erased is the oldest
    // made, not the least used.
    if (cache->entries.size() >= kFonts)
        cache->entries.erase(cache->entries.begin());
    Entry e;
    e.logFont = logFont;
    e.pixels = pixels;
    e.appFont = appFont;
    e.dpi = dpi;
    // make is called only when no kept entry matches.
    e.font = std::make_unique<CDeviceFont>(make(), device);
    cache->entries.push_back(std::move(e));
    return cache->entries.back().font.get();
}

} // namespace platform
