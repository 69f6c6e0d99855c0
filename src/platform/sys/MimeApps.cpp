#include "platform/sys/Sys.h"

#include <QMimeDatabase>

// GLib's headers name a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace sys {

// Asked of GIO in this process, as the desktop's launcher (gio open) asks it.
// GIO watches the XDG folders it has read (from its own worker thread), so a
// desktop file or mimeapps.list written, removed or indexed after the first
// question, and a data folder made later, count at the next question. Only
// the folders themselves are fixed at the first question: a later change of
// XDG_DATA_HOME and the like in this process is not seen, which matters only
// to tests.
bool desktopHasApplicationFor(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (!type.isValid() || type.name().isEmpty())
        return true;
    gchar* contentType = g_content_type_from_mime_type(type.name().toUtf8().constData());
    if (contentType == nullptr)
        return false;
    // must_support_uris false: the file is a local one
    GAppInfo* app = g_app_info_get_default_for_type(contentType, FALSE);
    g_free(contentType);
    if (app == nullptr)
        return false;
    g_object_unref(app);
    return true;
}

} // namespace sys
