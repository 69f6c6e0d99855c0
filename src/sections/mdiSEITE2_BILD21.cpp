// The section picture: axes, ground line, label, hatching, scale notes and
// numbering, then the loop over the record's projections and the legend.

#include "sections/mdiSEITE2.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "graphics/clsGRAFIK.h"
#include "platform/db/Transaction.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Printer.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Format.h"
#include "pages/Bildfenster.h"
#include "sections/Darstellungsoptionen.h"
#include "sections/Projektionen.h"

#include <cmath>

namespace {

const QString kIDOBJEKT = QStringLiteral("IDOBJEKT");
const QString kI1 = QStringLiteral("I1");
// The same number is the IDOBJEKT key of the G0 reads and writes and the value given to EIDOBJEKT,
// so settings and surface must keep using one constant.
constexpr int16_t kBild = 21;
// 1440 twips to the inch divided by 25.4 mm gives about 56.7, so a control 5670 twips wide counts
// as 100 mm.
constexpr float kTwipsProMm = 56.7f;

// Wraps the floats one by one into a variant list, the form in which schnittBild passes stations
// and heights to SKALEN. An empty list gives an empty variant list.
vb::Variant liste(const QList<float>& werte)
{
    vb::VariantList l;
    l.reserve(werte.size());
    for (float w : werte)
        l.append(vb::Variant(w));
    return vb::Variant(l);
}

} // namespace

void mdiSEITE2::BILD21(int16_t OBJ, float XDL, float YDO, BildZiel AutoCADDatei)
{
    // A request that arrives while a drawing runs (a scroll bar, a repaint
    // that runs an event) is drawn once that drawing has ended, never inside it.
    if (zeichnetGerade_) {
        // Only the fact that a request came is kept, not its arguments, so several requests during
        // one drawing collapse into a single redraw.
        nachholen_ = true;
        return;
    }
    zeichnetGerade_ = true;
    zeichnen(OBJ, XDL, YDO, AutoCADDatei);
    // The flag is cleared before each round, so a request arriving during that round is noticed
    // and starts the next one. Two rounds are the limit: a drawing whose own events keep asking
    // for a redraw would otherwise never end.
    for (int runde = 0; nachholen_ && runde < 2; ++runde) {
        nachholen_ = false;
        // The follow-up goes to the screen without a shift, whatever the target of the drawing
        // just finished.
        zeichnen(0, 0, 0, {});
    }
    nachholen_ = false;
    zeichnetGerade_ = false;
}


// Runs one complete drawing: it clears what the previous one left, lets schnittBild choose the
// surface and draw the fixed parts, and calls projektionen only if that succeeded. The two row
// counters s and t travel by reference, so the projections continue the legend where schnittBild
// stopped.
void mdiSEITE2::zeichnen(int16_t OBJ, float XDL, float YDO, BildZiel AutoCADDatei)
{
    ++zeichnungen_;
    legende_.clear();
    // What a drawing leaves out it says once in that drawing.
    gemeldet_.clear();
    fehlendeDatenbanken = {};
    // Each sibling database is opened once for the whole drawing.
    data::GeschwisterVerbindungen geschwister;
    // Dropped before and after the drawing, so that no options, ids or rows read for one drawing
    // are reused by another after the data have changed.
    teskaro_.reset();
    float s = 3, t = 60;
    const bool bild = schnittBild(OBJ, XDL, YDO, AutoCADDatei, s, t);
    if (bild)
        projektionen(OBJ, s, t);
    // The export asks whether its document got the picture.
    if (bild && OBJ == 2 && !AutoCADDatei.leer() && bild_ && bild_->EOBJEKT().roh == AutoCADDatei.roh &&
        bild_->bildVorhanden())
        cadZiel_ = AutoCADDatei.roh;
    teskaro_.reset();
}

// Draws everything that does not depend on the projected objects and leaves bild_, schnitt, the
// window members and the legend counters ready for projektionen. A false result means that no
// projection may be drawn: an accessor or the surface is absent, the section has no points, the
// CAD picture has no record, or the guard was cancelled.
bool mdiSEITE2::schnittBild(int16_t OBJ, float XDL, float YDO, BildZiel AutoCADDatei, float& s, float& t)
{
    vb::Guard g(QStringLiteral("Bild 21"), vb::errorPrefix(data::runState().SPRACHE == 1));
    if (!G0 || !A1 || !E3)
        return false;

    // 1. the target
    switch (OBJ) {
    case 0:
        g([&] { picBILD21->Cls(); });
        bild_ = std::make_unique<clsGRAFIK>();
        break;
    case 1:
        bild_ = std::make_unique<clsGRAFIK>();
        break;
    case 2:
        // The CAD surface comes with the export; without it nothing is drawn.
        if (!anschluss().cadFlaeche)
            return false;
        bild_ = anschluss().cadFlaeche(BOGR);
        break;
    default:
        break;
    }
    // The factory for the CAD surface may hand back nothing. The test has to come before the
    // reference below, through which all further drawing goes.
    if (!bild_)
        return false;
    clsBILD& b = *bild_;

    // 2. the picture's defaults after an evaluation
    if (BONEU) {
        // Defaults are written only while BONEU is set. Form_Load clears it after its first
        // picture, so later redraws keep the window and margins that are stored by then.
        g([&] {
            // One write for the whole row rather than one per column.
            std::unique_ptr<db::Transaction> tx;
            // Without a connection tx stays null and the columns are written one by one. With one,
            // an exception from a write leaves the lambda before commit is reached.
            if (db::Connection* c = G0->connection())
                tx = std::make_unique<db::Transaction>(*c);
            for (const char* c : {"OX", "OY"})
                G0->DVTI(QString::fromLatin1(c), 1, kIDOBJEKT, kBild);
            const std::pair<const char*, float> werte[] = {{"RL", 20}, {"RR", 10}, {"RO", 10}, {"RU", 12},
                                                          {"XMIN", 0}, {"XMAX", 1}, {"YMIN", 0}, {"YMAX", 1},
                                                          {"MYMX", 0}, {"MX", 0},   {"MY", 0}};
            for (const auto& [c, w] : werte)
                G0->DVTS(QString::fromLatin1(c), w, kIDOBJEKT, kBild);
            if (tx)
                tx->commit();
        });
    }

    // 3., 4. record, picture and target
    g([&] {
        b.EID(ID);
        b.EIDOBJEKT(kBild);
    });
    // The picture box's place and size in mm. The printer and CAD branches need them because they
    // have no control of their own to take the size from.
    const float links = float(picBILD21->Left()) / kTwipsProMm, oben = float(picBILD21->Top()) / kTwipsProMm;
    const float breite = float(picBILD21->Width()) / kTwipsProMm, hoehe = float(picBILD21->Height()) / kTwipsProMm;
    g([&] {
        switch (OBJ) {
        case 0:
            b.EOBJEKT(picBILD21);
            b.EXBALKEN(hscBILD21);
            b.EYBALKEN(vscBILD21);
            b.EXDL(0);
            b.EYDO(0);
            break;
        case 1:
            b.EOBJEKT(&ui::printer());
            b.EXBALKEN(hscBILD21);
            b.EYBALKEN(vscBILD21);
            // The printed picture keeps its place on the page and is shifted from there: a box 567
            // twips from the left lies at 10 mm, and XDL = 5 moves it to 15 mm. The CAD branch
            // passes XDL and YDO alone, without the box's position.
            b.EXDL(links + XDL);
            b.EYDO(oben + YDO);
            b.ELX(breite);
            b.ELY(hoehe);
            break;
        case 2:
            b.EOBJEKT(AutoCADDatei);
            b.EXBALKEN(hscBILD21);
            b.EYBALKEN(vscBILD21);
            b.EXDL(XDL);
            b.EYDO(YDO);
            b.ELX(breite);
            b.ELY(hoehe);
            break;
        default:
            break;
        }
    });

    // 5. axes
    g([&] {
        b.EBOXMIN(false);
        // The flags for XMAX, YMIN and YMAX follow BONEU, while the one for XMIN stays false even
        // after an evaluation.
        b.EBOXMAX(BONEU);
        b.EAXEX(1);
        b.ESKTX(0);
        skalen.xSetzen(b);
        b.ETEXTX(QStringLiteral("L [m]"));
        b.ESKZX(QStringLiteral("0"));
        b.EBOYMIN(BONEU);
        b.EBOYMAX(BONEU);
        b.EAXEY(5);
        b.ESKTY(0);
        skalen.ySetzen(b);
        b.ETEXTY(QStringLiteral("z [m]"));
        // Takes over the number format of the x axis, so ESKZX has to be set before this line.
        b.ESKZY(b.ESKZX());
    });

    // 6., 7. the section
    fortschritt(53);
    g([&] { b.EPTYP(0); });
    int16_t SAKT = 0;
    g([&] { A1->DTVI(QStringLiteral("SAKT"), SAKT); });
    if (g.cancelled())
        return false;
    // Fills schnitt for the section numbered SAKT. projektionen later compares its I1 with that of
    // each projection row, so this must have run before it.
    schnitt.lesen(*E3, SAKT);
    // From here on at least one point is certain. Without this exit n would be -1 and the later
    // access to the first and last points would run outside the lists.
    if (schnitt.punkte.isEmpty()) {
        ui::MsgBox(QStringLiteral("Überprüfen Sie die Eingabe! Es wurden keine Daten für diesen Schnitt gefunden."),
                   ui::vbOKOnly, QStringLiteral("Eingabefehler"));
        return false;
    }
    const QList<float> Ls = schnitt.stationsListe(), Hs = schnitt.hoehenListe();
    // Index of the last point and at the same time the number of sides: four points give n = 3, a
    // single point gives n = 0.
    const int n = int(Ls.size()) - 1;

    // 8. scales and axes
    fortschritt(55);
    g([&] {
        b.LINIENEINSTELLUNGEN();
        b.SCHRIFTEINSTELLUNGEN();
    });
    // Comes after the line and font settings and before anything placed by XMAX, YMAX, MX or MY,
    // since those are read back only in step 9.
    g([&] { b.SKALEN(-1, liste(Ls), liste(Hs)); });
    // Without its picture record the CAD drawing has no scales: nothing of
    // the section goes into the document.
    if (OBJ == 2 && !b.bildVorhanden())
        return false;
    // The window drawn is the one the tools and the settings dialog read.
    g([&] { pages::fensterZurueckschreiben(b, *G0, kBild); });

    // 9. the window and scales as the surface fixed them
    g([&] {
        // These six members position every later element, in the helper methods as well. Reading
        // them before SKALEN and the write-back would place the elements by the window of an
        // earlier picture.
        G0->DTVS(QStringLiteral("MX"), MX, kIDOBJEKT, kBild);
        G0->DTVS(QStringLiteral("MY"), MY, kIDOBJEKT, kBild);
        G0->DTVS(QStringLiteral("XMAX"), XMAX, kIDOBJEKT, kBild);
        G0->DTVS(QStringLiteral("XMIN"), XMIN, kIDOBJEKT, kBild);
        G0->DTVS(QStringLiteral("YMAX"), YMAX, kIDOBJEKT, kBild);
        G0->DTVS(QStringLiteral("YMIN"), YMIN, kIDOBJEKT, kBild);
    });
    if (g.cancelled())
        return false;

    // 10. ground line
    SingleFeld LF(QVector<float>(Ls.begin(), Ls.end())), HF(QVector<float>(Hs.begin(), Hs.end()));
    g([&] { b.POLYGON(LF, HF); });

    // 11. label
    g([&] {
        b.SCHRIFTEINSTELLUNGEN(QString(), 0, true);
        b.TEXT(XMIN + 3 * MX, YMAX - 1 * MY, schnitt.KEN, 1, 0, 0, 1);
    });

    // 12., 13. hatching at both ends; a section of a single point has no side to hatch along
    if (n >= 1) {
        g([&] {
            // Angles above 45 are turned into their negative equivalent, so 350 becomes -10 while
            // 30 stays 30. The same is done at the right end.
            float a = float(sections::WINKELGRAD(Ls[0], Hs[0], Ls[1], Hs[1]));
            if (a > 45)
                a -= 360;
            b.GELAENDESCHRAFFUR(Ls[0], Hs[0], 1.5f, 3, a, 2);
        });
        g([&] {
            float a = float(sections::WINKELGRAD(Ls[n - 1], Hs[n - 1], Ls[n], Hs[n]));
            if (a > 45)
                a -= 360;
            // std::cos and std::sin expect radians, so the angle in degrees is converted first.
            const float r = a * 0.017453292f;
            // The ratio adapts the angle to the different scales of the two axes. A zero MY falls
            // back to 1 instead of dividing by zero.
            const float verh = MY != 0 ? MX / MY : 1.0f;
            // The last hatching must end at the last point, so its start is moved back by 15 scale
            // units along the side. With a = 0 it starts at Ls[n] - 15 * MX, at the height Hs[n].
            const float x = Ls[n] - 15 * std::cos(verh * r) * MX;
            const float y = Hs[n] - 15 * std::sin(verh * r) * MY;
            b.GELAENDESCHRAFFUR(x, y, 1.5f, 3, a, 2);
        });
    }

    // 14., 15. legend: the two scale rows
    g([&] { b.SCHRIFTEINSTELLUNGEN(QString(), 7); });
    // s and t count downwards from YMAX in units of MY: s for the rows with a scale bar, t for the
    // rows with a symbol. Whoever adds a row advances its counter first, which keeps rows from
    // overlapping.
    s = 3;
    t = 60;
    // The bar is 10 * MX long and the text gives that same product, so with MX = 0.5 the bar spans
    // 5 m and is labelled as 5 m with three decimals.
    massstabZeile(s, QStringLiteral("L-Skala "), vb::Format(10 * MX, QStringLiteral("#0.000")) + QStringLiteral(" m"));
    s = 7;
    massstabZeile(s, QStringLiteral("z-Skala "), vb::Format(10 * MY, QStringLiteral("#0.000")) + QStringLiteral(" m"));

    // 16. point and side numbers
    int16_t BOPKTNR = 0, BOSNR = 0;
    g([&] {
        A1->DTVI(QStringLiteral("BOPKTNR"), BOPKTNR);
        A1->DTVI(QStringLiteral("BOSNR"), BOSNR);
    });
    if (BOPKTNR == 1 || BOSNR == 1) {
        const float x0 = XMAX - 30 * MX;
        t += 4;
        // A short sloping sample side explains the numbering in the legend: its ends carry the
        // point numbers 0 and 1, its middle the side number 0. Both kinds of number share it, so
        // it is drawn once if either is switched on.
        SingleFeld X{x0, x0 + 10 * MX}, Y{YMAX - t * MY, YMAX - (t + 1) * MY};
        g([&] { b.POLYGON(X, Y); });
        if (BOPKTNR == 1) {
            g([&] {
                b.TEXT(X(0), Y(0), QStringLiteral("Punktnr.   "), 1, 0, 2, 0);
                b.TEXT(X(0), Y(0), QStringLiteral("0"), 1, 0, 1, 0);
                b.TEXT(X(1), Y(1), QStringLiteral("1"), 1, 0, 1, 0);
            });
            // Leaves room below the sample's labels. Starting from t = 60, the counter stands at
            // 66 with point numbers and at 64 with side numbers alone.
            t += 2;
            for (int i = 0; i <= n; ++i)
                g([&] { b.TEXT(Ls[i], Hs[i] - 1 * MY, QString::number(schnitt.punkte.at(i).nr), 1, 0, 1, 0); });
        }
        if (BOSNR == 1) {
            g([&] {
                b.TEXT(X(0), Y(0), QStringLiteral("Seitennr.   "), 1, 0, 2, 2);
                b.TEXT((X(0) + X(1)) / 2, (Y(0) + Y(1)) / 2 + 1 * MY, QStringLiteral("0"), 1, 0, 1, 2);
            });
            // Side k joins points k and k + 1, so there is one side fewer than points, and a
            // single point gets no side number.
            for (int k = 0; k < n; ++k)
                g([&] {
                    // Placed at the middle of the side and lifted by one unit: between stations 10
                    // and 20 at heights 4 and 6 the number stands at 15 and 5 + MY.
                    b.TEXT((Ls[k] + Ls[k + 1]) / 2, (Hs[k] + Hs[k + 1]) / 2 + 1 * MY, QString::number(k), 1, 0, 1, 2);
                });
        }
    }

    // 17.
    fortschritt(60);
    return !g.cancelled();
}

// Draws one scale row at height s: the name left of the bar, a bar of 10 * MX with an upright tick
// at each end, and the value to its right. For s = 7 the ticks run from 6 to 8 units below YMAX.
// versatz moves only the name further left. bild_ must be set, and the font is the one the caller
// has chosen.
void mdiSEITE2::massstabZeile(float s, const QString& text, const QString& wert, float versatz)
{
    vb::Guard g(QStringLiteral("Bild 21"), vb::errorPrefix(data::runState().SPRACHE == 1));
    clsBILD& b = *bild_;
    const float x0 = XMAX - 30 * MX;
    const float y = YMAX - s * MY;
    g([&] { b.TEXT(x0 - versatz * MX, y, text, 1, 0, 2, 1); });
    SingleFeld X1{x0, x0}, Y1{YMAX - (s - 1) * MY, YMAX - (s + 1) * MY};
    SingleFeld X2{x0, x0 + 10 * MX}, Y2{y, y};
    SingleFeld X3{x0 + 10 * MX, x0 + 10 * MX}, Y3 = Y1;
    g([&] { b.POLYGON(X1, Y1); });
    g([&] { b.POLYGON(X2, Y2); });
    g([&] { b.POLYGON(X3, Y3); });
    g([&] { b.TEXT(x0 + 23 * MX, y, wert, 1, 0, 2, 1); });
    // Name and value are inserted in a single arg call, so a percent sign followed by a digit in
    // the name is not taken for a placeholder.
    legende_.append(QStringLiteral("s%1:%2%3").arg(s).arg(text, wert));
}

// Draws one symbol row: a polygon of a single point, marked in the style PSTYP, with the name two
// units to its right. Like massstabZeile it sets no font and records the row in legende_ under its
// counter.
void mdiSEITE2::elementZeile(float t, int16_t PSTYP, const QString& name)
{
    vb::Guard g(QStringLiteral("Bild 21"), vb::errorPrefix(data::runState().SPRACHE == 1));
    clsBILD& b = *bild_;
    const float x0 = XMAX - 30 * MX;
    SingleFeld X{x0}, Y{YMAX - t * MY};
    g([&] { b.POLYGON(X, Y, 1, PSTYP); });
    g([&] { b.TEXT(x0 + 2 * MX, YMAX - t * MY, name, 1, 0, 0, 1); });
    legende_.append(QStringLiteral("t%1:%2").arg(t).arg(name));
}

// Walks through the projection rows, draws those of the current section by their kind and adds a
// legend row the first time a kind is really drawn. The hydrograph rows follow after the loop,
// because only then is it known which of them are needed. Needs schnitt and the window members
// from schnittBild.
void mdiSEITE2::projektionen(int16_t OBJ, float& s, float& t)
{
    vb::Guard g(QStringLiteral("Bild 21"), vb::errorPrefix(data::runState().SPRACHE == 1));
    clsBILD& b = *bild_;
    const bool en = data::runState().SPRACHE == 1;
    (void)en;

    // 1. the record's projections (only rows that exist)
    QList<sections::E8Zeile> zeilen;
    bool gelesen = false;
    g([&] { gelesen = sections::projektionenLesen(*E8, zeilen); });
    // No rows means no closing legend rows either; the section itself is already drawn.
    if (!gelesen || zeilen.isEmpty())
        return;

    sections::OptionenE9_2 o2;
    sections::OptionenE9_3 o3;
    sections::OptionenE9_4 o4;
    sections::OptionenE9_5 o5;
    // Read before the loop because the switch for point marks is tested before such an object is
    // placed. The other options are read only when an object of their kind turns up.
    g([&] { o5.lesen(*E9_5); });
    int16_t farbe = 0;
    float SM = 0, VMH = 0, VMV = 0;
    bool bohrung = false, punktmarke = false, porendruck = false;
    bool sondierung = false, inklinometer = false, inkH = false, inkV = false;
    int ganglinien = 0;
    bool punktmarkenDa = false;
    g([&] {
        int16_t mini = 0, maxi = 0, an = 0;
        E10->ETABELLE(QStringLiteral("E10"));
        E10->INDEX(mini, maxi, an, kI1);
        // Tested for each point mark, so that E10 is not asked for a height when INDEX reports no
        // entries.
        punktmarkenDa = an > 0;
    });
    const float x0 = XMAX - 30 * MX;

    // 2. each projection of the drawn section
    sections::Objektlagen lagen;
    for (const sections::E8Zeile& z : zeilen) {
        if (g.cancelled())
            break;
        // Rows of other sections are passed over with continue, so they do not advance the colour
        // either.
        if (z.I1 != schnitt.I1)
            continue;
        const int16_t I3 = z.I3, NR = z.NR;
        // Places the object onto its side; false (nothing drawn) for a missing
        // object or a side without an end point.
        const auto platzieren = [&](clsDATEN& d, sections::Projektion& p) {
            double RW = 0, HW = 0;
            bool vorhanden = false;
            bool ok = false;
            g([&] { ok = lagen.lage(d, z.KEN, NR, RW, HW, vorhanden); });
            // Evaluated from left to right: the projection runs only for a position that was read
            // and exists. p may be used only after a true result.
            return ok && vorhanden && sections::projizieren(schnitt, z.I2, RW, HW, p);
        };
        sections::Projektion p;
        switch (z.KEN) {
        case sections::Bohrung:
            g([&] { b.LINIENEINSTELLUNGEN(); });
            if (!platzieren(*E4, p))
                break;
            // The legend row waits until a borehole has been placed, so a missing object leaves no
            // entry. Later boreholes find the flag set and add none.
            if (!bohrung) {
                bohrung = true;
                g([&] { b.SCHRIFTEINSTELLUNGEN(QString(), 7); });
                t += 4;
                elementZeile(t, 3, QStringLiteral("Profil"));
            }
            TESKARO(I3, float(p.L), NR, farbe, OBJ);
            break;
        case sections::Sondierung:
            g([&] { b.LINIENEINSTELLUNGEN(); });
            if (!platzieren(*E5, p))
                break;
            if (!sondierung) {
                sondierung = true;
                g([&] { b.SCHRIFTEINSTELLUNGEN(QString(), 7); });
                s += 4;
                g([&] { o2.lesen(*E9_2); });
                SM = o2.SM;
                // The longer name is pushed three units further left. The value is ten times SM
                // without decimals, so SM = 0.5 shows 5.
                massstabZeile(s, QStringLiteral("Schlagzahl n{t,2}10"), vb::Format(10 * SM, QStringLiteral("#0")), 3);
                t += 4;
                elementZeile(t, 4, QStringLiteral("Rammsondierung"));
            }
            if (!massstabUngueltig(SM, QStringLiteral("SM")))
                VUNO(I3, float(p.L), NR, farbe, SM);
            break;
        case sections::Inklinometer: {
            if (!platzieren(*E6, p))
                break;
            int16_t ITYP = 0;
            g([&] {
                E6->ETABELLE(QStringLiteral("E6"));
                E6->DTVI(QStringLiteral("ITYP"), ITYP, kI1, NR);
                o3.lesen(*E9_3);
            });
            // Each of the two types has its own display switch; another ITYP counts as switched
            // off and is not drawn.
            const int16_t zeigen = ITYP == 0 ? o3.BOHINC : ITYP == 1 ? o3.BOVINC : int16_t(0);
            if (zeigen != 1)
                break;
            if (!inklinometer) {
                inklinometer = true;
                t += 4;
                elementZeile(t, 0, QStringLiteral("V. oder H.inklinometer"));
                // The second line under the heading takes three units instead of four, so from t =
                // 60 the heading stands at 64 and the kind of display at 67.
                t += 3;
                const QString art = o3.BOV == 0   ? QStringLiteral("Raumlage")
                                    : o3.BOV == 1 ? QStringLiteral("Verschiebungen")
                                                  : QStringLiteral("V. oder H.inklinometer");
                g([&] { b.TEXT(x0 + 4 * MX, YMAX - t * MY, art, 1, 0, 0, 1); });
                legende_.append(QStringLiteral("t%1:%2").arg(t).arg(art));
            }
            // Horizontal and vertical inclinometers have separate scales, so each type gets its
            // own row at its first object, while the heading above is shared.
            if (ITYP == 0 && !inkH) {
                inkH = true;
                s += 4;
                VMH = o3.VMH;
                g([&] { b.SCHRIFTEINSTELLUNGEN(QString(), 7); });
                massstabZeile(s, QStringLiteral("Versch. H.inkl. "),
                              vb::Format(10 * VMH, QStringLiteral("#0.0")) + QStringLiteral(" mm"));
            }
            if (ITYP == 1 && !inkV) {
                inkV = true;
                s += 4;
                VMV = o3.VMV;
                g([&] { b.SCHRIFTEINSTELLUNGEN(QString(), 7); });
                massstabZeile(s, QStringLiteral("Versch. V.inkl. "),
                              vb::Format(10 * VMV, QStringLiteral("#0.0")) + QStringLiteral(" mm"));
            }
            if (!massstabUngueltig(ITYP == 0 ? VMH : VMV, ITYP == 0 ? QStringLiteral("VMH") : QStringLiteral("VMV")))
                VINC(I3, float(p.L), float(p.b), NR, farbe, ITYP, VMH, VMV);
            break;
        }
        case sections::Pegel: {
            g([&] { b.LINIENEINSTELLUNGEN(); });
            if (!platzieren(*E7, p))
                break;
            int16_t GTYP = 0;
            g([&] {
                E7->ETABELLE(QStringLiteral("E7"));
                E7->DTVI(QStringLiteral("GTYP"), GTYP, kI1, NR);
                o4.lesen(*E9_4);
            });
            if (GTYP == 0 || GTYP == 1) {
                if (o4.BOHH == 0)
                    break;
                // ganglinien gathers what the legend needs: 1 for hydraulic head, 2 for water
                // quantity, 3 for both. A gauge of type 0 or 1 turns 2 into 3 and otherwise leaves
                // 1 or 3; type 2 works the other way round.
                ganglinien = ganglinien >= 2 ? 3 : 1;
                if (GTYP == 1)
                    porendruck = true;
            } else if (GTYP == 2) {
                if (o4.BOWM == 0)
                    break;
                ganglinien = (ganglinien == 1 || ganglinien == 3) ? 3 : 2;
            }
            GANGLINIEN(I3, float(p.L), NR, farbe, GTYP);
            break;
        }
        case sections::Punktmarke: {
            if (o5.BOMS != 1 || !punktmarkenDa)
                break;
            vb::Variant H;
            g([&] {
                E10->ETABELLE(QStringLiteral("E10"));
                E10->DTVV(QStringLiteral("H"), H, kI1, NR);
            });
            // A mark without a height has no place on the section. Leaving here also keeps it out
            // of the legend.
            if (H.isEmpty() || H.isNull())
                break;
            g([&] { b.LINIENEINSTELLUNGEN(); });
            if (!platzieren(*E10, p))
                break;
            PUNKTMARK(I3, float(p.L), NR, farbe, H);
            if (!punktmarke) {
                punktmarke = true;
                t += 4;
                elementZeile(t, 5, QStringLiteral("Punktmarkierungen"));
            }
            break;
        }
        default:
            break;
        }
        // The break statements above leave only the switch, so an object of this section that was
        // not drawn still uses up a colour. Hiding a kind therefore does not change the colours of
        // the others.
        farbe = sections::naechsteFarbe(farbe);
    }

    // 3. the closing rows
    g([&] { b.SCHRIFTEINSTELLUNGEN(QString(), 7); });
    // With both kinds and a pressure gauge present, and t = 60 before, the rows stand at 64, 68
    // and 72.
    if (ganglinien == 1 || ganglinien == 3) {
        t += 4;
        elementZeile(t, 2, QStringLiteral("hydr. Höhe"));
        if (porendruck) {
            t += 4;
            elementZeile(t, 6, QStringLiteral("Porenw.dr.-geber"));
        }
    }
    if (ganglinien == 2 || ganglinien == 3) {
        t += 4;
        elementZeile(t, 1, QStringLiteral("Wassermenge"));
    }
    fortschritt(93);
}
