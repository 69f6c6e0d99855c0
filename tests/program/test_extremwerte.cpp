// Extreme numbers in every height, depth and coordinate column of the
// record's grids and of the sibling databases: each case is evaluated and
// every page drawn (site plan, both sections, input page) within a time
// bound, with at most one box per evaluation command. A session end during
// such an evaluation ends the run within a second or two.
//
// The bounds are on the child's processor time, which other programs on a
// busy machine do not stretch as they stretch the clock on the wall.
//
// The cases run in a child process (this test program started again), so
// that a drawing that never ends fails its case instead of the whole run:
// the parent kills a child whose case is not done long after its bound and
// goes on with the next case in a fresh child on a fresh installation.

#include "ProgramFixture.h"
#include "common/ProcessorTime.h"
#include "common/TimeLimit.h"

#include "platform/db/Connection.h"
#include "platform/sys/Settings.h"
#include "platform/ui/Dialogs.h"
#include "common/SendSignal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

struct Spalte {
    const char* datenbank; // "" the project (its working copy), else the sibling database
    const char* tabelle;
    const char* spalte;
};

// The record's grids (record 1, its first row) and the sibling databases
// (the first row of object ID 1: B1, DPH1, INK1, GWM1).
const Spalte kProjekt[] = {
    {"", "E2", "RWMIN"},  {"", "E2", "RWMAX"}, {"", "E2", "HWMIN"}, {"", "E2", "HWMAX"}, {"", "E3", "RW"},
    {"", "E3", "HW"},     {"", "E3", "H"},     {"", "E4", "RW"},    {"", "E4", "HW"},    {"", "E4", "H"},
    {"", "E5", "RW"},     {"", "E5", "HW"},    {"", "E5", "H"},     {"", "E6", "RW"},    {"", "E6", "HW"},
    {"", "E6", "H"},      {"", "E7", "RW"},    {"", "E7", "HW"},    {"", "E7", "KOTEP"}, {"", "E7", "KOTEFO"},
    {"", "E7", "KOTEFU"}, {"", "E10", "RW"},   {"", "E10", "HW"},   {"", "E10", "H"},
};
const Spalte kTeskaro[] = {
    {"TESKARO", "E1", "RW"},   {"TESKARO", "E1", "HW"},   {"TESKARO", "E1", "H"},    {"TESKARO", "E1", "ROK"},
    {"TESKARO", "E2", "TUKS"}, {"TESKARO", "E3", "TGW"},  {"TESKARO", "E4", "TUKP"}, {"TESKARO", "E4", "HPK"},
    {"TESKARO", "E5", "VTT"},  {"TESKARO", "E6", "VTS"},  {"TESKARO", "E7", "VTV"},  {"TESKARO", "E9", "VTBI"},
    {"TESKARO", "E10", "VTP"}, {"TESKARO", "E11", "VTF"},
};
const Spalte kWeitere[] = {
    {"VUNO", "E1", "RW"},  {"VUNO", "E1", "HW"}, {"VUNO", "E1", "H"}, {"VUNO", "E2", "Z"},       {"ZEP", "E3", "KONA"},
    {"ZEP", "E3", "KOOB"}, {"ZEP", "E3", "KOV"}, {"ZEP", "A2", "Z"},  {"MILVANE", "E3", "WERT"},
};

const char* const kWerte[] = {"1e9", "-1e9", "1e30", "-1e30", "3.4e38", "-3.4e38", "1e-45", "0"};

// What the box of some cases names: the record, the object and the value.
struct Box {
    const char* fall;
    const char* woerter[3];
};
const Box kBoxen[] = {
    {"E4.H = 1e30", {"GESAMT", "B1", "1E+30"}},
    {"E7.KOTEP = -3.4e38", {"GESAMT", "GWM1", "-3,4E+38"}},
    {"E3.H = -1e9", {"GESAMT", "A-A", "-1E+09"}},
    {"TESKARO/E2.TUKS = 1e30", {"GESAMT", "B1", "1E+30"}},
};

struct Gruppe {
    const char* name;
    const Spalte* spalten;
    int n;
};
const Gruppe kGruppen[] = {
    {"projekt", kProjekt, int(std::size(kProjekt))},
    {"teskaro", kTeskaro, int(std::size(kTeskaro))},
    {"weitere", kWeitere, int(std::size(kWeitere))},
};

const Gruppe& gruppe(const QString& name)
{
    for (const Gruppe& g : kGruppen)
        if (name == QLatin1String(g.name))
            return g;
    return kGruppen[0];
}

// Case i of a group: column i / values, value i % values.
int faelle(const Gruppe& g) { return g.n * int(std::size(kWerte)); }
const Spalte& spalteVon(const Gruppe& g, int i) { return g.spalten[i / int(std::size(kWerte))]; }
const char* wertVon(int i) { return kWerte[i % int(std::size(kWerte))]; }

QString beschreibung(const Gruppe& g, int i)
{
    const Spalte& s = spalteVon(g, i);
    return QStringLiteral("%1%2.%3 = %4")
        .arg(*s.datenbank ? QString::fromLatin1(s.datenbank) + u'/' : QString(), QString::fromLatin1(s.tabelle),
             QString::fromLatin1(s.spalte), QString::fromLatin1(wertVon(i)));
}

const char* const kGruppeVar = "VELDRANO_EXTREM_GRUPPE";

// The child's lines to the parent stand out from the test framework's own.
constexpr char kMarke[] = "@@ ";

void melden(const QByteArray& zeile)
{
    std::fputs(kMarke, stdout);
    std::fputs(zeile.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The child: the program on the installation the parent named; the cases of
// a group from the one named on, each reported when done with its boxes.
TEST(ExtremwerteKind, DISABLED_Lauf)
{
    const QString name = qEnvironmentVariable(kGruppeVar);
    if (name.isEmpty())
        GTEST_SKIP();
    const Gruppe& g = gruppe(name);
    const int ab = qEnvironmentVariableIntValue("VELDRANO_EXTREM_AB");
    const bool sitzungsende = qEnvironmentVariableIsSet("VELDRANO_EXTREM_SITZUNGSENDE");
    sys::setSettingsFile(qEnvironmentVariable("VELDRANO_EXTREM_EINSTELLUNGEN"));
    sys::setUserNameOverride(qEnvironmentVariable("VELDRANO_EXTREM_BENUTZER"));
    data::runState().programFolder = qEnvironmentVariable("VELDRANO_EXTREM_PROGRAMM");
    const QString projekt = qEnvironmentVariable("VELDRANO_EXTREM_PROJEKT");
    sys::setLocaleOverride(QStringLiteral("de"), QLatin1Char(','));
    sys::setSleepHook([](int) {});
    // Every box is answered as a user who reads it and goes on would.
    QStringList boxen;
    ui::setDialogHandler([&](const ui::DialogRequest& r) {
        boxen << r.title + QStringLiteral(" | ") + QString(r.text).replace(u'\n', u' ');
        ui::DialogAnswer a;
        const int knoepfe = r.style & 7;
        a.button = knoepfe == ui::vbYesNo || knoepfe == ui::vbYesNoCancel ? ui::vbNo : ui::vbOK;
        return a;
    });
    program::Programm programm;
    frmMAIN w(programm.verbinden());
    ASSERT_TRUE(w.Form_Load());
    boxen.clear();
    melden("bereit");

    QVariant vorher;
    const Spalte* zuletzt = nullptr;
    const auto setzen = [&](const Spalte& s, const QVariant& wert) {
        const QString sql = QStringLiteral("UPDATE [%1] SET [%2]=%3 WHERE rowid=(SELECT MIN(rowid) FROM [%1] WHERE "
                                           "[ID]=1)")
                                .arg(QLatin1String(s.tabelle), QLatin1String(s.spalte),
                                     wert.isNull() ? QStringLiteral("NULL") : wert.toString());
        if (!*s.datenbank) {
            w.cnnX()->execute(sql);
            return;
        }
        db::Connection c;
        c.open(projekt + u'/' + QLatin1String(s.datenbank) + QStringLiteral(".mdb"));
        c.execute(sql);
    };
    const auto lesen = [&](const Spalte& s) {
        db::Connection eigene;
        db::Connection* c = w.cnnX();
        if (*s.datenbank) {
            eigene.open(projekt + u'/' + QLatin1String(s.datenbank) + QStringLiteral(".mdb"));
            c = &eigene;
        }
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [%2] FROM [%1] WHERE [ID]=1 ORDER BY rowid")
                    .arg(QLatin1String(s.tabelle), QLatin1String(s.spalte)),
                *c);
        return rs.isEOF() || rs.field(0).isNull() ? QVariant() : QVariant(rs.field(0).toDouble());
    };
    // One command; the boxes it showed go on the case's line.
    QStringList befehle;
    const auto befehl = [&](const char* was, const std::function<void()>& f) {
        boxen.clear();
        f();
        befehle << QStringLiteral("%1:%2").arg(QLatin1String(was)).arg(boxen.size());
        for (const QString& b : boxen)
            melden("box " + QByteArray(was) + " " + b.toUtf8());
    };
    const auto schnitt = [&](int sakt) {
        w.cnnX()->execute(QStringLiteral("UPDATE [A1] SET [SAKT]=%1 WHERE [ID]=1").arg(sakt));
    };

    for (int i = ab; i < faelle(g); ++i) {
        const Spalte& s = spalteVon(g, i);
        if (zuletzt != &s) {
            if (zuletzt)
                setzen(*zuletzt, vorher);
            vorher = lesen(s);
            zuletzt = &s;
        }
        setzen(s, QString::fromLatin1(wertVon(i)));
        melden("fall " + QByteArray::number(i));
        const ProcessorTimer arbeit;
        befehle.clear();
        if (sitzungsende) {
            // The parent ends the session while the evaluation runs; the
            // run ends once the events run again.
            w.mnuAUSWERTEN_Click();
            w.mnuNEUBERECHNEN_Click();
            melden("berechnet");
            while (!w.ended())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            melden("beendet " + QByteArray::number(ProcessorTimer::now(), 'f', 0));
            return;
        }
        schnitt(0);
        befehl("Neuberechnen", [&] {
            w.mnuAUSWERTEN_Click();
            w.mnuNEUBERECHNEN_Click();
        });
        w.stbMAIN_PanelClick(15);
        schnitt(1);
        befehl("Berechnen", [&] {
            w.mnuAUSWERTEN_Click();
            w.mnuBERECHNEN_Click();
        });
        w.stbMAIN_PanelClick(15);
        schnitt(0);
        befehl("Eingabegrafik", [&] {
            w.mnuAUSWERTEN_Click();
            w.mnuEINGABEGRAFIK_Click();
        });
        w.stbMAIN_PanelClick(15);
        melden("fertig " + QByteArray::number(i) + " " + QByteArray::number(arbeit.elapsedMs(), 'f', 0) + " " +
               befehle.join(u' ').toUtf8());
    }
    melden("alle");
}

class Extremwerte : public ShellTest {
protected:
    // A fresh installation: the first one, and one after a child was killed
    // in the middle of a case (its changes to the databases stay there).
    void installieren()
    {
        ++installation_;
        L = fixtures::buildSample(tmp.filePath(QString::number(installation_)), {QStringLiteral("MUELLER")});
        sys::setUserNameOverride(L.user);
        sys::saveSetting(QStringLiteral("KELSTOR"), QStringLiteral("Extras"), QStringLiteral("Datenbankpfad"),
                         L.frameDir);
        data::runState().programFolder = L.programDir;
    }

    // A child that is still running when the test leaves is killed.
    struct Kind : QProcess {
        ~Kind() override { beenden(*this); }
    };

    void starten(QProcess& kind, const Gruppe& g, int ab, bool sitzungsende = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kGruppeVar), QString::fromLatin1(g.name));
        env.insert(QStringLiteral("VELDRANO_EXTREM_AB"), QString::number(ab));
        if (sitzungsende)
            env.insert(QStringLiteral("VELDRANO_EXTREM_SITZUNGSENDE"), QStringLiteral("1"));
        env.insert(QStringLiteral("VELDRANO_EXTREM_EINSTELLUNGEN"), sys::settingsFile());
        env.insert(QStringLiteral("VELDRANO_EXTREM_BENUTZER"), L.user);
        env.insert(QStringLiteral("VELDRANO_EXTREM_PROGRAMM"), L.programDir);
        env.insert(QStringLiteral("VELDRANO_EXTREM_PROJEKT"), L.projectDir);
        kind.setProcessEnvironment(env);
        kind.setProcessChannelMode(QProcess::SeparateChannels);
        kind.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=ExtremwerteKind.DISABLED_Lauf"),
                    QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(kind.waitForStarted(10000));
    }

    // The child's next line, waiting at most ms; empty when none came.
    static QByteArray zeile(QProcess& kind, int ms)
    {
        QElapsedTimer uhr;
        uhr.start();
        for (;;) {
            while (!kind.canReadLine()) {
                const int rest = ms - int(uhr.elapsed());
                if (rest <= 0 || !kind.waitForReadyRead(rest))
                    return {};
            }
            const QByteArray z = kind.readLine().trimmed();
            if (z.startsWith(kMarke))
                return z.mid(int(sizeof kMarke) - 1);
        }
    }

    static void beenden(QProcess& kind)
    {
        if (kind.state() != QProcess::NotRunning) {
            sendSignal(kind, SIGKILL);
            kind.waitForFinished(10000);
        }
    }

    void pruefen(const Gruppe& g)
    {
        installieren();
        const int frist = 4000 * timeLimitFactor();
        // a case that has not ended by then never will
        const int haengt = 60000 * timeLimitFactor();
        int i = 0;
        while (i < faelle(g)) {
            Kind kind;
            starten(kind, g, i);
            if (zeile(kind, 60000 * timeLimitFactor()) != "bereit") {
                ADD_FAILURE() << "the program did not start: " << kind.readAllStandardError().toStdString();
                beenden(kind);
                return;
            }
            QStringList boxen;
            bool weiter = true;
            while (weiter && i < faelle(g)) {
                const QByteArray fall = zeile(kind, haengt);
                if (fall != "fall " + QByteArray::number(i)) {
                    ADD_FAILURE() << "expected case " << i << ", got \"" << fall.toStdString() << "\"";
                    beenden(kind);
                    return;
                }
                QElapsedTimer uhr;
                uhr.start();
                for (;;) {
                    const QByteArray z = zeile(kind, haengt - int(uhr.elapsed()));
                    if (z.startsWith("box ")) {
                        boxen << QString::fromUtf8(z.mid(4));

                        continue;
                    }
                    const QString wo = beschreibung(g, i);
                    if (z.isEmpty()) {
                        ADD_FAILURE() << wo.toStdString() << ": not done within " << haengt << " ms (killed)";

                        beenden(kind);
                        installieren();
                        weiter = false;
                    } else {
                        // "fertig <i> <processor ms> Neuberechnen:<n> Berechnen:<n> Eingabegrafik:<n>"
                        const QList<QByteArray> teile = z.split(' ');
                        EXPECT_EQ(teile.value(0), "fertig") << wo.toStdString();
                        bool zahl = false;
                        const int ms = teile.value(2).toInt(&zahl);
                        EXPECT_TRUE(zahl && ms <= frist)
                            << wo.toStdString() << ": " << teile.value(2).toStdString() << " ms of processor time, "
                            << frist << " at most";
                        for (const QByteArray& t : teile.mid(3))
                            EXPECT_LE(t.split(':').value(1).toInt(), 1)
                                << wo.toStdString() << ": more than one box in " << t.toStdString() << ":\n"
                                << boxen.join(u'\n').toStdString();
                        for (const Box& b : kBoxen) {
                            if (wo != QLatin1String(b.fall))
                                continue;
                            const QString box = boxen.value(0);
                            EXPECT_TRUE(box.startsWith(QLatin1String("Neuberechnen "))) << wo.toStdString();
                            for (const char* w : b.woerter)
                                EXPECT_TRUE(box.contains(QLatin1String(w)))
                                    << wo.toStdString() << ": the box names " << w << ": " << box.toStdString();
                        }
                    }
                    break;
                }
                boxen.clear();
                ++i;
            }
            if (weiter) {
                EXPECT_EQ(zeile(kind, haengt), "alle");
                kind.waitForFinished(10000);
            }
        }
    }

    int installation_ = 0;
};

} // namespace

TEST_F(Extremwerte, TheRecordsGridsEvaluateAndDrawEveryPageInTimeWithAtMostOneBox) { pruefen(gruppe("projekt")); }

TEST_F(Extremwerte, TheBoreholeDatabaseEvaluatesAndDrawsEveryPageInTimeWithAtMostOneBox) { pruefen(gruppe("teskaro")); }

TEST_F(Extremwerte, TheOtherSiblingDatabasesEvaluateAndDrawEveryPageInTimeWithAtMostOneBox)
{
    pruefen(gruppe("weitere"));
}

// SIGTERM while an evaluation of a borehole 1e30 m high runs (sent at
// several moments of it): the run ends as a session end, within a second or two.
TEST_F(Extremwerte, ASessionEndDuringTheEvaluationEndsTheRunWithinTwoSeconds)
{
    const Gruppe& g = gruppe("projekt");
    int fall = 0;
    while (QLatin1String(spalteVon(g, fall).tabelle) != QLatin1String("E4") ||
           QLatin1String(spalteVon(g, fall).spalte) != QLatin1String("H") || QByteArray(wertVon(fall)) != "1e30")
        ++fall;
    for (const int warten : {0, 20, 50, 100}) {
        SCOPED_TRACE(testing::Message() << "SIGTERM " << warten << " ms into the evaluation");
        installieren();
        Kind kind;
        starten(kind, g, fall, true);
        ASSERT_EQ(zeile(kind, 60000 * timeLimitFactor()), "bereit");
        ASSERT_EQ(zeile(kind, 10000 * timeLimitFactor()), "fall " + QByteArray::number(fall));
        QThread::msleep(warten);
        const double beiSignal = processorTimeMsOf(kind.processId());
        ASSERT_GE(beiSignal, 0);
        sendSignal(kind, SIGTERM);
        // "beendet <processor ms>" once the run has ended; the child's
        // processor time, as a busy machine does not stretch it
        QByteArray z = zeile(kind, 60000 * timeLimitFactor());
        if (z == "berechnet")
            z = zeile(kind, 60000 * timeLimitFactor());
        const bool geendet = kind.waitForFinished(60000 * timeLimitFactor());
        beenden(kind);
        ASSERT_TRUE(z.startsWith("beendet ")) << z.toStdString() << kind.readAllStandardError().toStdString();
        EXPECT_LE(z.mid(8).toDouble() - beiSignal, 2000 * timeLimitFactor())
            << "ms of processor time from SIGTERM to the run's end";
        EXPECT_TRUE(geendet);
        EXPECT_EQ(kind.exitStatus(), QProcess::NormalExit) << kind.readAllStandardError().right(3000).toStdString();
    }
}
