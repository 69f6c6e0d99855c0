#include "platform/sys/Sys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

// The desktop's associations of MIME types with applications, as the
// freedesktop.org conventions lay them down: desktop files in the
// "applications" folders of the data folders list the types they open;
// mimeapps.list files in the config folders (and, older, beside the desktop
// files) add defaults and associations or remove associations, the earlier
// folder overriding the later ones.
namespace sys {
namespace {

using Group = QHash<QString, QString>;
using KeyFile = QHash<QString, Group>;

// key=value lines under [Group] headers; comments and other lines are passed over.
KeyFile readKeyFile(const QString& path)
{
    KeyFile groups;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return groups;
    QString group;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!group.isEmpty() && eq > 0)
            groups[group].insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return groups;
}

QStringList listOf(const QString& value)
{
    QStringList out;
    for (const QString& item : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            out << item.trimmed();
    return out;
}

// A folder that may hold mimeapps.list files and, for a data folder,
// desktop files.
struct Level {
    QString folder;
    bool applications;
};

struct DesktopFile {
    QString path;
    int level;
};

class Associations {
public:
    explicit Associations(const QHash<QString, QString>& types) : types_(types)
    {
        for (const QString& c : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
            levels_.append({c, false});
        for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
            levels_.append({d + QStringLiteral("/applications"), true});
        for (int i = 0; i < levels_.size(); ++i)
            if (levels_[i].applications)
                indexDesktopFiles(i);
        for (const QString& d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
            desktops_ << d.toLower();
    }

    bool anyApplication()
    {
        for (int i = 0; i < levels_.size(); ++i) {
            const QString folder = levels_[i].folder;
            // desktop-specific files name defaults only
            for (const QString& d : desktops_)
                if (listsApplication(readKeyFile(folder + QLatin1Char('/') + d + QStringLiteral("-mimeapps.list"))
                                         .value(QStringLiteral("Default Applications")),
                                     i))
                    return true;
            const KeyFile list = readKeyFile(folder + QStringLiteral("/mimeapps.list"));
            const Group removals = list.value(QStringLiteral("Removed Associations"));
            for (auto it = removals.cbegin(); it != removals.cend(); ++it)
                if (types_.contains(it.key()))
                    for (const QString& id : listOf(it.value()))
                        removed_.insert(types_.value(it.key()) + QLatin1Char('\n') + id);
            if (listsApplication(list.value(QStringLiteral("Default Applications")), i) ||
                listsApplication(list.value(QStringLiteral("Added Associations")), i))
                return true;
            for (const QString& id : byLevel_.value(i)) {
                const Group entry = readKeyFile(files_.value(id).path).value(QStringLiteral("Desktop Entry"));
                if (!isApplication(entry))
                    continue;
                for (const QString& type : listOf(entry.value(QStringLiteral("MimeType"))))
                    if (types_.contains(type) && !removed_.contains(types_.value(type) + QLatin1Char('\n') + id))
                        return true;
            }
        }
        return false;
    }

private:
    // Desktop file ids are their paths below the folder with "-" for "/"; the
    // first folder that has an id shadows the later ones.
    void indexDesktopFiles(int level)
    {
        const QDir dir(levels_[level].folder);
        QDirIterator it(dir.path(), {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = dir.relativeFilePath(path);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (files_.contains(id))
                continue;
            files_.insert(id, {path, level});
            byLevel_[level] << id;
        }
    }

    static bool isApplication(const Group& entry)
    {
        return entry.value(QStringLiteral("Type")) == QLatin1String("Application") &&
               entry.value(QStringLiteral("Hidden")) != QLatin1String("true") &&
               !entry.value(QStringLiteral("Exec")).isEmpty();
    }

    // An entry of a mimeapps.list applies to desktop files in its own folder or a later one.
    bool installedFrom(const QString& id, int level) const
    {
        const auto it = files_.constFind(id);
        return it != files_.cend() && it->level >= level &&
               isApplication(readKeyFile(it->path).value(QStringLiteral("Desktop Entry")));
    }

    bool listsApplication(const Group& group, int level) const
    {
        for (auto it = group.cbegin(); it != group.cend(); ++it) {
            if (!types_.contains(it.key()))
                continue;
            for (const QString& id : listOf(it.value()))
                if (!removed_.contains(types_.value(it.key()) + QLatin1Char('\n') + id) && installedFrom(id, level))
                    return true;
        }
        return false;
    }

    // Every spelling of the types asked about (names and aliases), to its name.
    QHash<QString, QString> types_;
    QList<Level> levels_;
    QStringList desktops_;
    QHash<QString, DesktopFile> files_;
    QHash<int, QStringList> byLevel_;
    // "type\nid" pairs removed by an earlier mimeapps.list
    QSet<QString> removed_;
};

} // namespace

bool desktopHasApplicationFor(const QString& path)
{
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(path);
    if (!type.isValid() || type.name().isEmpty())
        return true;
    // The type and what it is a kind of (an RTF file is text), but not "any
    // data": a program for every file is no program for this one.
    QHash<QString, QString> types;
    const auto add = [&](const QMimeType& t) {
        types.insert(t.name(), t.name());
        for (const QString& alias : t.aliases())
            types.insert(alias, t.name());
    };
    add(type);
    for (const QString& parent : type.allAncestors())
        if (parent != QLatin1String("application/octet-stream"))
            add(db.mimeTypeForName(parent));
    return Associations(types).anyApplication();
}

} // namespace sys
