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

    bool diesesProjekt(const QString& datenbank) const; // a note's project database is the run's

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
