#include "platform/sys/Sys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

#include <memory>

// GLib's headers name a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace sys {

namespace {

// Asked of GIO in this process, as the desktop's launcher (gio open) asks it.
// GIO watches the XDG folders it has read (from its own worker thread), so a
// desktop file or mimeapps.list written, removed or indexed after the first
// question, and a data folder made later, count at the next question. Only
// the folders themselves are fixed at the first question: a later change of
// XDG_DATA_HOME and the like in this process is not seen, which matters only
// to tests.
bool gioHasApplicationFor(const QMimeType& type)
{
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

// The desktop file ids that an applications folder's index (mimeinfo.cache)
// lists for the type: GIO has judged those, the user's removed associations
// included.
QSet<QString> indexedFor(const QString& folder, const QMimeType& type, const QMimeDatabase& db)
{
    QSet<QString> ids;
    QFile index(folder + QStringLiteral("/mimeinfo.cache"));
    if (!index.open(QIODevice::ReadOnly))
        return ids;
    while (!index.atEnd()) {
        const QString line = QString::fromUtf8(index.readLine()).trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && db.mimeTypeForName(line.left(eq)) == type)
            for (const QString& id : line.mid(eq + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                ids.insert(id);
    }
    return ids;
}

// Whether the desktop file is one that xdg-open would run for the type: it
// lists the type (or an alias of it), is not hidden (deleted, as the desktop
// entry format has it) and its Exec program is found.
bool opensWith(const QString& desktopFile, const QMimeType& type, const QMimeDatabase& db)
{
    const std::unique_ptr<GKeyFile, decltype(&g_key_file_free)> file(g_key_file_new(), &g_key_file_free);
    if (!g_key_file_load_from_file(file.get(), QFile::encodeName(desktopFile).constData(), G_KEY_FILE_NONE, nullptr))
        return false;
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    if (g_key_file_get_boolean(file.get(), group, G_KEY_FILE_DESKTOP_KEY_HIDDEN, nullptr))
        return false;
    gchar** types = g_key_file_get_string_list(file.get(), group, G_KEY_FILE_DESKTOP_KEY_MIME_TYPE, nullptr, nullptr);
    bool listed = false;
    for (gchar** t = types; t != nullptr && *t != nullptr && !listed; ++t)
        listed = db.mimeTypeForName(QString::fromUtf8(*t)) == type;
    g_strfreev(types);
    if (!listed)
        return false;
    gchar* exec = g_key_file_get_string(file.get(), group, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr);
    gchar** argv = nullptr;
    const bool parsed = exec != nullptr && g_shell_parse_argv(exec, nullptr, &argv, nullptr);
    g_free(exec);
    gchar* program = parsed ? g_find_program_in_path(argv[0]) : nullptr;
    const bool found = program != nullptr;
    g_strfreev(argv);
    g_free(program);
    return found;
}

// GIO learns a folder's applications for a type from its index alone, where
// xdg-mime, which the generic xdg-open asks, falls back to the desktop files
// themselves: an application in a folder without an index, or written after
// the index was made (by hand, as an unpacked program is installed), is
// opened by xdg-open but unknown to GIO. Read at each question, so that a
// desktop file written meanwhile counts.
bool unindexedApplicationFor(const QMimeType& type)
{
    const QMimeDatabase db;
    QSet<QString> seen; // ids: the first folder's file of an id hides the later ones
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString folder = data + QStringLiteral("/applications");
        const QSet<QString> indexed = indexedFor(folder, type, db);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // "vendor/app.desktop" has the id "vendor-app.desktop"
            const QString id = QDir(folder).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id))
                continue;
            seen.insert(id);
            if (!indexed.contains(id) && opensWith(path, type, db))
                return true;
        }
    }
    return false;
}

} // namespace

bool desktopHasApplicationFor(const QString& path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (!type.isValid() || type.name().isEmpty())
        return true;
    return gioHasApplicationFor(type) || unindexedApplicationFor(type);
}

} // namespace sys
