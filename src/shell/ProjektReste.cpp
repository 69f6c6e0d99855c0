#include "shell/ProjektReste.h"

#include "shell/Look.h"
#include "shell/Projektsperre.h"

#include "platform/db/DbErrors.h"
#include "platform/db/FileOps.h"
#include "platform/sys/FileLock.h"
#include "platform/sys/Files.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Sys.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace shell {

namespace {

// The digest of the file at path, read as bytes from one descriptor, and
// that file (*datei); empty where it cannot be read, which is no failure:
// the file is then nobody's known leftover.
QByteArray digestUndDateiOderNichts(const QString& path, std::optional<sys::FileState>* datei)
{
    sys::NotRegular was;
    const sys::Descriptor fd{sys::openRegularFile(path, O_RDONLY, &was)};
    if (fd.get() < 0)
        return {};
    *datei = sys::descriptorState(fd.get());
    return *datei ? sys::descriptorDigest(fd.get()) : QByteArray();
}

} // namespace

ProjektReste::ProjektReste(Stand stand, QString datenbank, QString projekt)
    : stand_(std::move(stand)), datenbank_(std::move(datenbank)), ordner_(sys::parentFolder(datenbank_)),
      projekt_(std::move(projekt))
{
}

bool ProjektReste::dieseLandungen(QList<Stand::Landung>& landungen) const
{
    try {
        landungen = stand_.landungen();
    } catch (const vb::RuntimeError&) {
        return false;
    }
    // one look at each project, however many landings name it
    QHash<QByteArray, bool> dieses;
    landungen.removeIf([&](const Stand::Landung& l) {
        auto it = dieses.constFind(l.projekt);
        if (it == dieses.constEnd())
            it = dieses.insert(l.projekt, stand_.diesesProjekts(l));
        return !*it;
    });
    return true;
}

QStringList ProjektReste::aufraeumen() const
{
    const QStringList kopien =
        sys::filesWhere(ordner_, [&](const QString& name) { return sys::isCopyLeftover(name, datenbank_); });
    QStringList journale; // taken along by a save, at names of its own
    for (const char* suffix : db::kJournalSuffixes)
        journale += sys::filesWhere(ordner_, [&](const QString& name) {
            return sys::isCopyLeftover(name, datenbank_ + QLatin1String(suffix));
        });
    // Where the note cannot be read, what the landings left is not known:
    // nothing is removed or set aside.
    QList<Stand::Landung> landungen;
    // A save killed once its copy was taken away again may leave nothing at
    // its own names but a journal at the project's: the note still knows.
    if (!dieseLandungen(landungen) || (kopien.isEmpty() && journale.isEmpty() && landungen.isEmpty()))
        return {};
    // Under the project's lock: no save of another run lands meanwhile.
    sys::FileLock sperre;
    try {
        if (!sperre.tryAcquire(projektsperrDatei(datenbank_)))
            return {};
    } catch (const vb::RuntimeError&) {
        return {};
    }
    if (!dieseLandungen(landungen))
        return {};
    return unterSperre(kopien, journale, landungen);
}

QStringList ProjektReste::unterSperre(const QStringList& kopien, const QStringList& journale,
                                      const QList<Stand::Landung>& landungen) const
{
    QSet<QByteArray> geschrieben;
    for (const Stand::Landung& l : landungen)
        geschrieben.insert(l.geschrieben);
    // Whether a save's own file stands at the name, as it wrote it: read as
    // bytes with SQLite's reserved byte held until all is seen to, so that
    // no program writes it or plays a journal into it meanwhile (a journal
    // beside it is never its own).
    QByteArray stehend;
    sys::NotRegular was;
    const sys::Descriptor steht{sys::openRegularFile(datenbank_, O_RDONLY, &was)};
    if (!landungen.isEmpty() && steht.get() >= 0 && db::holdReservedByte(steht.get()))
        stehend = sys::descriptorDigest(steht.get());
    const bool eigen = !stehend.isEmpty() && geschrieben.contains(stehend);
    const Kopien k = kopienKlaeren(kopien, geschrieben, verdraengteDateien(landungen, geschrieben, eigen ? stehend : QByteArray()));
    QByteArrayList mit;
    QStringList journalText;
    if (eigen)
        journaleKlaeren(k, journale, &mit, &journalText);
    QStringList gemeldet;
    for (const QString& pfad : k.fremde) {
        QStringList journaleMit;
        const QString abgelegt = sys::setAsideBeside(datenbank_, pfad, mit, &journaleMit);
        if (!abgelegt.isEmpty())
            gemeldet << fremdeResteText(pfad, abgelegt, journaleMit);
    }
    gemeldet += journalText;
    // What the landings left is seen to: the next save's note starts
    // afresh. One that could not be removed keeps them.
    if (k.geklaert && !landungen.isEmpty())
        stand_.geklaert(landungen);
    return gemeldet;
}

QSet<QByteArray> ProjektReste::verdraengteDateien(const QList<Stand::Landung>& landungen,
                                                  const QSet<QByteArray>& geschrieben, const QByteArray& stehend)
{
    // Each save's whose own stands, or was displaced in turn by a later
    // save whose own may go.
    QHash<QByteArray, QByteArrayList> verdraengtVon; // by the file the save wrote
    for (const Stand::Landung& l : landungen)
        if (!l.verdraengt.isEmpty())
            verdraengtVon[l.geschrieben] << l.verdraengt;
    QByteArrayList gestanden;
    QSet<QByteArray> schonGestanden, verdraengte;
    if (!stehend.isEmpty() && erstesMal(schonGestanden, stehend))
        gestanden << stehend;
    for (qsizetype i = 0; i < gestanden.size(); ++i)
        for (const QByteArray& v : verdraengtVon.value(gestanden[i]))
            if (erstesMal(verdraengte, v) && geschrieben.contains(v) && erstesMal(schonGestanden, v))
                gestanden << v;
    return verdraengte;
}

ProjektReste::Kopien ProjektReste::kopienKlaeren(const QStringList& kopien, const QSet<QByteArray>& geschrieben,
                                                 const QSet<QByteArray>& verdraengte) const
{
    Kopien k;
    for (const QString& name : kopien) {
        const QString pfad = ordner_ + QLatin1Char('/') + name;
        std::optional<sys::FileState> datei;
        const QByteArray digest = digestUndDateiOderNichts(pfad, &datei);
        // A save's file that did not land, or a file it displaced once
        // its own stands in its place.
        const bool seins = !digest.isEmpty() && geschrieben.contains(digest);
        const bool ersetzt = !digest.isEmpty() && verdraengte.contains(digest);
        // Removed where it is still the file read.
        if (seins || ersetzt)
            k.geklaert = sys::removeIfStill(pfad, datei->identity(), datenbank_) && k.geklaert;
        else
            k.fremde << pfad;
        k.verdraengteWeg = k.verdraengteWeg || ersetzt;
    }
    return k;
}

void ProjektReste::journaleKlaeren(const Kopien& k, const QStringList& journale, QByteArrayList* mit,
                                   QStringList* gemeldet) const
{
    // The journals at the name belong to the file the exchange took from
    // it: gone with the one the save displaced, or set aside with the one
    // file there is no other to tell it from.
    if (k.verdraengteWeg) {
        for (const char* suffix : db::kJournalSuffixes)
            sys::unlinkChecked(QFile::encodeName(datenbank_ + QLatin1String(suffix)).constData());
    } else if (k.fremde.size() == 1) {
        for (const char* suffix : db::kJournalSuffixes)
            *mit << suffix;
    } else {
        // None or several to tell it from: whose each is cannot be told, so
        // it is neither played into the save's file nor removed. It lies
        // under a name of its own that no database's journal has.
        for (const char* suffix : db::kJournalSuffixes) {
            const QString pfad = datenbank_ + QLatin1String(suffix);
            const QString abgelegt = sys::setAsideBeside(pfad, pfad);
            if (!abgelegt.isEmpty())
                *gemeldet << fremdesJournalText(pfad, abgelegt);
        }
    }
    for (const QString& name : journale)
        sys::unlinkChecked(QFile::encodeName(ordner_ + QLatin1Char('/') + name).constData());
}

QString ProjektReste::fremdeResteText(const QString& pfad, const QString& abgelegt, const QStringList& journale) const
{
    QString text =
        vb::text(QStringLiteral("Neben der Datenbank von Projekt %1 lag unter dem Namen %2 eine Datei, die nicht als "
                                "Rest eines Speicherns dieses Benutzers gelöscht werden darf. Sie wurde "
                                "beiseitegelegt:\n%3"),
                 QStringLiteral("Beside the database of project %1 there was a file at %2 that may not be deleted as "
                                "a leftover of this user's save. It was set aside:\n%3"))
            .arg(projekt_, QDir::toNativeSeparators(pfad), QDir::toNativeSeparators(abgelegt)) +
        wessenText(abgelegt, journale);
    for (const QString& j : journale)
        text +=
            QLatin1Char('\n') + vb::text(QStringLiteral("Das Journal, das neben der Datenbank lag, liegt bei ihr: %1"),
                                         QStringLiteral("The journal that lay beside the database lies with it: %1"))
                                    .arg(QDir::toNativeSeparators(j));
    return text;
}

QString ProjektReste::fremdesJournalText(const QString& pfad, const QString& abgelegt) const
{
    return vb::text(
               QStringLiteral("Neben der Datenbank von Projekt %1 lag unter dem Namen %2 ein Journal, das nicht zu "
                              "ihr gehört. Es wurde beiseitegelegt, damit es nicht in sie eingespielt wird:\n%3"),
               QStringLiteral("Beside the database of project %1 there was a journal at %2 that is not its own. "
                              "It was set aside so that it is not played into it:\n%3"))
               .arg(projekt_, QDir::toNativeSeparators(pfad), QDir::toNativeSeparators(abgelegt)) +
           wessenText(abgelegt, {}, QStringLiteral("Es"));
}

QString ProjektReste::wessenText(const QString& abgelegt, const QStringList& journale, const QString& sie)
{
    struct stat st {};
    if (sys::statChecked(QFile::encodeName(abgelegt).constData(), &st, false) != 0)
        return {};
    const QString es = vb::text(sie, QStringLiteral("It"));
    QString text = QLatin1Char('\n') + es +
                   vb::text(QStringLiteral(" gehört dem Benutzer %1."), QStringLiteral(" belongs to the user %1."))
                       .arg(sys::ownerName(st.st_uid));
    for (const QString& j : journale) {
        struct stat js {};
        if (sys::statChecked(QFile::encodeName(j).constData(), &js, false) == 0 && js.st_uid != st.st_uid)
            text += QLatin1Char('\n') + vb::text(QStringLiteral("Das Journal %1 gehört dem Benutzer %2."),
                                                 QStringLiteral("The journal %1 belongs to the user %2."))
                                            .arg(QDir::toNativeSeparators(j), sys::ownerName(js.st_uid));
    }
    // A further name of a file (a member's hard link): only the name was
    // set aside; the file is the same under its other names.
    if (!S_ISREG(st.st_mode) || st.st_nlink < 2)
        return text;
    const QString ordner = sys::parentFolder(abgelegt);
    QStringList andere;
    const QString eigener = sys::fileName(abgelegt);
    for (const QString& name : sys::filesWhere(ordner, [&](const QString& n) { return n != eigener; })) {
        const QString pfad = joinPath(ordner, name);
        struct stat at {};
        if (sys::statChecked(QFile::encodeName(pfad).constData(), &at, false) == 0 && at.st_dev == st.st_dev &&
            at.st_ino == st.st_ino)
            andere << QDir::toNativeSeparators(pfad);
    }
    const QString namen = QString::number(st.st_nlink);
    return text + QLatin1Char('\n') + es +
           (andere.isEmpty()
                ? vb::text(QStringLiteral(" ist ein weiterer Name einer Datei mit %1 Namen, deren andere Namen nicht "
                                          "in diesem Ordner liegen: beiseitegelegt wurde nur dieser Name, die Datei "
                                          "selbst ist unverändert."),
                           QStringLiteral(" is a further name of a file with %1 names whose other names are not in "
                                          "this folder: only this name was set aside; the file itself is unchanged."))
                      .arg(namen)
                : vb::text(QStringLiteral(" ist ein weiterer Name der Datei %1, einer Datei mit %2 Namen: "
                                          "beiseitegelegt wurde nur dieser Name, die Datei selbst ist unverändert."),
                           QStringLiteral(" is a further name of the file %1, a file with %2 names: only this "
                                          "name was set aside; the file itself is unchanged."))
                      .arg(andere.join(QStringLiteral(", ")), namen));
}

} // namespace shell
