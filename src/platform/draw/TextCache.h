// What the drawing context keeps of the fonts and texts it draws, so that a drawing made
// again (the same labels, titles and values in the same fonts) neither builds its fonts
// nor measures and shapes its texts anew: the device font a LOGFONT becomes, its metrics
// on one resolution, and per text its advance and, for plain left-to-right text, its
// glyphs laid out along the baseline. Kept on the application's thread only.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

#include "platform/draw/DrawTypes.h"

class QPaintDevice;

namespace platform {

// One device font on one resolution and the texts measured or laid out in it.
class CDeviceFont {
public:
    CDeviceFont(const QFont& font, const QPaintDevice* device);

    const QFont& Font() const { return m_font; }
    const QFontMetrics& Metrics() const { return m_metrics; }
    // The text's advance as one line, in device pixels.
    int Advance(const QString& text);
    // The glyphs of text as one left-to-right line, positioned from the start of its
    // baseline; null for text the painter might lay out otherwise (anything but
    // printable Latin-1 characters), which is drawn as text.
    const QList<QGlyphRun>* Glyphs(const QString& text);

private:
    struct Text {
        int advance = -1;
        bool laidOut = false;
        bool plain = false;
        QList<QGlyphRun> glyphs;
    };
    Text& Find(const QString& text);

    QFont m_font;
    QFont m_layoutFont; // on the resolution of the device
    QFontMetrics m_metrics;
    QHash<QString, Text> m_texts;
};

// The kept device font that logFont becomes at pixels under the application font appFont
// on the resolution of device; make builds it when it is not kept yet. Only the
// device's resolution is kept, never the device. Null off the
// application's thread or without an application: the caller then works uncached.
CDeviceFont* FindDeviceFont(const LOGFONT& logFont, int pixels, const QFont& appFont, const QPaintDevice* device,
                            const std::function<QFont()>& make);

} // namespace platform
