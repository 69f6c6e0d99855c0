// A sibling database in WAL mode, kept open by another program: what that
// program commits into the -wal is drawn by the next Neuberechnen, as SQLite
// reads the database then, before any checkpoint brings it into the file.
// A commit that the drawing's read of a sibling meets is waited for, then drawn.

#include "ProgramFixture.h"
#include "common/AtWaitNotice.h"
#include "shell/AdminShell.h"
#include "shell/WriteAtTheRead.h"

#include "graphics/Statusfeld.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/StatusBar.h"
#include "sections/mdiSEITE2.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

class GeschwisterWal : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        main->cnnX()->execute("UPDATE [E2] SET [BOS]=1 WHERE [ID]=1");
        main->showNormal();
        main->resize(1400, 950);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }

    // The pages closed by their panel, if open, then Neuberechnen chosen by
    // the keys; the texts of the new section page's picture.
    QStringList neuberechnen()
    {
        if (!pages().isEmpty()) {
            ui::StatusPanel* schliessen = main->stbMAIN->Panels(graphics::Statusfeld::SCHLIESSEN);
            QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              schliessen->mapTo(main.get(), schliessen->rect().center()));
            EXPECT_TRUE(QTest::qWaitFor([&] { return pages().isEmpty(); }, 5000));
        }
        chooseFromTheMenu(Qt::Key_A, "mnuNEUBERECHNEN");
        QStringList texte;
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (auto* s = qobject_cast<mdiSEITE2*>(sub->widget()))
                for (const ui::Primitive& p : s->picBILD21->primitives())
                    if (p.kind == ui::Primitive::Kind::Text)
                        texte << p.text;
        return texte;
    }
};

// The shell keeps its connection, so neither it nor the program's own
// connections checkpoint the -wal: the main file stays as it was. Either the
// commit is appended to the -wal, or the -wal begins anew over its old
// frames (after a full checkpoint), its size and its file header unchanged
// by the second commit.
TEST_F(GeschwisterWal, ACommitIntoTheWalOfAnotherProgramIsDrawnByTheNextNeuberechnen)
{
    struct Fall {
        const char* name;
        const char* vorher; // after WAL mode, before the first commit
    };
    const Fall faelle[] = {
        {"appended", ""},
        {"over the frames of a restarted -wal",
         "CREATE TABLE [FUELLE] (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<100) "
         "INSERT INTO [FUELLE] SELECT randomblob(3000) FROM n; DROP TABLE [FUELLE]; "
         "PRAGMA wal_checkpoint(RESTART);"},
    };
    const QString teskaro = L.sibling(QStringLiteral("TESKARO"));
    const QByteArray ablage = [&] {
        QFile f(teskaro);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(ablage.isEmpty());
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        {
            QFile z(teskaro);
            ASSERT_TRUE(z.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(z.write(ablage), ablage.size());
        }
        AdminShell shell(teskaro);
        ASSERT_TRUE(shell.run(".load " VELDRANO_BIN_DIR "/vbtext\nPRAGMA journal_mode=WAL; PRAGMA "
                              "wal_autocheckpoint=0;\n" +
                              QByteArray(f.vorher)))
            << shell.said().toStdString();
        ASSERT_TRUE(shell.run("UPDATE [E2] SET [NEBB]='WALDREI' WHERE [ID]=1 AND [I1]=1;"))
            << shell.said().toStdString();
        QStringList texte = neuberechnen();
        ASSERT_TRUE(texte.join(u'|').contains(QStringLiteral("WALDREI"))) << texte.join(u'|').toStdString();
        const QByteArray datei = [&] {
            QFile d(teskaro);
            return d.open(QIODevice::ReadOnly) ? d.readAll() : QByteArray();
        }();

        ASSERT_TRUE(shell.run("UPDATE [E2] SET [NEBB]='WALVIER' WHERE [ID]=1 AND [I1]=1;"))
            << shell.said().toStdString();
        texte = neuberechnen();
        EXPECT_TRUE(texte.join(u'|').contains(QStringLiteral("WALVIER"))) << texte.join(u'|').toStdString();
        EXPECT_FALSE(texte.join(u'|').contains(QStringLiteral("WALDREI")));
        // Nothing checkpointed: the commit stands in the -wal only.
        QFile d(teskaro);
        ASSERT_TRUE(d.open(QIODevice::ReadOnly));
        EXPECT_EQ(d.readAll(), datei);
        EXPECT_GT(QFileInfo(teskaro + "-wal").size(), 0);
        ASSERT_TRUE(shell.quit());
    }
}

// Another program writes into TESKARO.mdb just as the drawing reads it.
// Wherever the read meets the write under way (each statement of the check
// of the file before the drawing opens it, the open, its rows), the drawing
// waits as every read does, showing the wait after a moment, and draws what
// was committed; no box.
TEST_F(GeschwisterWal, ACommitTheDrawingsReadOfASiblingMeetsIsWaitedForAndDrawn)
{
    const QString teskaro = L.sibling(QStringLiteral("TESKARO"));
    // each attempt at SQLite's shared lock on the file in turn, until one past the last
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        ASSERT_LT(nth, 100);
        const QByteArray wert = "SPERRE" + QByteArray::number(nth);
        WriteAtTheRead writer(teskaro, nth, "UPDATE [E2] SET [NEBB]='" + wert + "' WHERE [ID]=1 AND [I1]=1;");
        ASSERT_TRUE(writer.loaded()) << writer.said().toStdString();
        AtWaitNotice notice([&](QDialog&) { writer.commit(); });
        const QStringList texte = neuberechnen();
        Responder::get().verify(); // no box
        if (!writer.begun()) {
            EXPECT_GT(nth, 2) << "the check reads the file more than once";
            break;
        }
        EXPECT_TRUE(notice.ran());
        EXPECT_TRUE(writer.commit()) << writer.said().toStdString();
        EXPECT_TRUE(texte.join(u'|').contains(QString::fromLatin1(wert))) << texte.join(u'|').toStdString();
    }
}

} // namespace
