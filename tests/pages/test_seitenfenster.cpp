// The page base driven through a page of the test's own: printing to a PDF
// file, the CAD export through its dialog into a DXF file (both read back by
// independent readers), the page's keys and its layout dialog as the user
// reaches them, and unloading.

#include "Testseite.h"

#include "common/DxfLesen.h"
#include "common/WindowInput.h"
#include "graphics/PdfWoerter.h"

#include "acadexport/frmACAD.h"
#include "pages/frmKONTEXT.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Dialogs.h"

#include <QProcess>
#include <QPushButton>

namespace {

using Z = Testseite::Zeichnung;

QString pdfInfo(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// The header, footer and picture on one A4 landscape sheet, the picture
// drawn for the printer shifted by -3, 5 mm; then the window again.
TEST_F(SeitenTest, PrintingPutsThePageOnOneA4LandscapeSheetAndRedrawsTheWindow)
{
    Testseite& s = laden(pages::Seitentyp::mdiSEITE2);
    ASSERT_TRUE(texte(s).contains(QStringLiteral("Veldrano")));
    const QString pdf = pfad(QStringLiteral("seite.pdf"));
    ui::printer().setOutputFileName(pdf);
    s.zeichnungen.clear();
    s.DRUCKEN();
    EXPECT_EQ(s.zeichnungen, (std::vector<Z>{{1, -3, 5, {}}, {0, 0, 0, {}}}));

    const QString info = pdfInfo(pdf);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts \\(A4\\)"))))
        << info.toStdString();
    const std::vector<Wort> w = pdfWoerter(pdf);
    const auto bild = wort(w, QStringLiteral("Prüfbild"));
    ASSERT_TRUE(bild) << pdfText(w).toStdString();
    EXPECT_EQ(bild->seite, 1);
    const auto kopf = wort(w, QStringLiteral("Veldrano"));
    ASSERT_TRUE(kopf);
    EXPECT_EQ(kopf->seite, 1);

    EXPECT_TRUE(texte(s).contains(QStringLiteral("Veldrano")));
    EXPECT_TRUE(texte(*s.bild()).contains(QStringLiteral("Prüfbild")));
    EXPECT_EQ(s.BILDOBJEKT()->EOBJEKT().ziel, s.bild());
}

// A print cancelled in the error box: the sheet is dropped, and the screen
// picture is drawn again only on the pages that ask for it.
TEST_F(SeitenTest, ACancelledPrintRedrawsThePictureWhereThePageAsksForIt)
{
    struct Fall {
        pages::Seitentyp typ;
        const char* titel;
        std::vector<Z> zeichnungen;
    } faelle[] = {
        {pages::Seitentyp::mdiSEITE1, "Drucken von Seite 1", {{1, -3, 5, {}}, {0, 0, 0, {}}}},
        {pages::Seitentyp::mdiSEITE2, "Drucken von Seite 2", {{1, -3, 5, {}}}},
    };
    ui::printer().setOutputFileName(pfad(QStringLiteral("abgebrochen.pdf")));
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.titel);
        Testseite& s = laden(f.typ);
        s.druckFehler = true;
        s.zeichnungen.clear();
        Responder::get().errorBox(QString::fromLatin1(f.titel), QString(), false);
        s.DRUCKEN();
        Responder::get().verify();
        EXPECT_EQ(s.zeichnungen, f.zeichnungen);
    }
}

// The export through its dialog: the page draws on the CAD surface the
// export hands it, set to the choice (JA everything, NEIN the visible part);
// the file read back holds the picture on its layer, and the window is drawn
// again on the screen.
TEST_F(SeitenTest, TheCadExportDrawsThePageOnTheSurfaceItHandsOver)
{
    Testseite& s = laden(pages::Seitentyp::mdiSEITE2);
    zeigen();
    for (const bool sichtbar : {false, true}) {
        SCOPED_TRACE(sichtbar);
        dienste.exportInfo.clear();
        s.zeichnungen.clear();
        const QString datei = pfad(sichtbar ? QStringLiteral("sichtbar.dxf") : QStringLiteral("alles.dxf"));
        Responder::get().file(QStringLiteral("AutoCAD-Export"), datei);
        QPointer<frmACAD> f(new frmACAD(&s));
        f->show();
        QTest::mouseClick(sichtbar ? f->cmdNEIN : f->cmdJA, Qt::LeftButton);
        Responder::get().verify();
        EXPECT_EQ(frmACAD::geladen(), nullptr);
        EXPECT_TRUE(f.isNull() || !f->isVisible());

        EXPECT_EQ(s.zeichnungen, (std::vector<Z>{{2, 0, 0, sichtbar}, {0, 0, 0, {}}}));
        EXPECT_EQ(s.BOGR, sichtbar);
        EXPECT_EQ(dienste.exportInfo, (QStringList{QStringLiteral("Der Schnitt wird gezeichnet....."),
                                                   QStringLiteral("Die Bildschirmansicht wird aktualisiert.....")}));
        EXPECT_EQ(s.BILDOBJEKT()->EOBJEKT().ziel, s.bild());

        EXPECT_EQ(Responder::get().opened().last(), datei);
        // The page's figures (beside the record's stored annotations).
        int kreise = 0, texte = 0, linien = 0;
        const QJsonObject o = dxfLesen(datei);
        for (const QJsonValue& v : o.value("entities").toArray()) {
            const QJsonObject e = v.toObject();
            EXPECT_EQ(e.value("layer").toString(), QStringLiteral("BILD21"));
            const QString typ = e.value("type").toString();
            kreise += typ == QLatin1String("ARC") && std::abs(e.value("radius").toDouble() - 15) < 0.01;
            texte += typ == QLatin1String("MTEXT") && e.value("plain").toString() == QStringLiteral("Prüfbild");
            linien += typ == QLatin1String("LINE");
        }
        // The visible part cuts the circle at the picture's edge.
        EXPECT_EQ(kreise, sichtbar ? 2 : 1);
        EXPECT_EQ(texte, 1);
        EXPECT_GE(linien, 1);
    }
}

// Keys pressed in the window while the picture has the focus: the page's
// status-bar commands, quitting, and PageUp and PageDown to the pages the
// page names.
TEST_F(SeitenTest, ThePageKeysReachThePageFromItsWindow)
{
    Testseite& schnitt = laden(pages::Seitentyp::mdiSEITE2, std::nullopt, pages::Seitentyp::mdiSEITE1);
    Testseite& plan = laden(pages::Seitentyp::mdiSEITE1, pages::Seitentyp::mdiSEITE2);
    zeigen();
    QMdiSubWindow* planFenster = bereich.activeSubWindow();
    QMdiSubWindow* schnittFenster = bereich.subWindowList().first();
    ASSERT_EQ(planFenster->widget(), &plan);
    clickWindowAt(plan.bild(), {5, 5});
    ASSERT_EQ(QApplication::focusWidget(), plan.bild());

    struct Fall {
        Qt::Key key;
        Qt::KeyboardModifiers mod;
        std::vector<int> panels;
        int beendet;
    } faelle[] = {
        {Qt::Key_S, Qt::ControlModifier, {10}, 0}, {Qt::Key_P, Qt::ControlModifier, {11}, 0},
        {Qt::Key_C, Qt::ControlModifier, {12}, 0}, {Qt::Key_A, Qt::ControlModifier, {14}, 0},
        {Qt::Key_Q, Qt::AltModifier, {}, 1},       {Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, {}, 1},
        {Qt::Key_A, Qt::NoModifier, {}, 0},        {Qt::Key_X, Qt::ControlModifier, {}, 0},
        {Qt::Key_W, Qt::ControlModifier, {13}, 0}, {Qt::Key_Escape, Qt::NoModifier, {15}, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(QKeySequence(f.key | f.mod).toString().toStdString());
        dienste.panels.clear();
        dienste.quits = 0;
        QTest::keyClick(bereich.windowHandle(), f.key, f.mod);
        EXPECT_EQ(dienste.panels, f.panels);
        EXPECT_EQ(dienste.quits, f.beendet);
    }

    // PageDown: the section page in front, the site plan hidden.
    QTest::keyClick(bereich.windowHandle(), Qt::Key_PageDown);
    EXPECT_TRUE(planFenster->isHidden());
    EXPECT_TRUE(schnittFenster->isVisible());
    EXPECT_TRUE(schnittFenster->isMaximized());
    EXPECT_EQ(bereich.activeSubWindow(), schnittFenster);

    // PageUp on the section page goes back.
    clickWindowAt(schnitt.bild(), {5, 5});
    QTest::keyClick(bereich.windowHandle(), Qt::Key_PageUp);
    EXPECT_TRUE(schnittFenster->isHidden());
    EXPECT_TRUE(planFenster->isVisible());
    EXPECT_EQ(bereich.activeSubWindow(), planFenster);
}

// A click on the page outside its picture offers the page layout with the
// page's own; what the user changes there is the page's after OK.
TEST_F(SeitenTest, TheLayoutDialogChangesThePageItWasOpenedOn)
{
    Testseite& s = laden(pages::Seitentyp::mdiSEITE1);
    zeigen();
    s.KONTEXT(true, false, 0xE0E0E0, 0xF0F0F0);
    clickWindowAt(&s, {5, 5});
    frmKONTEXT* f = frmKONTEXT::geladen();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->chkBOKF->Value(), 1);
    EXPECT_EQ(f->chkBOKFS->Value(), 0);
    EXPECT_EQ(f->cdlFARBEN[0]->Color, 0xE0E0E0);
    EXPECT_EQ(f->cdlFARBEN[1]->Color, 0xF0F0F0);

    Responder::get().color(QStringLiteral("Seitenfarbe"), 0xC0C0C0);
    QTest::mouseClick(f->cmdFARBEN[0], Qt::LeftButton);
    QTest::mouseClick(f->chkBOKF, Qt::LeftButton);
    s.zeichnungen.clear();
    QTest::mouseClick(f->cmdOK, Qt::LeftButton);
    Responder::get().verify();
    EXPECT_EQ(frmKONTEXT::geladen(), nullptr);

    EXPECT_FALSE(s.BOKF());
    EXPECT_FALSE(s.BOKFS());
    EXPECT_EQ(s.BackColor(), 0xC0C0C0);
    EXPECT_EQ(s.bild()->BackColor(), 0xF0F0F0);
    EXPECT_TRUE(texte(s).isEmpty()); // no header or footer on the window now
    EXPECT_EQ(s.zeichnungen, (std::vector<Z>{{0, 0, 0, {}}}));
    EXPECT_TRUE(texte(*s.bild()).contains(QStringLiteral("Prüfbild")));
}

// Closing the page's window releases the record's accessors and the surface.
TEST_F(SeitenTest, ClosingThePageReleasesItsAccessorsAndItsSurface)
{
    Testseite& s = laden(pages::Seitentyp::mdiSEITE1);
    zeigen();
    const auto offen = [](const Testseite& t) {
        QStringList r;
        for (const auto* z : {&t.E1, &t.A1, &t.E2, &t.E3, &t.E4, &t.E5, &t.E6, &t.E7, &t.E9_5, &t.E10, &t.G0})
            r << (*z ? QStringLiteral("offen") : QStringLiteral("zu"));
        r << (t.BILDOBJEKT() ? QStringLiteral("Fläche") : QStringLiteral("keine"));
        return r.join(u' ');
    };
    EXPECT_EQ(offen(s), QStringLiteral("offen offen offen offen offen offen offen offen offen offen offen Fläche"));
    EXPECT_EQ(s.ID, 1);
    QString danach;
    s.entladen = [&](const Testseite& t) { danach = offen(t); };
    QPointer<QMdiSubWindow> fenster = bereich.activeSubWindow();
    // The main window closes its pages (Esc, "Schließen") by closing their windows.
    fenster->close();
    EXPECT_EQ(danach, QStringLiteral("zu zu zu zu zu zu zu zu zu zu zu keine"));
    EXPECT_TRUE(fenster.isNull() || fenster->isHidden());
}
