#include "shell/AbgelegteKopien.h"

#include "shell/Look.h"
#include "shell/Product.h"

#include "platform/db/FileOps.h"
#include "platform/sys/Files.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QDir>
#include <QFile>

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

bool istLandung(const QByteArray& zeile) { return zeile.startsWith("landet "); }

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

QString AbgelegteKopien::standZu(const QString& kopie)
{
    return kopie.left(kopie.size() - 4) + QStringLiteral(".stand");
}

QByteArray AbgelegteKopien::standText(const QString& stand)
{
    // Through the user's held folder, as every file of the run there.
    sys::NotRegular was = sys::NotRegular::None;
    const sys::Descriptor fd{sys::openRegularFile(stand, O_RDONLY, &was)};
    if (fd.get() < 0 && was != sys::NotRegular::None)
        sys::raiseWrongPath(QStringLiteral("Die Datei"), QStringLiteral("The file"), stand, sys::notRegularText(was));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return {};
        sys::raiseOsError(errno, stand);
    }
    // one byte past the bound is enough to know
    QByteArray text(kStandGrenze + 1, Qt::Uninitialized);
    qsizetype have = 0;
    while (have < text.size()) {
        const ssize_t n = ::read(fd.get(), text.data() + have, size_t(text.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            sys::raiseOsError(errno, stand);
        if (n == 0)
            break;
        have += n;
    }
    if (have > kStandGrenze)
        sys::raiseWrongPath(
            QStringLiteral("Die Datei"), QStringLiteral("The file"), stand,
            vb::text(QStringLiteral("ist größer als %1 Bytes"), QStringLiteral("is larger than %1 bytes"))
                .arg(kStandGrenze));
    text.truncate(have);
    return text;
}

QList<QByteArray> AbgelegteKopien::standZeilen(const QString& stand)
{
    try {
        const QByteArray text = standText(stand);
        return text.isEmpty() ? QList<QByteArray>() : text.split('\n');
    } catch (const vb::RuntimeError&) {
        return {};
    }
}

QList<QByteArray> AbgelegteKopien::landungen(const QList<QByteArray>& zeilen)
{
    QList<QByteArray> out;
    for (const QByteArray& z : zeilen) {
        if (!istLandung(z))
            continue;
        const QList<QByteArray> w = z.split(' ');
        if ((w.size() != 3 && w.size() != 4) || w[1].size() != 64 || (w.size() == 4 && w[3].isEmpty()))
            continue;
        const QByteArray l = w.size() == 4 ? z : z + ' ' + zeilen[0];
        if (!out.contains(l))
            out << l;
    }
    return out;
}

QByteArray AbgelegteKopien::mitLandungen(const QByteArray& text, const QList<QByteArray>& landungen)
{
    QByteArray out;
    for (const QByteArray& z : text.split('\n'))
        if (!z.isEmpty() && !istLandung(z))
            out += z + '\n';
    const QByteArray eigene = ' ' + text.left(text.indexOf('\n'));
    for (const QByteArray& l : landungen)
        out += (l.endsWith(eigene) ? l.chopped(eigene.size()) : l) + '\n';
    return out;
}

bool AbgelegteKopien::standErsetzen(const QString& stand, const QByteArray& text)
{
    if (text.size() > kStandGrenze) {
        errno = EFBIG;
        return false;
    }
    sys::ReplacementFile out(stand);
    return out.open() && out.file().write(text) == text.size() &&
           out.commit(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString AbgelegteKopien::standProjekt(const QString& stand)
{
    const QList<QByteArray> lines = standZeilen(stand);
    return lines.size() < 2 ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(lines[0]));
}

bool AbgelegteKopien::diesesProjekt(const QString& datenbank) const
{
    // A project is known by what its path leads to: a link to its folder or
    // another spelling of its path is the project, a name now given to
    // another project's folder is not.
    const QString& eigene = projekt_;
    if (sys::leadToOneFile(datenbank, eigene))
        return true;
    const auto da = [](const QString& p) { return sys::fileExists(p) || sys::folderExists(p); };
    if (da(datenbank) || da(eigene))
        return false;
    // Neither database is there: their folders tell.
    return sys::fileName(datenbank) == sys::fileName(eigene) &&
           (sys::leadToOneFile(sys::parentFolder(datenbank), sys::parentFolder(eigene)) ||
            QDir::cleanPath(datenbank) == QDir::cleanPath(eigene));
}

QString AbgelegteKopien::beiseitelegen(const QString& datenbank) const
{
    QString projekt = sys::fileName(sys::parentFolder(QDir::cleanPath(datenbank))).left(64);
    if (projekt.isEmpty() || projekt == QLatin1String(".."))
        projekt = QStringLiteral("PROJEKT");
    const QString ordner = sys::parentFolder(arbeitskopie_), arbeitsstand = standZu(arbeitskopie_);
    const QByteArray text = standText(arbeitsstand);
    if (text.isEmpty())
        sys::raiseFileError(vb::errFileNotFound, arbeitsstand);
    const QList<QByteArray> landungen = AbgelegteKopien::landungen(text.split('\n'));
    const QByteArray notiz = landungen.isEmpty() ? text : mitLandungen(text, {});
    const QString journal = arbeitskopie_ + QStringLiteral("-journal");
    // The note is copied first and the working copy's removed last, so that
    // the copy is never without it (a copy without its note is taken for any
    // project's work); the journal goes with its copy, since SQLite plays a
    // journal it finds into whatever file has the name beside it.
    for (int n = 1; n <= 999; ++n) {
        const QString abgelegt =
            joinPath(ordner, beiseiteName() + projekt + (n > 1 ? QLatin1Char('-') + QString::number(n) : QString()) +
                                 QStringLiteral(".mdb"));
        const QString stand = standZu(abgelegt);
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
            standErsetzen(arbeitsstand, mitLandungen(text.left(text.indexOf('\n') + 1), landungen));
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
        const QString datenbank = standProjekt(stand);
        if (!datenbank.isEmpty() && diesesProjekt(datenbank))
            return abgelegt;
    }
    return {};
}

void AbgelegteKopien::zuruecknehmen(const QString& abgelegt) const
{
    // The note first, as when it was put aside; whatever journal stands at
    // the working copy's name belongs to no copy there.
    QByteArray notiz = standText(standZu(abgelegt));
    if (notiz.isEmpty())
        sys::raiseFileError(vb::errFileNotFound, standZu(abgelegt));
    // with the landings the user's note keeps, whatever their project
    const QString arbeitsstand = standZu(arbeitskopie_);
    QList<QByteArray> landungen = AbgelegteKopien::landungen(notiz.split('\n'));
    for (const QByteArray& l : AbgelegteKopien::landungen(standText(arbeitsstand).split('\n')))
        if (!landungen.contains(l))
            landungen << l;
    if (!landungen.isEmpty())
        notiz = mitLandungen(notiz, landungen);
    if (!standErsetzen(arbeitsstand, notiz))
        sys::raiseOsError(errno, arbeitsstand);
    db::removeJournals(arbeitskopie_);
    if (sys::renameNoReplaceChecked(local(abgelegt).constData(), local(arbeitskopie_).constData()) != 0)
        sys::raiseOsError(errno, arbeitskopie_);
    const QString journal = abgelegt + QStringLiteral("-journal");
    if (!sys::nothingAt(journal) &&
        sys::renameNoReplaceChecked(local(journal).constData(),
                                    local(arbeitskopie_ + QStringLiteral("-journal")).constData()) != 0)
        sys::raiseOsError(errno, arbeitskopie_ + QStringLiteral("-journal"));
    sys::unlinkChecked(local(standZu(abgelegt)).constData());
}

void AbgelegteKopien::verwerfen(const QString& abgelegt)
{
    // The note last: without its copy it is nobody's.
    for (const QString& name : {abgelegt, abgelegt + QStringLiteral("-journal"), standZu(abgelegt)})
        sys::unlinkChecked(local(name).constData());
}

} // namespace shell
