#pragma once

#include "shell/Stand.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace shell {

// What the user's saves cut off by their process's end left beside a
// project database: removed where the user's note shows it to be a save's
// own, set aside and named otherwise. Seen to by a start while no other
// run has the project open.
class ProjektReste {
public:
    // stand: the user's note on a run of datenbank, the database of the
    // project called projekt.
    ProjektReste(Stand stand, QString datenbank, QString projekt);

    // Seen to under the project's lock; what was set aside, said for the
    // user once the lock is let go. Nothing is removed or set aside where
    // the note cannot be read or the lock is held.
    QStringList aufraeumen() const;

    // whose the file set aside at abgelegt is (and the journals that went
    // with it), and the other names it has beside it; sie: the German
    // pronoun of what is named ("Sie" a file, "Es" a journal)
    static QString wessenText(const QString& abgelegt, const QStringList& journale = {},
                              const QString& sie = QStringLiteral("Sie"));

private:
    // What was found at the copies' names.
    struct Kopien {
        QStringList fremde;          // not a save's own: set aside
        bool verdraengteWeg = false; // a file a save displaced was removed
        bool geklaert = true;        // all of the saves' own were removed
    };
    // The landings of this project's saves the note keeps; false where it
    // cannot be read.
    bool dieseLandungen(QList<Stand::Landung>& landungen) const;
    QStringList unterSperre(const QStringList& kopien, const QStringList& journale,
                            const QList<Stand::Landung>& landungen) const;
    // The digests of the files the saves displaced that may go, geschrieben
    // being what the saves wrote, stehend the save's own file that stands
    // at the name.
    static QSet<QByteArray> verdraengteDateien(const QList<Stand::Landung>& landungen,
                                               const QSet<QByteArray>& geschrieben, const QByteArray& stehend);
    Kopien kopienKlaeren(const QStringList& kopien, const QSet<QByteArray>& geschrieben,
                         const QSet<QByteArray>& verdraengte) const;
    // The journals at the project's name, where a save's own file stands
    // there: gone, taken along (*mit) or set aside (said in *gemeldet).
    void journaleKlaeren(const Kopien& k, const QStringList& journale, QByteArrayList* mit,
                         QStringList* gemeldet) const;
    QString fremdeResteText(const QString& pfad, const QString& abgelegt, const QStringList& journale) const;
    QString fremdesJournalText(const QString& pfad, const QString& abgelegt) const;

    Stand stand_;
    QString datenbank_, ordner_, projekt_;
};

} // namespace shell
