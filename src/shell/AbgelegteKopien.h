#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace shell {

// The working copies of other projects' interrupted runs, put aside in the
// user's folder beside the working copy: each with its note and journal,
// under a name that says its project, never over an earlier one, and
// offered again at a start on that project. A project is known by what its
// path leads to: a link to its folder or another spelling of its path is
// the project.
class AbgelegteKopien {
public:
    // arbeitskopie: the working copy, in the user's folder; projekt: the
    // project database of the run.
    AbgelegteKopien(QString arbeitskopie, QString projekt);

    static QString standZu(const QString& kopie); // the note beside a copy
    // The one bound of every note, as read and as written: room for the
    // landings of several hundred saves cut off where no start could clear them.
    static constexpr qint64 kStandGrenze = 65536;
    // A note's bytes, read whole; empty where nothing is there. Throws
    // vb::RuntimeError naming it where something is there that cannot be
    // read so.
    static QByteArray standText(const QString& stand);
    // A note's lines, empty where there is none or it cannot be read.
    static QList<QByteArray> standZeilen(const QString& stand);
    // A note's landings, each as a line without its end that names its
    // project ("landet <written> <displaced or -> <project>"): a landing
    // the note keeps without one is that of the project its first line names.
    static QList<QByteArray> landungen(const QList<QByteArray>& zeilen);
    // text's lines but its landings, then landungen (as landungen gives
    // them): those of the project its first line names without it, as
    // earlier notes keep them.
    static QByteArray mitLandungen(const QByteArray& text, const QList<QByteArray>& landungen);
    // text as the note at stand; false (errno) where it is not written: one
    // past the bound never is.
    static bool standErsetzen(const QString& stand, const QByteArray& text);
    static QString standProjekt(const QString& stand);          // the project database a note names, empty where none
    bool diesesProjekt(const QString& datenbank) const;         // a note's project database is the run's

    // The working copy of datenbank's run put aside with its note and
    // journal; gives where it lies now. Throws vb::RuntimeError where it
    // cannot be, the working copy left where it was. The landings of the
    // note stay beside the working copy: they are the user's, whatever
    // project the next run opens.
    QString beiseitelegen(const QString& datenbank) const;
    QString beiseitegelegt() const;                    // the copy put aside for the run's project, or empty
    // that copy as the working copy, with its note and the landings the user's note keeps
    void zuruecknehmen(const QString& abgelegt) const;
    static void verwerfen(const QString& abgelegt);    // that copy and its note removed

private:
    QString arbeitskopie_, projekt_;
};

} // namespace shell
