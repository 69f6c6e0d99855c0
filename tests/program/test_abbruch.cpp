// A run killed (SIGKILL) in the middle of an evaluation or a compaction: at
// the next start, whichever answer the user gives to the interrupted-run
// question, the working copy and the project database are sound, and a
// save afterwards carries nothing broken into the project.
//
// The killed run is this test program started again as a child process,
// running the real program on the same installation over and over until
// the parent kills it at a chosen point.

#include "ProgramFixture.h"
#include "common/DbDamage.h"

#include "common/SendSignal.h"
#include "platform/db/Connection.h"
#include "platform/sys/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <cstdio>

namespace {

const char* const kArt = "VELDRANO_ABBRUCH_ART";

// The child: the program on the installation the parent named, doing one
// thing again and again.
TEST(AbgebrochenerLaufKind, DISABLED_Lauf)
{
    const QString art = qEnvironmentVariable(kArt);
    if (art.isEmpty())
        GTEST_SKIP();
    sys::setSettingsFile(qEnvironmentVariable("VELDRANO_ABBRUCH_EINSTELLUNGEN"));
    sys::setUserNameOverride(qEnvironmentVariable("VELDRANO_ABBRUCH_BENUTZER"));
    data::runState().programFolder = qEnvironmentVariable("VELDRANO_ABBRUCH_PROGRAMM");
    sys::setLocaleOverride(QStringLiteral("de"), QLatin1Char(','));
    sys::setSleepHook([](int) {});
    program::Programm programm;
    frmMAIN w(programm.verbinden());
    ASSERT_TRUE(w.Form_Load());
    if (art == QLatin1String("komprimieren")) {
        // enough rows that the compaction takes a while
        db::Connection& c = *w.cnnX();
        c.execute(QStringLiteral("BEGIN"));
        for (int i = 0; i < 40000; ++i)
            c.execute(QStringLiteral("INSERT INTO [E10] ([ID],[I1],[KEN],[RW]) VALUES (77,%1,'PM',4512398.5)").arg(i));
        c.execute(QStringLiteral("COMMIT"));
        c.execute(QStringLiteral("DELETE FROM [E10] WHERE [ID]=77 AND [I1]>=20000"));
    }
    std::printf("bereit\n");
    std::fflush(stdout);
    for (int runde = 1;; ++runde) {
        if (art == QLatin1String("berechnen")) {
            w.cnnX()->execute(QStringLiteral("UPDATE [E2] SET [BOS]=1"));
            w.mnuAUSWERTEN_Click();
            w.mnuNEUBERECHNEN_Click();
            w.stbMAIN_PanelClick(15);
        } else {
            w.mnuKOMPRIMIEREN_Click();
        }
        std::printf("runde %d\n", runde);
        std::fflush(stdout);
    }
}

// A rollback journal whose header is set: a write transaction is open.
bool heiss(const QString& db)
{
    QFile f(db + QStringLiteral("-journal"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    return f.read(8) == magic;
}

// Files a compaction leaves beside the working copy while it runs.
bool kompaktionsDatei(const QString& arbeitskopie)
{
    const QDir d(QFileInfo(arbeitskopie).absolutePath());
    return !d.entryList({QStringLiteral(".VELDRANOTEMP.mdb.*"), QStringLiteral("VELDRANOTEMP.mdb")},
                        QDir::Files | QDir::Hidden)
                .isEmpty();
}

enum class Punkt {
    Schreiben,    // while a write transaction is open (the n-th seen)
    Datei,        // while the compacted file is being written
    Ausgetauscht, // the compacted file has just taken the working copy's place
    NachDerRunde, // right after a whole round, the next one starting
};

struct Fall {
    const char* art;
    Punkt punkt;
    int n;
    const char* was;
};

const Fall kFaelle[] = {
    {"berechnen", Punkt::Schreiben, 1, "first write of the evaluation"},
    {"berechnen", Punkt::Schreiben, 6, "a later write of the evaluation"},
    {"berechnen", Punkt::NachDerRunde, 1, "between two evaluations"},
    {"komprimieren", Punkt::Datei, 1, "while the compacted file is written"},
    {"komprimieren", Punkt::Ausgetauscht, 1, "just after the compacted file took the copy's place"},
    {"komprimieren", Punkt::NachDerRunde, 1, "between two compactions"},
};

class AbgebrochenerLauf : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // the installation as the first run left it
        main->mnuBEENDEN_Click();
        ASSERT_TRUE(main->ended());
        main.reset();
    }

    // Runs the child until the point and kills it there. True when the kill
    // came at the point (not at the time-out).
    bool abbrechen(const Fall& f)
    {
        QProcess kind;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kArt), QString::fromLatin1(f.art));
        env.insert(QStringLiteral("VELDRANO_ABBRUCH_EINSTELLUNGEN"), sys::settingsFile());
        env.insert(QStringLiteral("VELDRANO_ABBRUCH_BENUTZER"), L.user);
        env.insert(QStringLiteral("VELDRANO_ABBRUCH_PROGRAMM"), L.programDir);
        kind.setProcessEnvironment(env);
        kind.setProcessChannelMode(QProcess::SeparateChannels);
        kind.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=AbgebrochenerLaufKind.DISABLED_Lauf"),
                    QStringLiteral("--gtest_also_run_disabled_tests")});
        EXPECT_TRUE(kind.waitForStarted(10000));
        QByteArray aus;
        const auto zeile = [&](const QByteArray& z) {
            while (!aus.contains(z + '\n')) {
                if (!kind.waitForReadyRead(60000))
                    return false;
                aus += kind.readAllStandardOutput();
            }
            return true;
        };
        bool getroffen = false;
        if (zeile("bereit")) {
            QElapsedTimer uhr;
            uhr.start();
            const QString kopie = L.workingCopy;
            const auto inode = [&] { return QFileInfo(kopie).fileTime(QFileDevice::FileMetadataChangeTime); };
            const QDateTime vorher = inode();
            int gesehen = 0;
            bool warHeiss = false;
            while (!getroffen && uhr.elapsed() < 60000 && kind.state() == QProcess::Running) {
                switch (f.punkt) {
                case Punkt::Schreiben: {
                    const bool h = heiss(kopie);
                    if (h && !warHeiss && ++gesehen == f.n)
                        getroffen = true;
                    warHeiss = h;
                    break;
                }
                case Punkt::Datei: getroffen = kompaktionsDatei(kopie); break;
                case Punkt::Ausgetauscht: getroffen = inode() != vorher; break;
                case Punkt::NachDerRunde: getroffen = zeile("runde 1"); break;
                }
            }
        }
        sendSignal(kind, SIGKILL);
        kind.waitForFinished(10000);
        EXPECT_NE(kind.exitStatus(), QProcess::NormalExit) << kind.readAllStandardError().toStdString();
        // the frame program hands the project over again for the next start
        db::Connection a;
        a.open(L.archivDb);
        a.execute(QStringLiteral("UPDATE [ADMIN] SET [PROG]='KELSTOR' WHERE [BENUTZER]=") + db::quote(L.user));
        return getroffen;
    }

    void pruefen(const char* art)
    {
        int amPunkt = 0, heissGeblieben = 0;
        for (const Fall& f : kFaelle) {
            if (QLatin1String(f.art) != QLatin1String(art))
                continue;
            for (const int antwort : {ui::vbYes, ui::vbNo}) {
                SCOPED_TRACE(std::string(f.was) + (antwort == ui::vbYes ? ", Ja" : ", Nein"));
                amPunkt += abbrechen(f);
                heissGeblieben += heiss(L.workingCopy) || kompaktionsDatei(L.workingCopy);
                ASSERT_TRUE(QFile::exists(L.workingCopy));
                Responder::get().wholeMessage("VELDRANO",
                                              "Programm wurde während der Ausführung unterbrochen!\n"
                                              "Soll die bis zum Abbruch vorhandenen Daten gepeichert werden?",
                                              antwort);
                frmMAIN& w = start();
                Responder::get().verify();
                ASSERT_TRUE(w.cnnX()->isOpen());
                EXPECT_EQ(dbdamage::integrity(L.workingCopy), "ok");
                EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
                EXPECT_FALSE(kompaktionsDatei(L.workingCopy));
                // and a save carries nothing broken into the project
                w.mnuSPEICHERN_Click();
                EXPECT_EQ(dbdamage::integrity(L.projectDb), "ok");
                w.mnuBEENDEN_Click();
                ASSERT_TRUE(w.ended());
                main.reset();
            }
        }
        EXPECT_GE(amPunkt, 4) << "most kills came at their point";
        EXPECT_GE(heissGeblieben, 1) << "a kill left unfinished work beside the copy";
    }
};

} // namespace

TEST_F(AbgebrochenerLauf, KilledDuringAnEvaluationBothAnswersLeaveSoundDatabases) { pruefen("berechnen"); }

TEST_F(AbgebrochenerLauf, KilledDuringACompactionBothAnswersLeaveSoundDatabases) { pruefen("komprimieren"); }
