#include "shell/AbgelegteKopien.h"

#include "shell/Look.h"
#include "shell/Product.h"
#include "shell/Stand.h"

#include "platform/db/FileOps.h"
#include "platform/sys/Files.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace shell {

namespace {

// How the names of copies put aside begin.
QString beiseiteName() { return kProgramTitle + QLatin1Char('-'); }

QByteArray local(const QString& path) { return QFile::encodeName(path); }

// Nothing stands at any of the names.
bool frei(std::initializer_list<QString> names)
{
    return std::all_of(names.begin(), names.end(), [](const QString& n) { return sys::nothingAt(n); });
}

// A note written as a new file: never over another.
bool neueNotiz(const QString& path, const QByteArray& text)
{
    sys::NotRegular what;
    sys::Descriptor fd(sys::openRegularFile(path, O_WRONLY | O_CREAT | O_EXCL, &what, 0600));
    if (fd.get() < 0)
        return false;
    for (qsizetype at = 0; at < text.size();) {
        const ssize_t n = ::write(fd.get(), text.constData() + at, size_t(text.size() - at));
        if (n <= 0) {
            const int err = errno;
            sys::unlinkChecked(local(path).constData());
            errno = err;
            return false;
        }
        at += n;
    }
    return ::fsync(fd.get()) == 0;
}

} // namespace

AbgelegteKopien::AbgelegteKopien(QString arbeitskopie, QString projekt)
    : arbeitskopie_(std::move(arbeitskopie)), projekt_(std::move(projekt))
{
}

bool AbgelegteKopien::diesesProjekt(const QString& datenbank) const { return einProjekt(datenbank, projekt_); }

QString AbgelegteKopien::beiseitelegen(const QString& datenbank) const
{
    QString projekt = sys::fileName(sys::parentFolder(QDir::cleanPath(datenbank))).left(64);
    if (projekt.isEmpty() || projekt == QLatin1String(".."))
        projekt = QStringLiteral("PROJEKT");
    const QString ordner = sys::parentFolder(arbeitskopie_), arbeitsstand = Stand::zu(arbeitskopie_);
    const QByteArray text = Stand::text(arbeitsstand);
    if (text.isEmpty())
        sys::raiseFileError(vb::errFileNotFound, arbeitsstand);
    const QList<QByteArray> landungen = Stand::landungsZeilen(text.split('\n'));
    const QByteArray notiz = landungen.isEmpty() ? text : Stand::mitLandungen(text, {});
    const QString journal = arbeitskopie_ + QStringLiteral("-journal");
    // The note is copied first and the working copy's removed last, so that
    // the copy is never without it (a copy without its note is taken for any
    // project's work); the journal goes with its copy, since SQLite plays a
    // journal it finds into whatever file has the name beside it.
    for (int n = 1; n <= 999; ++n) {
        const QString abgelegt =
            joinPath(ordner, beiseiteName() + projekt + (n > 1 ? QLatin1Char('-') + QString::number(n) : QString()) +
                                 QStringLiteral(".mdb"));
        const QString stand = Stand::zu(abgelegt);
        if (!frei({abgelegt, abgelegt + QStringLiteral("-journal"), stand}))
            continue;
        if (!neueNotiz(stand, notiz)) {
            if (errno == EEXIST)
                continue;
            sys::raiseOsError(errno, stand);
        }
        if (sys::renameNoReplaceChecked(local(arbeitskopie_).constData(), local(abgelegt).constData()) != 0) {
            const int err = errno;
            sys::unlinkChecked(local(stand).constData());
            if (err == EEXIST)
                continue;
            sys::raiseOsError(err, abgelegt);
        }
        if (!sys::nothingAt(journal) &&
            sys::renameNoReplaceChecked(local(journal).constData(),
                                        local(abgelegt + QStringLiteral("-journal")).constData()) != 0) {
            const int err = errno;
            if (sys::renameNoReplaceChecked(local(abgelegt).constData(), local(arbeitskopie_).constData()) == 0)
                sys::unlinkChecked(local(stand).constData());
            sys::raiseOsError(err, abgelegt + QStringLiteral("-journal"));
        }
        // The landings stay: where they cannot be left alone, the whole note stays.
        if (landungen.isEmpty())
            sys::unlinkChecked(local(arbeitsstand).constData());
        else
            Stand::ersetzen(arbeitsstand, Stand::mitLandungen(text.left(text.indexOf('\n') + 1), landungen));
        return abgelegt;
    }
    // 58: every name taken
    sys::raiseFileError(58, joinPath(ordner, beiseiteName() + projekt + QStringLiteral(".mdb")));
}

QString AbgelegteKopien::beiseitegelegt() const
{
    const QString ordner = sys::parentFolder(arbeitskopie_);
    const QStringList notizen = sys::filesWhere(ordner, [](const QString& name) {
        return name.startsWith(beiseiteName()) && name.endsWith(QLatin1String(".stand"));
    });
    for (const QString& name : notizen) {
        const QString stand = joinPath(ordner, name);
        const QString abgelegt = stand.left(stand.size() - 6) + QStringLiteral(".mdb");
        struct stat st {};
        if (sys::statChecked(local(abgelegt).constData(), &st, false) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const QString datenbank = Stand::projektVon(stand);
        if (!datenbank.isEmpty() && diesesProjekt(datenbank))
            return abgelegt;
    }
    return {};
}

void AbgelegteKopien::zuruecknehmen(const QString& abgelegt) const
{
    // The note first, as when it was put aside; whatever journal stands at
    // the working copy's name belongs to no copy there.
    QByteArray notiz = Stand::text(Stand::zu(abgelegt));
    if (notiz.isEmpty())
        sys::raiseFileError(vb::errFileNotFound, Stand::zu(abgelegt));
    // with the landings the user's note keeps, whatever their project
    const QString arbeitsstand = Stand::zu(arbeitskopie_);
    QList<QByteArray> landungen = Stand::landungsZeilen(notiz.split('\n'));
    QSet<QByteArray> gesehen(landungen.begin(), landungen.end());
    for (const QByteArray& l : Stand::landungsZeilen(Stand::text(arbeitsstand).split('\n')))
        if (erstesMal(gesehen, l))
            landungen << l;
    if (!landungen.isEmpty())
        notiz = Stand::mitLandungen(notiz, landungen);
    if (!Stand::ersetzen(arbeitsstand, notiz))
        sys::raiseOsError(errno, arbeitsstand);
    db::removeJournals(arbeitskopie_);
    if (sys::renameNoReplaceChecked(local(abgelegt).constData(), local(arbeitskopie_).constData()) != 0)
        sys::raiseOsError(errno, arbeitskopie_);
    const QString journal = abgelegt + QStringLiteral("-journal");
    if (!sys::nothingAt(journal) &&
        sys::renameNoReplaceChecked(local(journal).constData(),
                                    local(arbeitskopie_ + QStringLiteral("-journal")).constData()) != 0)
        sys::raiseOsError(errno, arbeitskopie_ + QStringLiteral("-journal"));
    sys::unlinkChecked(local(Stand::zu(abgelegt)).constData());
}

void AbgelegteKopien::verwerfen(const QString& abgelegt)
{
    // The note last: without its copy it is nobody's.
    for (const QString& name : {abgelegt, abgelegt + QStringLiteral("-journal"), Stand::zu(abgelegt)})
        sys::unlinkChecked(local(name).constData());
}

} // namespace shell
