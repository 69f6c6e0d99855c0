// The run's life driven without its main window.

#include "ShellFixture.h"

#include "shell/Product.h"
#include "shell/Programmlauf.h"

#include "platform/vb/Errors.h"

namespace {

// What the run sees of a window: the titles of its boxes and the session end.
struct OhneFenster : Programmlauf::Fenster {
    QString titel(shell::Menuepunkt) const override { return QString(); }
    void sitzungBeenden() override { ++sitzungsenden; }
    int sitzungsenden = 0;
};

} // namespace

TEST_F(ShellTest, RunLivesFromHandOffToHandBackWithoutAWindow)
{
    build();
    OhneFenster fenster;
    Programmlauf lauf(fenster);
    vb::Guard g(shell::kProgramTitle, shell::errorPrefix());
    lauf.spracheWaehlen(g);
    ASSERT_EQ(lauf.uebernehmen(g), Programmlauf::Start::Weiter);
    lauf.arbeitskopieOeffnen(g);
    ASSERT_FALSE(g.failed());
    EXPECT_EQ(adminProg(L.user), "VELDRANO");
    EXPECT_EQ(data::runState().cnnX, lauf.cnnX());

    lauf.cnnX()->execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN],[AKT]) VALUES (99,'NEU1',false)"));
    lauf.setBOGEAENDERT(true);
    lauf.speichern();
    EXPECT_TRUE(labels(L.projectDb).contains("NEU1"));
    EXPECT_FALSE(lauf.BOGEAENDERT());

    // a second signal while the window is closing asks nothing more of it
    lauf.sitzungsende();
    lauf.sitzungsende();
    EXPECT_EQ(fenster.sitzungsenden, 1);
    int cancel = -1;
    lauf.schliessenFragen(cancel, 2);
    EXPECT_EQ(cancel, 0);

    // the window's child windows close while the project is still handed off
    QString progWhileWindowsClose;
    lauf.entladen([&](vb::Guard&) { progWhileWindowsClose = adminProg(L.user); });
    EXPECT_EQ(progWhileWindowsClose, "VELDRANO");
    EXPECT_TRUE(lauf.ended());
    EXPECT_EQ(lauf.exitCode(), 0);
    EXPECT_EQ(adminProg(L.user), "KELSTOR");
    EXPECT_FALSE(sys::fileExists(L.workingCopy));
    EXPECT_EQ(data::runState().cnnX, nullptr);
    EXPECT_TRUE(Responder::get().started().isEmpty()); // a session end starts no frame program
}
