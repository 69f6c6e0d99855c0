#pragma once

#include "platform/sys/Files.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace shell {

// True the first time v is met (repeats told apart by hashing, not by
// searching what was kept).
template <class T>
bool erstesMal(QSet<T>& gesehen, const T& v)
{
    const qsizetype vorher = gesehen.size();
    gesehen.insert(v);
    return gesehen.size() != vorher;
}

// Whether two paths name one project database. A project is known by what
// its path leads to: a link to its folder or another spelling of its path
// is the project, a name now given to another project's folder is not.
bool einProjekt(const QString& datenbank, const QString& eigene);

// The note beside a working copy (VELDRANO.stand), and beside each copy put
// aside: the project database its run took, the digests that database may
// have without another run's change, where known its file and rights, and
// the landings of saves not cleared yet, of every project the user's runs
// opened. The start, the save and the copies put aside read and write it
// here alone.
//
// Its lines: the project database, percent-encoded; one digest a line, in
// hex; "datei <device> <inode> <group> <mode>"; and for each landing
// "landet <written> <displaced or -> <project>", without its project where
// that is the one the first line names.
class Stand {
public:
    // A save's landing: the digests of the file it writes and of the one it
    // displaces (empty where that is not known), and its project's database
    // as the note spells it.
    struct Landung {
        QByteArray geschrieben, verdraengt, projekt;
        bool operator==(const Landung&) const = default;
        friend size_t qHash(const Landung& l, size_t seed = 0)
        {
            return qHashMulti(seed, l.geschrieben, l.verdraengt, l.projekt);
        }
    };

    // The note of kopie (the working copy, or a copy put aside) on a run of
    // the project database projekt.
    Stand(const QString& kopie, QString projekt);

    static QString zu(const QString& kopie); // the note beside a copy

    // What a save lets the note grow to, as the save writes it: room for the
    // landings of several hundred saves cut off where no start could clear them.
    static constexpr qint64 kGrenze = 65536;
    // What is read and written: a note a save let grow to kGrenze once a
    // start on another project names every landing's project in it, each
    // as long as a path can be.
    static const qint64 kLeseGrenze;

    // A note's bytes, read whole; empty where nothing is there. Throws
    // vb::RuntimeError naming it where something is there that cannot be
    // read so.
    static QByteArray text(const QString& stand);
    // A note's lines, empty where there is none or it cannot be read.
    static QList<QByteArray> zeilen(const QString& stand);
    // A note's landings, each as a line without its end that names its
    // project: a landing kept without one is that of the project the first
    // line names.
    static QList<QByteArray> landungsZeilen(const QList<QByteArray>& zeilen);
    // text's lines but its landings, then landungen (as landungsZeilen gives
    // them): those of the project its first line names without it, as
    // earlier notes keep them.
    static QByteArray mitLandungen(const QByteArray& text, const QList<QByteArray>& landungen);
    // text as the note at stand; false (errno) where it is not written: one
    // past kLeseGrenze never is.
    static bool ersetzen(const QString& stand, const QByteArray& text);
    static QString projektVon(const QString& stand); // the project database a note names, empty where none

    const QString& datei() const { return datei_; }
    QByteArray kennung() const;                         // the run's project as a landing names it
    bool diesesProjekt(const QString& datenbank) const; // a note's project database is the run's
    bool diesesProjekts(const Landung& l) const { return diesesProjekt(projektAus(l)); }

    // The digests the note keeps of the run's project; empty where it is
    // not known. *projektdatei, where given, what it says of the project's file.
    QList<QByteArray> digests(std::optional<sys::FileState>* projektdatei = nullptr) const;
    // The note of the run's project with digests, its file and landungen.
    QByteArray textMit(const QList<QByteArray>& digests, const std::optional<sys::FileState>& projektdatei,
                       const QList<Landung>& landungen) const;
    // That note written; false (errno) where it is not.
    bool schreiben(const QList<QByteArray>& digests, const std::optional<sys::FileState>& projektdatei,
                   const QList<Landung>& landungen) const;
    bool ersetzen(const QByteArray& text) const { return ersetzen(datei_, text); }

    // The landings the note keeps, of every project. Throws where the note
    // is there but cannot be read: what they are is not known then.
    QList<Landung> landungen() const;
    static QList<Landung> landungenAus(const QByteArray& text);
    // The note's landings without that of a save that ended, unless a
    // landing before it is cleared only through it.
    QList<Landung> ohne(const Landung& beendet) const;
    // The note without those landings: a start has seen to what they left.
    void geklaert(const QList<Landung>& geklaert) const;
    // The note goes, but for the landings it keeps; false (errno) where it
    // still names what it named.
    bool loeschen() const;

    // Why the note cannot take the landing of one more save of the run, which
    // then does not begin; empty where it can.
    QString nichtNotierbar(const QList<QByteArray>& digests, const std::optional<sys::FileState>& projektdatei) const;
    // Why the note takes no more landings, with the projects whose next
    // start clears them.
    QString vollText() const;

private:
    static QList<QByteArray> zeilenVon(const QList<Landung>& landungen);
    static QString projektAus(const Landung& l);

    QString datei_, projekt_;
};

} // namespace shell
