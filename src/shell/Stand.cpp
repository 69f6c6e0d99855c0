/*
 * Keeps a user's note on a run: a text whose first line is the percent-encoded path of the project
 * database, followed by digests, an optional line on the project's file and the landings of saves.
 * Landings may belong to several projects and are carried over when the rest of the note is
 * rewritten or dropped. Where losing one would matter the note is read through text, which throws,
 * so that an unreadable note is not taken for an empty one. projektVon and digests read through
 * zeilen, which treats both alike. Changes are written by ersetzen, which replaces the whole file.
 */
#include "shell/Stand.h"

#include "platform/sys/Files.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace shell {

namespace {

bool istLandung(const QByteArray& zeile) { return zeile.startsWith("landet "); }

// A landing as short as a note keeps one of its own project: "landet", the
// written digest and "-".
constexpr qint64 kKuerzesteLandung = 7 + 64 + 2 + 1;
// A project database as a landing names it: a path, each byte percent-encoded.
constexpr qint64 kLaengsteKennung = 3 * (PATH_MAX - 1);
// The lines before the landings: the project, three digests, its file.
constexpr qint64 kLaengsterKopf = kLaengsteKennung + 1 + 3 * 65 + 128;

} // namespace

// Landings of the note's own project are kept without its path, so a note within kGrenze can grow
// when its first line comes to name another project. At 74 bytes for the shortest landing it holds
// at most kGrenze / 74 of them, and each may gain a space and a full path. Reading must allow for
// that growth, or such a note could no longer be read.
const qint64 Stand::kLeseGrenze = kGrenze + kGrenze / kKuerzesteLandung * (1 + kLaengsteKennung) + kLaengsterKopf;

// If just one of the two databases exists they cannot be the same. If neither does, the file names
// must match, and the folders must lead to one place or the cleaned paths be equal: "/p/./a.db"
// and "/p/a.db" agree even when "/p" is gone too.
bool einProjekt(const QString& datenbank, const QString& eigene)
{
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

Stand::Stand(const QString& kopie, QString projekt) : datei_(zu(kopie)), projekt_(std::move(projekt)) {}

// Cuts exactly four characters, so kopie must end in a dot and three letters: "x.abc" gives
// "x.stand".
QString Stand::zu(const QString& kopie) { return kopie.left(kopie.size() - 4) + QStringLiteral(".stand"); }

// A missing note is an empty text; any other failure, including a path that is no regular file or
// a note past the bound, throws.
QByteArray Stand::text(const QString& stand)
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
    QByteArray text;
    char buf[65536];
    // The loop runs on at exactly kLeseGrenze bytes, so a note of that size is accepted and a
    // longer one is noticed without being read to its end.
    while (text.size() <= kLeseGrenze) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            sys::raiseOsError(errno, stand);
        if (n == 0)
            break;
        text.append(buf, qsizetype(n));
    }
    if (text.size() > kLeseGrenze)
        sys::raiseWrongPath(
            QStringLiteral("Die Datei"), QStringLiteral("The file"), stand,
            vb::text(QStringLiteral("ist größer als %1 Bytes"), QStringLiteral("is larger than %1 bytes"))
                .arg(kLeseGrenze));
    return text;
}

QList<QByteArray> Stand::zeilen(const QString& stand)
{
    try {
        const QByteArray t = text(stand);
        return t.isEmpty() ? QList<QByteArray>() : t.split('\n');
    } catch (const vb::RuntimeError&) {
        return {};
    }
}

// Brings landings to one form of four words: a line of three belongs to the note's own project and
// gets the first line appended, so "landet D -" under "P" becomes "landet D - P". Paths are
// percent-encoded and hold no space, which is why splitting at spaces works. Lines of another
// shape are dropped.
QList<QByteArray> Stand::landungsZeilen(const QList<QByteArray>& zeilen)
{
    QList<QByteArray> out;
    // repeats told apart by hashing: a note may hold a hundred thousand lines
    QSet<QByteArray> gesehen;
    for (const QByteArray& z : zeilen) {
        if (!istLandung(z))
            continue;
        const QList<QByteArray> w = z.split(' ');
        if ((w.size() != 3 && w.size() != 4) || w[1].size() != 64 || (w.size() == 4 && w[3].isEmpty()))
            continue;
        const QByteArray l = w.size() == 4 ? z : z + ' ' + zeilen[0];
        if (erstesMal(gesehen, l))
            out << l;
    }
    return out;
}

// The reverse of landungsZeilen: keeps the other lines of text, replaces its landings by the given
// ones and shortens those of the project in the first line.
QByteArray Stand::mitLandungen(const QByteArray& text, const QList<QByteArray>& landungen)
{
    QByteArray out;
    for (const QByteArray& z : text.split('\n'))
        if (!z.isEmpty() && !istLandung(z))
            out += z + '\n';
    // The leading space makes the whole last word match, so a path that merely ends in this one is
    // not shortened.
    const QByteArray eigene = ' ' + text.left(text.indexOf('\n'));
    for (const QByteArray& l : landungen)
        out += (l.endsWith(eigene) ? l.chopped(eigene.size()) : l) + '\n';
    return out;
}

// False leaves the reason in errno where the text is too large. The size is checked first, as a
// note that text would refuse to read must not take the place of a readable one.
bool Stand::ersetzen(const QString& stand, const QByteArray& text)
{
    if (text.size() > kLeseGrenze) {
        errno = EFBIG;
        return false;
    }
    sys::ReplacementFile out(stand);
    return out.open() && out.file().write(text) == text.size() &&
           out.commit(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString Stand::projektVon(const QString& stand)
{
    // A first line ended by a newline already splits into two entries, the second empty. A single
    // entry is an empty or cut-off note and names no project.
    const QList<QByteArray> lines = zeilen(stand);
    return lines.size() < 2 ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(lines[0]));
}

QByteArray Stand::kennung() const { return projekt_.toUtf8().toPercentEncoding(); }

bool Stand::diesesProjekt(const QString& datenbank) const { return einProjekt(datenbank, projekt_); }

QString Stand::projektAus(const Landung& l) { return QString::fromUtf8(QByteArray::fromPercentEncoding(l.projekt)); }

// Empty for an unreadable note as for one of another project. projektdatei may be null and is left
// as it was where no valid line for it is found.
QList<QByteArray> Stand::digests(std::optional<sys::FileState>* projektdatei) const
{
    const QList<QByteArray> lines = zeilen(datei_);
    // A kept copy of another project's run knows nothing of this one.
    if (lines.size() < 2 || !diesesProjekt(QString::fromUtf8(QByteArray::fromPercentEncoding(lines[0]))))
        return {};
    QList<QByteArray> out;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray d = QByteArray::fromHex(lines[i]);
        // fromHex skips characters that are not hex digits, so both lengths are checked: 64
        // characters giving 32 bytes can only be hex digits throughout.
        if (d.size() == 32 && lines[i].size() == 64)
            out << d;
        const QList<QByteArray> w = lines[i].split(' ');
        bool ok[4] = {};
        if (projektdatei && w.size() == 5 && w[0] == "datei") {
            sys::FileState p;
            p.device = w[1].toULongLong(&ok[0]);
            p.inode = w[2].toULongLong(&ok[1]);
            p.group = w[3].toUInt(&ok[2]);
            // Written and read in octal: "640" becomes 0640. A value above 0777 would carry more
            // than permission bits, and the whole line is then ignored.
            const unsigned modus = w[4].toUInt(&ok[3], 8);
            p.mode = S_IFREG | modus;
            if (ok[0] && ok[1] && ok[2] && ok[3] && modus <= 0777)
                *projektdatei = p;
        }
    }
    return out;
}

QByteArray Stand::textMit(const QList<QByteArray>& digests, const std::optional<sys::FileState>& projektdatei,
                          const QList<Landung>& landungen) const
{
    QByteArray text = kennung() + '\n';
    for (const QByteArray& d : digests)
        text += d.toHex() + '\n';
    if (const std::optional<sys::FileState>& d = projektdatei)
        text += "datei " + QByteArray::number(d->device) + ' ' + QByteArray::number(d->inode) + ' ' +
                QByteArray::number(d->group) + ' ' + QByteArray::number(d->mode & 0777, 8) + '\n';
    // what the next start may remove of what a save leaves at a copy's name
    return mitLandungen(text, zeilenVon(landungen));
}

bool Stand::schreiben(const QList<QByteArray>& digests, const std::optional<sys::FileState>& projektdatei,
                      const QList<Landung>& landungen) const
{
    return ersetzen(textMit(digests, projektdatei, landungen));
}

// An empty displaced digest is written as "-", so that the words keep their places; landungenAus
// reads a word not 64 long as empty again.
QList<QByteArray> Stand::zeilenVon(const QList<Landung>& landungen)
{
    QList<QByteArray> zeilen;
    for (const Landung& l : landungen)
        zeilen << "landet " + l.geschrieben.toHex() + ' ' +
                      (l.verdraengt.isEmpty() ? QByteArray("-") : l.verdraengt.toHex()) + ' ' + l.projekt;
    return zeilen;
}

QList<Stand::Landung> Stand::landungen() const { return landungenAus(text(datei_)); }

QList<Stand::Landung> Stand::landungenAus(const QByteArray& text)
{
    QList<Landung> out;
    QSet<Landung> gesehen;
    for (const QByteArray& z : landungsZeilen(text.split('\n'))) {
        const QList<QByteArray> w = z.split(' ');
        const Landung l{QByteArray::fromHex(w[1]), w[2].size() == 64 ? QByteArray::fromHex(w[2]) : QByteArray(), w[3]};
        // Lines that differ as text can still be one landing, such as hex digits in upper and
        // lower case, so repeats are sorted out again after decoding.
        if (erstesMal(gesehen, l))
            out << l;
    }
    return out;
}

// The landings left once beendet is done with. If one save wrote X and a later one displaced X by
// Y, ending the later one keeps its landing, now last, as long as the earlier one is noted.
QList<Stand::Landung> Stand::ohne(const Landung& beendet) const
{
    QList<Landung> out = landungen();
    out.removeAll(beendet);
    // The file it displaced was an earlier save's, whose displaced file
    // may go only once the file standing is known as a save's own.
    for (const Landung& l : out)
        if (!beendet.verdraengt.isEmpty() && l.projekt == beendet.projekt && l.geschrieben == beendet.verdraengt)
            return out << beendet;
    return out;
}

// Takes the given landings out and leaves the rest of the note as it stands. A failed write is not
// reported; the old landings then simply remain for a later start.
void Stand::geklaert(const QList<Landung>& geklaert) const
{
    try {
        const QByteArray t = text(datei_);
        QList<Landung> bleiben = landungenAus(t);
        const QSet<Landung> weg(geklaert.begin(), geklaert.end());
        bleiben.removeIf([&](const Landung& l) { return weg.contains(l); });
        ersetzen(mitLandungen(t, zeilenVon(bleiben)));
    } catch (const vb::RuntimeError&) {
        // not read: it keeps them all
    }
}

bool Stand::loeschen() const
{
    QList<Landung> l;
    try {
        l = landungen();
    } catch (const vb::RuntimeError&) {
        // Its landings are not known: it stays, and names no project to any reader.
        return true;
    }
    // Without landings the file can go, and one already missing counts as deleted. Otherwise it
    // shrinks to the project and the landings, which drops the digests and the file's line. The
    // landings were read with their full paths, so a first line that changes here does not assign
    // them to another project.
    if (l.isEmpty())
        return sys::unlinkChecked(QFile::encodeName(datei_).constData()) == 0 || errno == ENOENT;
    return ersetzen(mitLandungen(kennung() + '\n', zeilenVon(l)));
}

QString Stand::nichtNotierbar(const QList<QByteArray>& digests, const std::optional<sys::FileState>& projektdatei) const
{
    // The note as the landing will write it, with one more digest and landing
    // than may be needed.
    try {
        // Only the length of d counts: the extra digest takes 65 bytes and the extra landing,
        // shortened as the project's own, 137. The sum is held against kGrenze, not the larger
        // bound for reading.
        const QByteArray d(32, '\0');
        if (textMit(digests + QList<QByteArray>{d}, projektdatei, landungen() << Landung{d, d, kennung()}).size() >
            kGrenze)
            return vollText();
    } catch (const vb::RuntimeError& e) {
        return e.description();
    }
    return {};
}

// Reads the landings again to name their projects, each once, by folder and full path: "b
// (/a/b/c.db)". If that read fails, the message goes out without names instead of raising a second
// error.
QString Stand::vollText() const
{
    QString text =
        vb::text(QStringLiteral("Sie ist voll mit dem, was abgebrochene Speichervorgänge neben Projektdatenbanken "
                                "gelassen haben: das entfernt erst der nächste Programmstart für das jeweilige "
                                "Projekt, während kein anderer Benutzer es geöffnet hat."),
                 QStringLiteral("It is full of what interrupted saves left beside project databases: that is "
                                "removed only by the next start on each such project while no other user has it "
                                "open."));
    // so that the user knows which starts to ask for
    QStringList projekte;
    try {
        QSet<QString> genannte;
        for (const Landung& l : landungen()) {
            const QString datenbank = projektAus(l);
            const QString genannt = sys::fileName(sys::parentFolder(datenbank)) + QStringLiteral(" (") +
                                    QDir::toNativeSeparators(datenbank) + QLatin1Char(')');
            if (erstesMal(genannte, genannt))
                projekte << genannt;
        }
    } catch (const vb::RuntimeError&) {
    }
    if (projekte.isEmpty())
        return text;
    return text + QLatin1Char('\n') +
           vb::text(QStringLiteral("Projekte mit solchen Resten: %1."),
                    QStringLiteral("Projects with such leftovers: %1."))
               .arg(projekte.join(QStringLiteral(", ")));
}

} // namespace shell
