// The CAD export from the program: the dialog's choices, the written file
// read back by an independent reader (orientation, layers, header), a second
// export, and the failures that must write nothing.

#include "ExportFixture.h"

#include "common/OwnFileSystem.h"
#include "common/WindowInput.h"
#include "plan/mdiESEITE1.h"
#include "platform/ui/Label.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QKeyEvent>
#include <QScreen>
#include <QTest>

namespace {

double winkelAbstand(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

double x(const QJsonValue& p) { return p.toArray().at(0).toDouble(); }

// Annotations of the site plan of record 1, in world metres, with both axes
// normal and equal scales: an arc from 0 to 90 degrees, a text at 30
// degrees, a text hanging below its point and a polyline label on a side
// rising at 45 degrees.
void anmerkungen(db::Connection& c)
{
    c.execute("INSERT INTO [G3] ([ID],[IDOBJEKT],[KEN],[LFDNR],[MPX],[MPY],[R],[AL1],[AL2],[LB],[LA],"
              "[LAGEPFEIL],[FB]) VALUES (1,11,0,2,4512330,5345800,10,0,90,0.25,0,0,12)");
    c.execute("INSERT INTO [G1] ([ID],[IDOBJEKT],[KEN],[LFDNR],[XP],[YP],[TXT],[SA],[SG],[SF],[SK],[SU],[FB],"
              "[WI],[ARX],[ARY]) VALUES (1,11,0,2,4512360,5345790,'Dreissig','Arial',10,false,false,false,0,"
              "30,0,1)");
    c.execute("INSERT INTO [G1] ([ID],[IDOBJEKT],[KEN],[LFDNR],[XP],[YP],[TXT],[SA],[SG],[SF],[SK],[SU],[FB],"
              "[WI],[ARX],[ARY]) VALUES (1,11,0,3,4512400,5345770,'Hängt µ²° {s,3}ß','Arial',10,false,false,"
              "false,0,0,0,0)");
    c.execute("INSERT INTO [G2_1] ([ID],[IDOBJEKT],[KEN],[LFDNR],[TXT],[LA],[LB],[FB],[PTYP],[PSTYP],[PSIT],"
              "[PNR],[LAGETEXT],[LAGEPFEIL]) VALUES (1,11,0,1,'Schraeg',0,0.25,0,0,0,0,0,10,0)");
    c.execute("INSERT INTO [G2_2] ([ID],[IDOBJEKT],[LFDNR],[PKTNR],[KEN],[PX],[PY]) VALUES "
              "(1,11,1,0,'W',4512300,5345760)");
    c.execute("INSERT INTO [G2_2] ([ID],[IDOBJEKT],[LFDNR],[PKTNR],[KEN],[PX],[PY]) VALUES "
              "(1,11,1,1,'W',4512320,5345780)");
}

// No program of the desktop takes the written drawing: the user is told
// where it was written, in the run's language, and the file is there, whole.
TEST_F(ExportTest, NoProgramOpensTheDrawingSaysWhereItWasWritten)
{
    seitenZeigen();
    aktivieren("mdiSEITE1");
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    QStringList handed;
    sys::setOpenDocumentHook([&](const QString& p) {
        handed << p;
        return false;
    });
    const struct {
        bool englisch;
        const char* datei;
        const char* text;
    } faelle[] = {
        {false, "plan.dxf", "Kein Programm hat die Zeichnung geöffnet. Sie wurde gespeichert als\n"},
        {true, "plan_en.dxf", "No program opened the drawing. It was saved as\n"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.datei);
        vb::setEnglish(fall.englisch);
        const QString ziel = datei(QString::fromUtf8(fall.datei));
        Responder::get().file("AutoCAD-Export", ziel);
        Responder::get().message("AutoCAD-Export", QString::fromUtf8(fall.text), ui::vbOK,
                                 ui::vbOKOnly | ui::vbInformation);
        ui::StatusPanel* panel = main->stbMAIN->Panels(14);
        clickWindowAt(panel, panel->rect().center());
        frmACAD* f = frmACAD::geladen();
        ASSERT_NE(f, nullptr);
        QTest::mouseClick(f->cmdJA, Qt::LeftButton);
        EXPECT_EQ(frmACAD::geladen(), nullptr);
        ASSERT_EQ(handed.value(handed.size() - 1).toStdString(), ziel.toStdString());
        EXPECT_EQ(Responder::get().pending(), 0);
        EXPECT_TRUE(Responder::get().shown().last().text.endsWith(QDir::toNativeSeparators(ziel)));
        EXPECT_FALSE(entitaeten(dxfLesen(ziel)).isEmpty());
    }
    vb::setEnglish(false);
    sys::setOpenDocumentHook({});
}

} // namespace

TEST_F(ExportTest, SitePlanStandsRightSideUpOnItsLayerWithItsAnnotationsTurnedAsOnScreen)
{
    seitenZeigen(anmerkungen);
    aktivieren("mdiSEITE1");
    auto* plan = seite<mdiSEITE1>("mdiSEITE1");
    const QString ziel = datei("plan.dxf");
    QWidget* kept = nullptr;
    exportieren(Wahl::Ja, ziel, &kept);
    EXPECT_EQ(kept, plan);
    EXPECT_FALSE(plan->BOGR); // JA: the whole picture

    // The save dialog started in the project folder with the record's name.
    bool gefragt = false;
    for (const Responder::Shown& s : Responder::get().shown())
        if (s.kind == ui::DialogKind::File) {
            gefragt = true;
            EXPECT_EQ(s.defaultText, datei("GESAMT_Lageplan.dxf"));
        }
    EXPECT_TRUE(gefragt);
    EXPECT_EQ(Responder::get().opened(), QStringList{ziel});
    ASSERT_TRUE(QFile::exists(ziel));

    const QJsonObject o = dxfLesen(ziel);
    const QJsonObject kopf = o.value("header").toObject();
    EXPECT_EQ(kopf.value("$LIMMIN").toArray(), (QJsonArray{0.0, -297.0}));
    EXPECT_EQ(kopf.value("$LIMMAX").toArray(), (QJsonArray{297.0, 0.0}));
    EXPECT_EQ(kopf.value("$PDMODE").toInt(), 0);
    EXPECT_EQ(kopf.value("$PDSIZE").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(kopf.value("$CELTSCALE").toDouble(), 0.35);
    EXPECT_TRUE(o.value("layers").toObject().contains("BILD11"));
    EXPECT_EQ(o.value("ucs").toObject().value("KELSTOR").toObject().value("yaxis").toArray(), (QJsonArray{0.0, -1.0}));
    for (const char* lt : {"ACAD_ISO02W100", "ACAD_ISO07W100", "ACAD_ISO04W100", "ACAD_ISO12W100"})
        EXPECT_TRUE(o.value("linetypes").toObject().contains(lt)) << lt;
    EXPECT_TRUE(o.value("styles").toObject().contains("GeoArial"));

    const QList<QJsonObject> alle = entitaeten(o);
    ASSERT_GT(alle.size(), 50);
    for (const QJsonObject& e : alle)
        ASSERT_EQ(e.value("layer").toString(), "BILD11") << e.value("type").toString().toStdString();

    // The page's top edge lies at y = 0 with the drawing below it.
    const auto [unten, oben] = ExportTest::yBereich(o);
    EXPECT_LE(oben, 1e-6);
    EXPECT_LT(unten, -100);

    // The stored arc from 0 to 90 degrees lies in the upper right quadrant of its centre.
    int viertel = 0;
    for (const QJsonObject& a : entitaeten(o, "ARC")) {
        if (std::abs(a.value("span").toDouble() - 90) > 0.01 ||
            winkelAbstand(a.value("start_angle").toDouble(), 0) > 0.01)
            continue;
        ++viertel;
        const double r = a.value("radius").toDouble();
        EXPECT_NEAR(x(a.value("start_point")), x(a.value("center")) + r, 1e-6);
        EXPECT_NEAR(y(a.value("end_point")), y(a.value("center")) + r, 1e-6);
    }
    EXPECT_EQ(viertel, 1);

    // Texts read as on screen: 30 degrees, the label of the 45-degree side at 45.
    const QJsonObject dreissig = mtext(o, "Dreissig");
    ASSERT_FALSE(dreissig.isEmpty());
    EXPECT_NEAR(dreissig.value("rotation").toDouble(), 30, 1e-6);
    EXPECT_EQ(dreissig.value("attachment").toInt(), 4);
    const QJsonObject schraeg = mtext(o, "Schraeg");
    ASSERT_FALSE(schraeg.isEmpty());
    EXPECT_NEAR(winkelAbstand(schraeg.value("rotation").toDouble(), 45), 0, 1e-3);

    // A text aligned to hang below its point hangs below it; markup goes,
    // the special characters stay.
    const QJsonObject haengt = mtext(o, QStringLiteral("Hängt µ²° ß"));
    ASSERT_FALSE(haengt.isEmpty());
    EXPECT_EQ(haengt.value("attachment").toInt(), 1);
    const QJsonArray box = haengt.value("bbox").toArray();
    ASSERT_EQ(box.size(), 4);
    EXPECT_LE(box.at(3).toDouble(), y(haengt.value("insert")) + 0.01);
    EXPECT_LT(box.at(1).toDouble(), y(haengt.value("insert")) - 1);
}

// The page kept is the one active at load; NEIN hands the visible-part flag;
// every export starts from a fresh document, so a later file holds its own
// page only and is never mirrored again.
TEST_F(ExportTest, EachExportHoldsOnlyItsOwnPageOnItsLayer)
{
    seitenZeigen();
    auto* plan = seite<mdiSEITE1>("mdiSEITE1");
    auto* schnitt = seite<mdiSEITE2>("mdiSEITE2");

    aktivieren("mdiSEITE1");
    const QString a = datei("a.dxf");
    exportieren(Wahl::Ja, a);

    // Loaded over the section page, run after the site plan came in front.
    aktivieren("mdiSEITE2");
    const QString b = datei("b.dxf");
    Responder::get().file(QStringLiteral("AutoCAD-Export"), b);
    frmACAD* f = dialogOeffnen();
    ASSERT_NE(f, nullptr);
    aktivieren("mdiSEITE1");
    plan->BOGR = false;
    f->cmdNEIN->click();
    EXPECT_TRUE(schnitt->BOGR); // NEIN: the visible part only
    EXPECT_FALSE(plan->BOGR);
    const QString vorschlag = Responder::get().shown().last().defaultText;
    EXPECT_EQ(vorschlag, datei("GESAMT_Schnitt.dxf"));

    aktivieren("mdiSEITE1");
    const QString c = datei("c.dxf");
    exportieren(Wahl::Ja, c);
    EXPECT_EQ(Responder::get().opened(), (QStringList{a, b, c}));

    const QJsonObject oa = dxfLesen(a), ob = dxfLesen(b), oc = dxfLesen(c);
    const QList<QJsonObject> ea = entitaeten(oa), eb = entitaeten(ob), ec = entitaeten(oc);
    ASSERT_GT(eb.size(), 100);
    for (const QJsonObject& e : eb)
        ASSERT_EQ(e.value("layer").toString(), "BILD21");
    EXPECT_EQ(ec.size(), ea.size());
    EXPECT_EQ(inhalt(a).size(), inhalt(c).size());
    EXPECT_LE(ExportTest::yBereich(ob).second, 1e-6);
    EXPECT_LE(ExportTest::yBereich(oc).second, 1e-6);
    // The section's own texts are there, right side up.
    EXPECT_FALSE(mtext(ob, "A-A").isEmpty());
}

TEST_F(ExportTest, DialogAsksInTheRunsLanguageAndCancelExportsNothing)
{
    seitenZeigen();
    aktivieren("mdiSEITE1");
    // Ctrl+A on the page clicks panel 14.
    seite<mdiSEITE1>("mdiSEITE1")->Form_KeyDown(65, 2);
    frmACAD* f = frmACAD::geladen();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->seite(), seite<mdiSEITE1>("mdiSEITE1"));
    EXPECT_EQ(f->windowTitle(), "AutoCAD Export");
    // Each caption marks the letter that answers: the caption shows without the mark.
    EXPECT_EQ(f->cmdJA->text(), "&JA");
    EXPECT_EQ(f->cmdNEIN->text(), "&NEIN");
    EXPECT_EQ(f->cmdABBRECHEN->text(), "&Abbrechen");
    EXPECT_EQ(f->cmdJA->toolTip(), "Alles wird gezeichnet!");
    EXPECT_EQ(f->cmdNEIN->toolTip(), "Nur die am Bildschirm sichtbaren Bereiche werden gezeichnet!");
    EXPECT_EQ(f->cmdABBRECHEN->toolTip(), "Abbrechen ohne die Grafiken zu exportieren!");
    EXPECT_TRUE(f->lblACAD->text().startsWith("Falls Teile außerhalb des Bildbereiches"));
    EXPECT_TRUE(f->lblEXPORTINFO->text().startsWith("Dies gilt für 2-dimensionale Grafiken!"));
    // The note below the buttons while the dialog asks.
    EXPECT_EQ(f->lblEXPORTINFO->y(), ui::twipsToPixels(1870));
    EXPECT_EQ(f->cmdNEIN->x(), ui::twipsToPixels(1770));
    EXPECT_EQ(f->size(), QSize(ui::twipsToPixels(5265), ui::twipsToPixels(3240)));
    // Its lower edge on the screen's centre line, centred across.
    const QRect s = f->screen()->geometry();
    EXPECT_NEAR(f->frameGeometry().bottom() + 1, s.center().y(), 2);
    EXPECT_NEAR(f->frameGeometry().center().x(), s.center().x(), 2);
    // The pages' progress texts reach the loaded dialog.
    programm.seitendienste().EXPORTINFO(QStringLiteral("Der Schnitt wird gezeichnet....."));
    EXPECT_EQ(f->lblEXPORTINFO->text(), "Der Schnitt wird gezeichnet.....");
    QPointer<frmACAD> p(f);
    f->cmdABBRECHEN->click();
    EXPECT_TRUE(p.isNull() || !p->isVisible());
    EXPECT_EQ(frmACAD::geladen(), nullptr);
    EXPECT_TRUE(dxfDateien().isEmpty());
    EXPECT_TRUE(Responder::get().opened().isEmpty());

    data::runState().SPRACHE = 1;
    f = dialogOeffnen();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "AutoCAD Export");
    EXPECT_EQ(f->cmdJA->text(), "&YES");
    EXPECT_EQ(f->cmdNEIN->text(), "&NO");
    EXPECT_EQ(f->cmdABBRECHEN->text(), "&Cancel");
    EXPECT_EQ(f->cmdJA->toolTip(), "Alles wird gezeichnet!");
    EXPECT_EQ(f->lblACAD->text(), "If parts of the picture are out of the pictureborders, scroll-bars will appear. "
                                  "Do you want these invisible parts to be exported as well?");
    EXPECT_EQ(f->lblEXPORTINFO->text(),
              "This applies to 2-dimensional pictures! For 3D-Pictures just press the YES button.");
    f->close();
}

// The dialog takes the keys as every dialog of the program: opened from the
// status bar, the first button has the focus and Return presses the focused
// one, each button answers to its letter, Escape is Abbrechen.
TEST_F(ExportTest, TheDialogAnswersTheKeysAsEveryDialog)
{
    seitenZeigen();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    auto* plan = seite<mdiSEITE1>("mdiSEITE1");
    const struct {
        bool englisch;
        QList<Qt::Key> tasten;
        Wahl wahl;
    } faelle[] = {
        {false, {Qt::Key_Return}, Wahl::Ja},
        {false, {Qt::Key_N}, Wahl::Nein},
        {false, {Qt::Key_A}, Wahl::Abbrechen},
        {false, {Qt::Key_Escape}, Wahl::Abbrechen},
        {false, {Qt::Key_Tab, Qt::Key_Return}, Wahl::Nein},
        {false, {Qt::Key_J}, Wahl::Ja},
        {true, {Qt::Key_Y}, Wahl::Ja},
        {true, {Qt::Key_N}, Wahl::Nein},
        {true, {Qt::Key_C}, Wahl::Abbrechen},
        {true, {Qt::Key_J, Qt::Key_Return}, Wahl::Ja}, // J is no English button's
    };
    int n = 0;
    for (const auto& fall : faelle) {
        const QString ziel = datei(QStringLiteral("taste%1.dxf").arg(++n));
        SCOPED_TRACE(ziel.toStdString());
        data::runState().SPRACHE = fall.englisch ? 1 : 3;
        aktivieren("mdiSEITE1");
        plan->BOGR = fall.wahl != Wahl::Nein;
        if (fall.wahl != Wahl::Abbrechen)
            Responder::get().file("AutoCAD-Export", ziel);
        ui::StatusPanel* panel = main->stbMAIN->Panels(14);
        clickWindowAt(panel, panel->rect().center());
        QPointer<frmACAD> f = frmACAD::geladen();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        // the window system hands the focus over with the activation
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == f->cmdJA; }, 5000));
        for (Qt::Key k : fall.tasten)
            if (f && f->isVisible())
                QTest::keyClick(f->windowHandle(), k);
        EXPECT_EQ(frmACAD::geladen(), nullptr);
        EXPECT_TRUE(f.isNull() || !f->isVisible());
        Responder::get().verify();
        EXPECT_EQ(QFile::exists(ziel), fall.wahl != Wahl::Abbrechen);
        if (fall.wahl != Wahl::Abbrechen) {
            EXPECT_EQ(plan->BOGR, fall.wahl == Wahl::Nein); // NEIN: only the part in view
            EXPECT_EQ(Responder::get().opened().value(Responder::get().opened().size() - 1), ziel);
        }
    }
    data::runState().SPRACHE = 3;
}

TEST_F(ExportTest, WithoutAPageThatExportsNothingIsWritten)
{
    start();
    // The start screen is in front: no page.
    Responder::get().message("HINWEIS", "keine Seite", ui::vbOK);
    exportieren(Wahl::Ja, {});

    main->mnuAUSWERTEN_Click();
    main->mnuEINGABEGRAFIK_Click();
    ASSERT_NE(seite<mdiESEITE1>("mdiESEITE1"), nullptr);
    aktivieren("mdiESEITE1");
    Responder::get().message("HINWEIS", "nicht nach AutoCAD gezeichnet", ui::vbOK);
    exportieren(Wahl::Ja, {});

    EXPECT_TRUE(dxfDateien().isEmpty());
    EXPECT_TRUE(Responder::get().opened().isEmpty());
}

TEST_F(ExportTest, AFailedDrawingOrAnUnwritableFolderWritesNothingAndKeepsTheOldFile)
{
    // A label with characters no file name takes.
    seitenZeigen([](db::Connection& c) { c.execute("UPDATE [E1] SET [KEN]='GE/S:A*' WHERE [ID]=1"); });
    aktivieren("mdiSEITE1");
    const QString alt = datei("GE_S_A__Lageplan.dxf");
    {
        QFile f(alt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt");
    }
    // A folder that cannot be made: the write fails and says why.
    {
        QFile f(datei("kein_ordner"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Responder::get().file("AutoCAD-Export", datei("kein_ordner/plan.dxf"));
    Responder::get().errorBox("AutoCAD-Export", "FehlerNr. 75");
    exportieren(Wahl::Ja, {});
    EXPECT_FALSE(QFile::exists(datei("kein_ordner/plan.dxf")));
    EXPECT_EQ(dxfDateien(), QStringList{"GE_S_A__Lageplan.dxf"});
    EXPECT_EQ(inhalt(alt), QByteArray("alt"));
    EXPECT_TRUE(Responder::get().opened().isEmpty());

    // Cancel in the save dialog: nothing written either.
    Responder::get().fileCancel("AutoCAD-Export");
    exportieren(Wahl::Nein, {});
    EXPECT_EQ(Responder::get().shown().last().defaultText, alt);
    EXPECT_EQ(inhalt(alt), QByteArray("alt"));
    EXPECT_TRUE(Responder::get().opened().isEmpty());

    // The page's drawing into the document fails: its picture record is gone.
    main->cnnX()->execute("DELETE FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=11");
    Responder::get().message("Skalen", "Lageplan des Datensatzes", ui::vbOK);
    Responder::get().message("HINWEIS", "nicht nach AutoCAD gezeichnet", ui::vbOK);
    exportieren(Wahl::Ja, {});
    EXPECT_EQ(inhalt(alt), QByteArray("alt"));
    EXPECT_EQ(dxfDateien(), QStringList{"GE_S_A__Lageplan.dxf"});
}

// An export killed at its rename left its complete temporary file beside the
// drawing (the file's name, ".tmp-", six letters or digits): the next export
// to that file removes it and nothing else.
TEST_F(ExportTest, TheNextExportRemovesWhatAKilledOneLeftBesideItsFile)
{
    seitenZeigen();
    aktivieren("mdiSEITE2");
    const QString ziel = datei("GESAMT_Schnitt.dxf");
    const QString rest = datei("GESAMT_Schnitt.dxf.tmp-lc9xEe");
    const QStringList fremde = {datei("GESAMT_Schnitt.dxf.lcexEe"), datei("GESAMT_Schnitt.dxf.tmp-abcde"),
                                datei("GESAMT_Lageplan.dxf.tmp-abcdef"), datei("GESAMT_Schnitt.dxf.tmp-abcdef.dxf")};
    for (const QString& p : fremde + QStringList{ziel, rest}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt");
    }
    exportieren(Wahl::Ja, ziel);
    EXPECT_FALSE(QFile::exists(rest));
    for (const QString& p : fremde)
        EXPECT_EQ(inhalt(p), QByteArray("alt")) << p.toStdString();
    EXPECT_GT(entitaeten(dxfLesen(ziel)).size(), 100);
}

// A drawing that cannot be written says why in its box, as the system says
// it: a full disk (a small file system of its own where the test may mount
// one). The file there stays as it was.
TEST_F(ExportTest, AFullDiskIsNamedInTheBox)
{
    seitenZeigen();
    aktivieren("mdiSEITE2");
    const QString voll = datei("voll");
    OwnFileSystem fs(voll, "size=64k");
    if (!fs.mounted())
        GTEST_SKIP() << "no file system of its own to fill";
    const QString ziel = voll + QStringLiteral("/GESAMT_Schnitt.dxf");
    {
        QFile f(ziel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("alt");
    }
    Responder::get().file("AutoCAD-Export", ziel);
    Responder::get().errorBox("AutoCAD-Export", "FehlerNr. 75");
    exportieren(Wahl::Ja, {});
    const QString text = Responder::get().shown().last().text;
    EXPECT_TRUE(text.contains(QStringLiteral("Datenträger voll"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(ziel))) << text.toStdString();
    EXPECT_EQ(inhalt(ziel), QByteArray("alt"));
    EXPECT_EQ(QDir(voll).entryList(QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_TRUE(Responder::get().opened().isEmpty());
}

TEST_F(ExportTest, APageWhosePictureCannotBeDrawnWritesNoFile)
{
    // A label of characters no file name takes, and the site plan without
    // its picture record: the screen draws nothing, and so does the export.
    seitenZeigen([](db::Connection& c) { c.execute("UPDATE [E1] SET [KEN]='GE/S:A*' WHERE [ID]=1"); });
    aktivieren("mdiSEITE1");
    main->cnnX()->execute("DELETE FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=11");
    Responder::get().message("Skalen", "Lageplan des Datensatzes GE/S:A*: Es sind keine", ui::vbOK);
    seite<mdiSEITE1>("mdiSEITE1")->BILD11(0);
    // The screen's redraw after the export says it again.
    Responder::get().message("Skalen", "Lageplan des Datensatzes GE/S:A*: Es sind keine", ui::vbOK);
    Responder::get().message("HINWEIS", "nicht nach AutoCAD gezeichnet", ui::vbOK);
    exportieren(Wahl::Ja, {});
    EXPECT_TRUE(dxfDateien().isEmpty());

    // The same for the section page.
    aktivieren("mdiSEITE2");
    main->cnnX()->execute("DELETE FROM [G0] WHERE [ID]=1 AND [IDOBJEKT]=21");
    Responder::get().message("Skalen", "Schnittseite des Datensatzes GE/S:A*: Es sind keine", ui::vbOK);
    Responder::get().message("HINWEIS", "nicht nach AutoCAD gezeichnet", ui::vbOK);
    exportieren(Wahl::Ja, {});
    EXPECT_TRUE(dxfDateien().isEmpty());
    EXPECT_TRUE(Responder::get().opened().isEmpty());
}

TEST_F(ExportTest, AnExportThatDrewIsWrittenWhenTheScreenRedrawAfterItFails)
{
    seitenZeigen();
    // The progress text of the screen's redraw cannot be shown.
    GeaenderteDienste stoerung(programm.seitendienste());
    stoerung.info = [this](const QString& t) {
        if (t.contains(QStringLiteral("Bildschirmansicht")))
            vb::raise(vb::errInvalidCall);
        programm.seitendienste().EXPORTINFO(t);
    };
    QMdiSubWindow* eigener = eigenerLageplan(stoerung);
    Responder::get().errorBox("Sub SEITEA, mdiSEITE1", "5");
    const QString ziel = datei("plan.dxf");
    exportieren(Wahl::Ja, ziel);
    delete eigener;
    EXPECT_EQ(Responder::get().opened(), QStringList{ziel});
    EXPECT_GT(entitaeten(dxfLesen(ziel), "LINE").size(), 50);
}

// Esc pressed in the dialog while the page draws, or while it redraws the
// screen after drawing into the document (the drawing is then being turned
// and its text made): the key waits in the queue until the page lets
// messages through; the dialog goes and the export stops without asking for
// a file, writing or opening anything; a later export runs as usual.
TEST_F(ExportTest, EscapeWhileThePageDrawsStopsTheExport)
{
    seitenZeigen();
    for (const char* bei : {"wird gezeichnet", "Bildschirmansicht"}) {
        SCOPED_TRACE(bei);
        QPointer<frmACAD> f;
        GeaenderteDienste d(programm.seitendienste());
        QStringList infos;
        d.info = [&](const QString& t) {
            infos << t;
            if (t.contains(QLatin1String(bei)) && f)
                QCoreApplication::postEvent(f, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            programm.seitendienste().EXPORTINFO(t);
        };
        QMdiSubWindow* eigener = eigenerLageplan(d);
        f = dialogOeffnen();
        ASSERT_NE(f, nullptr);
        QTest::mouseClick(f->cmdJA, Qt::LeftButton);
        ASSERT_EQ(infos.size(), 2);
        EXPECT_TRUE(infos.front().contains(QStringLiteral("wird gezeichnet")));
        EXPECT_EQ(frmACAD::geladen(), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(f.isNull());
        EXPECT_TRUE(dxfDateien().isEmpty());
        EXPECT_TRUE(Responder::get().opened().isEmpty());
        for (const Responder::Shown& s : Responder::get().shown())
            EXPECT_NE(s.kind, ui::DialogKind::File);

        const QString ziel = datei("danach.dxf");
        exportieren(Wahl::Ja, ziel);
        delete eigener;
        EXPECT_EQ(Responder::get().opened(), QStringList{ziel});
        QFile::remove(ziel);
        Responder::get().verify();
        Responder::get().reset();
    }
}
