/*
 * Writes the header and footer of an output page onto a draw target. AUSGABEOBJEKT comes first: it
 * stores target and frame and derives the millimetre factors and margins; before it, drawing and
 * setting margins run into errors. KOPFFUSSZEILE works out the positions and hands the strings to
 * TEXT, which aligns them and prints them piece by piece. SCHRIFTEINSTELLUNGEN sets the target's
 * font and fills schriften_, from which TEXT picks the font of a piece, so a font change has to
 * precede the measuring and printing that rely on it.
 */
#include "graphics/clsKOPFFUSS.h"

#include "graphics/Geometrie.h"
#include "platform/ui/DrawTarget.h"
#include "platform/ui/FontObject.h"
#include "platform/vb/Errors.h"

#include <algorithm>

namespace {

const QString kPrefix = vb::errorPrefix();
const QString kTitelKopfFuss = QStringLiteral("Kopffuß-Zeile");
const QString kTitelSchrift = QStringLiteral("Schrifteinstellungen");
const QString kTitelText = QStringLiteral("Sub TEXT, Klassenmodul clsGRAFIK");

// Division as the run time does it: x / 0 is a division by zero, 0 / 0 an
// overflow.
double teile(double a, double b)
{
    if (b == 0)
        vb::raise(a == 0 ? vb::errOverflow : vb::errDivisionByZero);
    return a / b;
}

[[noreturn]] void keinObjekt() { vb::raise(vb::errObjectNotSet); }

// Mid$(text, start, length) with 1-based start; a negative length is an
// invalid call.
QString mitte(const QString& text, int start, int laenge)
{
    // Qt's mid reads a negative length as everything up to the end, so it is caught here. A start
    // past the end is no error and gives an empty string.
    if (start < 1 || laenge < 0)
        vb::raise(vb::errInvalidCall);
    return text.mid(start - 1, laenge);
}

// "hh:mm" of a date's time of day.
QString stundeMinute(double datum)
{
    int jahr = 0, monat = 0, tag = 0, stunde = 0, minute = 0;
    vb::dateParts(datum, &jahr, &monat, &tag, &stunde, &minute);
    return QStringLiteral("%1:%2").arg(stunde, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

} // namespace

clsKOPFFUSS::clsKOPFFUSS() = default;

clsKOPFFUSS::~clsKOPFFUSS() = default;

ui::DrawTarget* clsKOPFFUSS::ziel() const
{
    // Makes a call before AUSGABEOBJEKT, or after it got a null target, a run-time error instead
    // of a null access; rahmen() does the same for the frame.
    if (!objekt_)
        keinObjekt();
    return objekt_;
}

const ui::ScaleFrame* clsKOPFFUSS::rahmen() const
{
    if (!rahmen_)
        keinObjekt();
    return rahmen_;
}

clsKOPFFUSS::FontRef clsKOPFFUSS::slot(int i)
{
    if (!schriften_[std::size_t(i)])
        schriften_[std::size_t(i)] = ui::newFont();
    return schriften_[std::size_t(i)];
}

void clsKOPFFUSS::AUSGABEOBJEKT(const ui::ScaleFrame* RAHMENOBJEKT, ui::DrawTarget* EOBJEKT)
{
    objekt_ = EOBJEKT;
    rahmen_ = RAHMENOBJEKT;
    ui::DrawTarget* o = ziel();

    // The scale is read before the switch to millimetres, because the switch replaces these values
    // and a user-defined scale can only be restored from them.
    const int modus = o->ScaleMode();
    const double links = o->ScaleLeft();
    const double oben = o->ScaleTop();
    const double breite = o->ScaleWidth();
    const double hoehe = o->ScaleHeight();

    o->setScaleMode(ui::vbMillimeters);
    const double breiteMm = o->ScaleWidth();
    const double hoeheMm = o->ScaleHeight();

    // The caller's coordinates stay as they were.
    if (modus != ui::vbUser)
        o->setScaleMode(modus);
    else
        o->Scale(links, oben, links + breite, oben + hoehe);

    // Millimetres per unit: a twip target has about 56.7 units to the millimetre, so mmx_ is about
    // 0.0176; a target in mm gives 1. A zero width or height raises here, after the scale was
    // restored.
    mmx_ = float(teile(breiteMm, breite));
    mmy_ = float(teile(hoeheMm, hoehe));
    rand_[0] = rand_[1] = float(teile(15, mmy_));
    rand_[2] = rand_[3] = float(teile(15, mmx_));

    SCHRIFTEINSTELLUNGEN(QString(), 0, false, false, false, 0);
}

void clsKOPFFUSS::RANDABSTAND(const QString& LAGE, float RAND)
{
    // The comparison is exact, so "Oben" ends in the branch that sets all four margins. The
    // factors are 0 until a target is bound, and teile then raises. A later AUSGABEOBJEKT puts the
    // margins back to 15 mm.
    if (LAGE == QLatin1String("oben")) {
        rand_[0] = float(teile(RAND, mmy_));
    } else if (LAGE == QLatin1String("unten")) {
        rand_[1] = float(teile(RAND, mmy_));
    } else if (LAGE == QLatin1String("links")) {
        rand_[2] = float(teile(RAND, mmx_));
    } else if (LAGE == QLatin1String("rechts")) {
        rand_[3] = float(teile(RAND, mmx_));
    } else {
        rand_[0] = rand_[1] = float(teile(RAND, mmy_));
        rand_[2] = rand_[3] = float(teile(RAND, mmx_));
    }
}

void clsKOPFFUSS::KENNZEICHNUNG(const vb::Variant& v)
{
    if (!v.isArray()) {
        ken_ = QStringList{v.toString()};
        return;
    }
    // An empty list is refused before ken_ changes, so ken_ keeps at least one entry for the
    // header to start from.
    const vb::VariantList& liste = v.list();
    if (liste.isEmpty())
        vb::raise(vb::errSubscript);
    QStringList neu;
    neu.reserve(liste.size());
    for (const vb::Variant& e : liste)
        neu.append(e.toString());
    ken_ = neu;
}

void clsKOPFFUSS::KOPFFUSSZEILE()
{
    vb::Guard g(kTitelKopfFuss, kPrefix);
    // A condition that fails counts as true: the run goes on in its true branch.
    auto test = [&g](auto&& bedingung) {
        bool ja = true;
        g([&] { ja = bedingung(); });
        return ja;
    };
    const bool englisch = sprache_ == 1;
    const float L = rand_[2], R = rand_[3], T = rand_[0], B = rand_[1];
    const QString seiteVonBis = QString::number(seite_) + QLatin1Char('/') + QString::number(seitenanzahl_);

    // --- header ---
    g([&] {
        const bool einer = ken_.size() == 1;
        if (englisch)
            dsLabel_ = einer ? QStringLiteral("File") : QStringLiteral("Files");
        else
            dsLabel_ = einer ? QStringLiteral("Datensatz") : QStringLiteral("Datensätze");
    });

    g([&] { dsListe_.clear(); });
    // The list is fitted at the size it is printed in later; the target may still carry the 7 pt
    // of an earlier footer.
    g([&] { ziel()->setFontSize(10); });
    double verfuegbar = 0;
    g([&] { verfuegbar = rahmen()->ScaleWidth() - L - R - ziel()->TextWidth(dsLabel_); });

    // The fit test measures without the blank that joining adds.
    g([&] { dsListe_ = ken_.value(0); });
    // Entry 0 is taken whatever its width. With D1, D2, D3 and no room for D3 the list becomes
    // "D1, D2, ..."; the dots themselves are not measured.
    for (qsizetype i = 1; i < ken_.size(); ++i) {
        const bool zuBreit =
            test([&] { return ziel()->TextWidth(dsListe_ + ken_[i] + QLatin1Char(',')) > verfuegbar; });
        if (g.cancelled())
            return;
        if (zuBreit) {
            g([&] { dsListe_ += QStringLiteral(", ..."); });
            break;
        }
        g([&] { dsListe_ += QStringLiteral(", ") + ken_[i]; });
    }

    g([&] { SCHRIFTEINSTELLUNGEN(QString(), 16, true, false, false, 0); });
    g([&] { TEXT(L, T, ueberschrift_, 0, 0); });
    double hoeheTitel = 0;
    // Has to be measured before the next font change, while the 16 pt bold font is set; TEXT has
    // put that font back after its last piece.
    g([&] { hoeheTitel = ziel()->TextHeight(ueberschrift_); });

    g([&] { SCHRIFTEINSTELLUNGEN(QString(), 10, false, false, false, 0); });
    if (!dsListe_.isEmpty())
        g([&] { TEXT(L, float(T + teile(9, mmy_)), dsLabel_ + QLatin1Char(' ') + dsListe_, 0, 0); });
    double hoeheListe = 0;
    g([&] { hoeheListe = ziel()->TextHeight(dsListe_); });
    if (!kommentar_.isEmpty())
        g([&] { TEXT(L, float(T + teile(9, mmy_) + 1.5 * hoeheListe), kommentar_, 0, 0); });

    double yProjekt = 0;
    // Sets the lower edge of the 10 pt project text level with that of the heading: T 50, a
    // heading of 28 and a line of 18 units give 60, and 60 + 18 = 50 + 28.
    g([&] { yProjekt = T + hoeheTitel - hoeheListe; });
    const QString projektText = (englisch ? QStringLiteral("Project ") : QStringLiteral("Projekt ")) + projekt_;
    double xProjekt = 0;
    g([&] { xProjekt = rahmen()->ScaleWidth() - ziel()->TextWidth(projektText) - R; });
    g([&] { TEXT(float(xProjekt), float(yProjekt), projektText, 0, 0); });

    // The gap is measured on the German form in either language.
    double xSeite = 0;
    g([&] {
        xSeite = xProjekt - ziel()->TextWidth(QString(15, QLatin1Char(' ')) + QStringLiteral("Seite ") + seiteVonBis);
    });
    if (ebokfs_) {
        const QString seiteText = (englisch ? QStringLiteral("Page ") : QStringLiteral("Seite ")) + seiteVonBis;
        g([&] { TEXT(float(xSeite), float(yProjekt), seiteText, 0, 0); });
    }

    // --- footer ---
    g([&] { SCHRIFTEINSTELLUNGEN(QString(), 7, false, false, false, 0); });
    const QString entwickler =
        (englisch ? QStringLiteral("Program developed by ") : QStringLiteral("Programmentwicklung: ")) + programmierer_;

    double xRechts = 0;
    // Both footer lines on the right start at the same x, set by the wider one so that it ends at
    // the right margin.
    const bool copyrightBreiter = test([&] { return ziel()->TextWidth(copyright_) > ziel()->TextWidth(entwickler); });
    if (copyrightBreiter)
        g([&] { xRechts = rahmen()->ScaleWidth() - ziel()->TextWidth(copyright_) - R; });
    else
        g([&] { xRechts = rahmen()->ScaleWidth() - ziel()->TextWidth(entwickler) - R; });

    double yFuss = 0, zeile = 0;
    // yFuss is the lower edge of the first footer row, since the rows are printed with AV 2; the
    // second row hangs one line height below it, in the bottom margin.
    g([&] { yFuss = rahmen()->ScaleHeight() - B; });
    g([&] { zeile = ziel()->TextHeight(programmierer_); });

    g([&] { TEXT(float(xRechts), float(yFuss), entwickler, 0, 2); });
    g([&] { TEXT(float(xRechts), float(yFuss + zeile), copyright_, 0, 2); });

    double xMitte = 0;
    g([&] { xMitte = (L + rahmen()->ScaleWidth() - R) / 2; });
    g([&] { TEXT(float(xMitte), float(yFuss), vb::Variant::date(datum_), 1, 2); });
    g([&] { TEXT(float(xMitte), float(yFuss + zeile), stundeMinute(uhrzeit_), 1, 2); });

    const QString bearbeiterText =
        (englisch ? QStringLiteral("Project Manager: ") : QStringLiteral("Bearbeiter: ")) + bearbeiter_;
    g([&] { TEXT(L, float(yFuss), bearbeiterText, 0, 2); });
}

void clsKOPFFUSS::SCHRIFTEINSTELLUNGEN(const QString& SCHRIFTART, int16_t SCHRIFTGROESSE, bool FETT, bool UNTERSTRICHEN,
                                       bool KURSIV, int32_t FARBE)
{
    vb::Guard g(kTitelSchrift, kPrefix);
    // An empty name, a size of 0 or less and a negative colour fall back to Arial, 8 pt and black.
    g([&] { ziel()->setFontName(SCHRIFTART.isEmpty() ? QStringLiteral("Arial") : SCHRIFTART); });
    g([&] { ziel()->setFontSize(SCHRIFTGROESSE <= 0 ? 8 : SCHRIFTGROESSE); });
    g([&] { ziel()->setFontBold(FETT); });
    g([&] { ziel()->setFontItalic(KURSIV); });
    g([&] { ziel()->setFontUnderline(UNTERSTRICHEN); });
    g([&] { ziel()->setForeColor(FARBE > 0 ? FARBE : 0); });

    // The derived fonts copy what the target made of the request.
    for (std::size_t i = 1; i <= 5; ++i) {
        if (g.cancelled())
            return;
        // Slot 2 is the plain font, 3 the Symbol font, 4 the small font for raised and lowered
        // text, 5 the small Symbol font; slot 0 belongs to TEXT.
        const bool symbol = i == 3 || i == 5;
        const bool klein = i == 4 || i == 5;
        FontRef f;
        g([&] {
            f = ui::newFont();
            schriften_[i] = f;
        });
        if (!f)
            continue;
        g([&] { f->setBold(ziel()->Font()->Bold()); });
        g([&] { f->setItalic(ziel()->Font()->Italic()); });
        g([&] { f->setName(symbol ? QStringLiteral("Symbol") : ziel()->Font()->Name()); });
        g([&] {
            const double groesse = ziel()->Font()->Size();
            // 10 pt becomes 8.51 and rounds to 9; 7 pt becomes 5.96 and rounds to 6.
            f->setSize(klein ? vb::roundHalfEven(groesse / 1.175) : groesse);
        });
        g([&] { f->setStrikethrough(ziel()->Font()->Strikethrough()); });
        g([&] { f->setUnderline(ziel()->Font()->Underline()); });
        g([&] { f->setWeight(ziel()->Font()->Weight()); });
    }
}

void clsKOPFFUSS::TEXT(float X, float Y, const vb::Variant& TEXT, int16_t AH, int16_t AV)
{
    vb::Guard g(kTitelText, kPrefix);

    g([&] { schriften_[0] = ziel()->Font(); });
    QString t;
    g([&] { t = TEXT.toString(); });

    // Measured without the brace groups; the characters a group covers stay.
    QString messText = t;
    g([&] { messText = graphics::textcode::ohneGruppen(t); });
    double breite = 0, hoehe = 0;
    g([&] { breite = ziel()->TextWidth(messText); });
    g([&] { hoehe = ziel()->TextHeight(messText); });

    double x = X, y = Y;
    // X and Y are a reference point: with 0 it is the left or top edge of the text, with 1 its
    // middle, with 2 its right or lower edge.
    g([&] {
        if (AH == 1)
            x = X - breite / 2;
        else if (AH == 2)
            x = X - breite;
    });
    g([&] {
        if (AV == 1)
            y = Y - hoehe / 2;
        else if (AV == 2)
            y = Y - hoehe;
    });

    // Positions below are 1-based as in the markup's definition; p counts the
    // characters consumed.
    const int laenge = int(t.size());
    int p = 0;
    QString code = QStringLiteral("\x01"); // before the first piece: not empty
    int schrift = 0;                       // an unknown code keeps the font of the piece before
    // Walk for "m{h,1}2x": first the plain piece m, then the group with code h and count 1, which
    // takes the one character 2 after its brace, then the plain rest x. Each round prints one
    // piece.
    for (;;) {
        if (g.cancelled())
            return;
        QString stueck;
        const int q = int(t.indexOf(QLatin1Char('{'), p)) + 1;
        if (q == 0) {
            stueck = t.mid(p);
            code.clear();
            p = laenge;
        } else if (!code.isEmpty() && q > 1) {
            // Plain text up to the next brace. code is not empty only at the start or after a
            // group; clearing it sends the next round to the brace. Between two adjoining groups
            // this piece is empty.
            stueck = t.mid(p, q - 1 - p);
            code.clear();
            p = q - 1;
        } else {
            const int vorher = p;
            const int k = int(t.indexOf(QLatin1Char('}'), q - 1)) + 1;
            const int c = int(t.indexOf(QLatin1Char(','), q - 1)) + 1;
            if (c == 0) {
                // A brace without a comma: no run-time error is pending, so the
                // box carries number 0; the rest of the text is dropped.
                vb::showErrorBox(kTitelText, vb::errorBoxText(kPrefix, 0, QString()));
                return;
            }
            code = t.mid(q, c - q - 1);
            int lauf = 0;
            // Without a closing brace k is 0, the length turns negative and mitte raises; lauf
            // then stays 0.
            g([&] { lauf = vb::Variant(mitte(t, c + 1, k - c - 1)).toInteger(); });
            if (code == QLatin1String("c")) {
                // Here the number is a character code, not a count: {c,176} prints the degree sign
                // and consumes only the group itself.
                g([&] { stueck = QString(ui::cp1252Char(lauf)); });
                p = k;
            } else {
                p = std::min(k + lauf, laenge);
                g([&] { stueck = mitte(t, k + 1, p - k); });
            }
            if (g.cancelled())
                return;
            // A group without its closing brace would start the walk over
            // and over; its box has been shown, the text ends here.
            if (p <= vorher)
                return;
        }

        double hoch = 0, tief = 0;
        g([&] {
            if (code.isEmpty() || code == QLatin1String("c"))
                schrift = 2;
            else if (code == QLatin1String("g"))
                schrift = 3;
            else if (code == QLatin1String("h") || code == QLatin1String("t"))
                schrift = 4;
            else if (code == QLatin1String("gh") || code == QLatin1String("gt"))
                schrift = 5;
            ziel()->setFont(slot(schrift));
        });
        // Measured in the piece's own font, set just before. A height of 12 units raises the piece
        // by 3 or lowers it by 4.2.
        g([&] {
            if (code == QLatin1String("h") || code == QLatin1String("gh"))
                hoch = 0.25 * ziel()->TextHeight(stueck);
            else if (code == QLatin1String("t") || code == QLatin1String("gt"))
                tief = 0.35 * ziel()->TextHeight(stueck);
        });
        if (code == QLatin1String("c"))
            g([&] {
                if (ziel()->isPrinter())
                    x += 0.35 * ziel()->TextHeight(stueck);
            });
        g([&] { ziel()->setCurrentX(x - ziel()->ScaleLeft()); });
        g([&] { ziel()->setCurrentY(y - hoch + tief - ziel()->ScaleTop()); });
        g([&] { ziel()->Print(stueck, false); });
        // The width has to be taken before slot 0 is set again, while the piece's font is still
        // active.
        double stueckBreite = 0;
        g([&] { stueckBreite = ziel()->TextWidth(stueck); });
        g([&] { ziel()->setFont(slot(0)); });

        if (g.cancelled() || p >= laenge)
            return;
        x += stueckBreite;
    }
}
