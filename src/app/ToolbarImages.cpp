// Toolbar images: a resource image of each command's button and its disabled form. The
// disabled form is faded, since the one the style derives by itself keeps dark images
// dark, so that a disabled button would look enabled.
#include "app/ToolbarImages.h"

#include "app/CommandIds.h"

#include <QSize>
#include <QString>

#include <algorithm>
#include <iterator>

namespace {

struct ImageName {
    unsigned commandId;
    const char* name; // ":/toolbar/<name>.png" and ":/toolbar/<name>_disabled.png"
};

constexpr ImageName IMAGE_NAMES[] = {
    {ID_FILE_NEW, "file_new"},
    {ID_FILE_OPEN, "file_open"},
    {ID_FILE_SAVE, "file_save"},
    {ID_EDIT_COPY, "edit_copy"},
    {ID_EDIT_PASTE, "edit_paste"},
    {ID_FILE_PRINT, "file_print"},
    {ID_APP_ABOUT, "app_about"},
    {ID_ACQUISITION_START, "acquisition_start"},
    {ID_ACQUISITION_STOP_AT_END, "acquisition_stop_at_end"},
    {ID_ACQUISITION_STOP_NOW, "acquisition_stop_now"},
    {ID_ACQUISITION_CONTINUE, "acquisition_continue"},
    {ID_ACQUISITION_SETTINGS, "acquisition_settings"},
    {ID_VIEW_ZOOM, "view_zoom"},
    {ID_VIEW_RESTORE, "view_restore"},
    {ID_EDIT_MARK_TRACK, "edit_mark_track"},
};

constexpr int IMAGE_SIZE = 16;

} // namespace

// The images are linked in from a static library: registered here, before their first
// use (outside any namespace, as the registration's declaration needs).
static void RegisterToolbarImages()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(toolbar);
        return true;
    }();
    (void)registered;
}

QIcon ToolbarImage(unsigned commandId)
{
    const auto found = std::find_if(std::begin(IMAGE_NAMES), std::end(IMAGE_NAMES),
                                    [commandId](const ImageName& image) { return image.commandId == commandId; });
    if (found == std::end(IMAGE_NAMES))
        return QIcon();
    RegisterToolbarImages();
    const QString base = QStringLiteral(":/toolbar/") + QLatin1String(found->name);
    QIcon icon;
    icon.addFile(base + QStringLiteral(".png"), QSize(IMAGE_SIZE, IMAGE_SIZE), QIcon::Normal);
    icon.addFile(base + QStringLiteral("_disabled.png"), QSize(IMAGE_SIZE, IMAGE_SIZE), QIcon::Disabled);
    return icon;
}
