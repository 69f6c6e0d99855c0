// Grid font, editor fonts and the header titles with their markup.

#include "grid/clsFLX.h"

#include "graphics/Geometrie.h"
#include "grid/clsFLX_p.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/TextBox.h"

#include <QFont>
#include <QMouseEvent>
#include <QPalette>

namespace {

// Room kept free on either side of a title, so that neighbouring titles
// never touch (twips).
constexpr double kTitelRand = 45;
// The titles start 1 mm right of the header picture's edge, which is only as
// wide as the columns: the last column's titles have that much less room.
constexpr double kTitelVersatz = 56.7;

// Null and Empty both become an empty string, so an unset title has no width and draws nothing.
QString titelText(const vb::Variant& title) { return title.isNull() || title.isEmpty() ? QString() : title.toString(); }

// Only name and size come from the caller; the style follows the grid font, so the title fonts
// match the grid's cells. The weight has two steps: 700 from DemiBold upwards, 400 for anything
// lighter.
ui::FontRef derivedFont(const QFont& grid, const QString& name, double size)
{
    ui::FontRef f = ui::newFont();
    f->setName(name);
    f->setSize(size);
    f->setWeight(grid.weight() >= QFont::DemiBold ? 700 : 400);
    f->setBold(grid.bold());
    f->setItalic(grid.italic());
    f->setUnderline(grid.underline());
    f->setStrikethrough(grid.strikeOut());
    return f;
}

// Starts from the editor's own font and palette and replaces single properties, so whatever is not
// named here stays as the editor had it.
void takeFont(QWidget* editor, const QFont& font, int32_t color)
{
    QFont f = editor->font();
    f.setFamily(font.family());
    f.setPointSizeF(font.pointSizeF());
    f.setBold(font.bold());
    f.setItalic(font.italic());
    f.setUnderline(font.underline());
    editor->setFont(f);
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Text, ui::toQColor(color));
    editor->setPalette(pal);
}

} // namespace

// The grid font is settled first; the editors and the four title fonts are then derived from what
// the grid reports back, so the steps cannot be reordered. Without a grid nothing is set, and
// titelNeu draws nothing as long as fonts_.normal is missing.
void clsFLX::SCHRIFTEINSTELLUNGEN(const QString& SCHRIFTART, int SCHRIFTGROESSE, bool FETT, bool UNTERSTRICHEN,
                                  bool KURSIV, int32_t FARBE)
{
    vb::Guard g(QStringLiteral("MSFlexGrid / Schrifteinstellungen"), vb::errorPrefix(true, vb::PrefixForm::Colon));
    if (!flx_)
        return;
    QFont f = grid()->font();
    g([&] { f.setFamily(SCHRIFTART.isEmpty() ? QStringLiteral("Arial") : SCHRIFTART); });
    // Sizes below 1 fall back to 11 points, just as an empty name falls back to Arial.
    g([&] { f.setPointSizeF(SCHRIFTGROESSE < 1 ? 11 : SCHRIFTGROESSE); });
    g([&] {
        f.setBold(FETT);
        f.setItalic(KURSIV);
        f.setUnderline(UNTERSTRICHEN);
        grid()->setFont(f);
    });
    // Anything below 1, negative values included, becomes colour 0.
    g([&] { grid()->setForeColor(FARBE < 1 ? 0 : FARBE); });
    // The header row gets one cell height without a second title list and two with one, so the
    // second list has to be in place before this method runs. Any other value in lst2_ leaves the
    // height alone.
    g([&] {
        if (lst2_.isEmpty())
            grid()->setRowHeight(0, grid()->CellHeight());
        else if (lst2_.isArray())
            grid()->setRowHeight(0, 2 * grid()->CellHeight());
    });
    g([&] {
        if (txt_)
            takeFont(txt_, grid()->font(), grid()->ForeColor());
        if (cbo_)
            takeFont(cbo_, grid()->font(), grid()->ForeColor());
    });
    g([&] {
        const QFont gf = grid()->font();
        const double size = gf.pointSizeF();
        // The small size is a whole number, with ties going to the even one: 11 / 1.175 = 9.36
        // gives 9, 12 / 1.175 = 10.21 gives 10.
        const double small = vb::roundHalfEven(size / 1.175);
        fonts_.normal = derivedFont(gf, gf.family(), size);
        fonts_.symbol = derivedFont(gf, QStringLiteral("Symbol"), size);
        fonts_.klein = derivedFont(gf, gf.family(), small);
        fonts_.kleinSymbol = derivedFont(gf, QStringLiteral("Symbol"), small);
    });
}

// Works in a fixed order: room for the titles, size of the picture, then the drawing. Each later
// step reads widths that the earlier ones may have changed.
void clsFLX::BESCHRIFTEN()
{
    if (!pic_ || !lst1_.isArray() || !flx_)
        return;
    // Must come before ColWidth is read below, or the picture would be laid out for widths that no
    // longer hold.
    for (int c = 0; c < grid()->Cols(); ++c)
        grid()->setColTitleWidth(c, titelRaum(c));
    const double gridWidth = ui::widthTwips(flx_);
    double width = 0;
    for (int c = 0; c < grid()->Cols(); ++c) {
        if (!grid()->ColIsVisible(c))
            continue;
        width += grid()->ColWidth(c);
        // Columns reaching past the grid end the sum, and the picture stops short of the grid's
        // edge, by more when the rows are not all in view. With a grid of 5000 and columns of 1800
        // the third sum is 5400, so the width becomes 4943.3 or 4688.15.
        if (width > gridWidth) {
            const bool allRows = grid()->RowIsVisible(grid()->Rows() - 1) && grid()->RowIsVisible(grid()->FixedRows());
            width = gridWidth - (allRows ? 56.7 : 311.85);
            break;
        }
    }
    pic_->setWidth(width);
    const double height = grid()->RowHeight(0);
    pic_->setHeight(height);
    // TEXT only adds to the picture, so the old titles have to go first.
    pic_->Cls();
    double left = kTitelVersatz;
    for (int c = 0; c < grid()->Cols(); ++c) {
        // A column out of view takes no room: left does not advance, and the next visible column
        // follows directly.
        if (!grid()->ColIsVisible(c))
            continue;
        const double w = grid()->ColWidth(c);
        // x is the middle of the column, since TEXT is asked to centre: left 56.7 and width 1000
        // give 556.7.
        float x = float(left + w / 2), y = 0;
        // Titles stay on the header: a column partly in view keeps them in
        // the part shown.
        const double rechts = std::min(left + w, pic_->Width());
        // A first list shorter than the visible columns raises the subscript error here, whereas
        // titelRaum passes over the missing entries.
        TEXT(x, y, grid::element(lst1_, c), 1, 0, left, rechts);
        if (lst2_.isArray()) {
            x = float(left + w / 2);
            // The second title line starts at half the header height.
            y = float(height / 2);
            TEXT(x, y, grid::element(lst2_, c), 1, 0, left, rechts);
        }
        left += w;
        if (left > gridWidth)
            break;
    }
    setELA(la_);
}

// ---- the header on screen ------------------------------------------------------------

bool clsFLX::Kopfbeobachter::eventFilter(QObject* o, QEvent* e)
{
    // The grid still handles its own event afterwards, since false is returned. For the picture
    // kopfMaus decides, and its true swallows the event.
    if (o == engine_.flx_ && (e->type() == QEvent::Show || e->type() == QEvent::Resize))
        engine_.titelNeu();
    else if (o == engine_.pic_)
        return engine_.kopfMaus(e);
    return false;
}

void clsFLX::beobachten()
{
    // Replacing the observer destroys the former one, and Qt drops its event filters and
    // connections with it, so a repeated call does not redraw twice. A new grid or picture needs a
    // new call.
    beobachter_ = std::make_unique<Kopfbeobachter>(*this);
    zug_ = {};
    if (flx_) {
        flx_->installEventFilter(beobachter_.get());
        // Columns widened or narrowed for their texts take their titles along.
        QObject::connect(flx_, &ui::FlexGrid::colWidthsChanged, beobachter_.get(), [this] { titelNeu(); });
    }
    if (pic_)
        pic_->installEventFilter(beobachter_.get());
}

void clsFLX::titelNeu()
{
    // Titles drawn while the grid was hidden were laid out for a view it did
    // not have yet: which columns are visible is known only on screen.
    if (!fonts_.normal || !flx_ || !flx_->isVisible())
        return;
    auto g = grid::guard(QStringLiteral("MSFlexGrid / Text"));
    g([&] { BESCHRIFTEN(); });
}

// Lets the user drag column borders in the header: a press on a border starts the drag, moves set
// the width, and releasing the left button ends it. True means the event is used up.
bool clsFLX::kopfMaus(QEvent* e)
{
    const QEvent::Type t = e->type();
    if (!flx_ || (t != QEvent::MouseMove && t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease))
        return false;
    auto* m = static_cast<QMouseEvent*>(e);
    const QPointF global = m->globalPosition();
    // Borders are looked up in the grid's coordinates, so the pointer goes from the picture to the
    // grid's viewport by way of the screen.
    const int x = flx_->viewport()->mapFromGlobal(global.toPoint()).x();
    // While a drag runs, all three kinds of event are swallowed, whatever button they carry.
    if (zug_.col >= 0) {
        if (t == QEvent::MouseMove) {
            // Never narrower than the border's grip, so the column stays
            // reachable.
            const double breite = std::max(105.0, zug_.breite0 + (global.x() - zug_.x0) * ui::TwipsPerPixel);
            if (breite != flx_->ColWidth(zug_.col)) {
                flx_->setColWidthByUser(zug_.col, breite);
                titelNeu();
            }
        } else if (t == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton) {
            // The default state must hold a negative col, as that is what marks the end of the
            // drag.
            zug_ = {};
        }
        return true;
    }
    const int col = flx_->borderCol(x);
    if (t == QEvent::MouseMove) {
        if (col >= 0)
            pic_->setCursor(Qt::SplitHCursor);
        else
            pic_->unsetCursor();
        return false;
    }
    if (t == QEvent::MouseButtonPress && m->button() == Qt::LeftButton && col >= 0) {
        // Keeps the starting point and starting width, so each move computes the width from the
        // whole distance and rounding cannot add up.
        zug_ = {col, global.x(), flx_->ColWidth(col)};
        return true;
    }
    return false;
}

ui::FontRef clsFLX::schrift(int slot) const
{
    return slot == 2   ? fonts_.normal
           : slot == 3 ? fonts_.symbol
           : slot == 4 ? fonts_.klein
           : slot == 5 ? fonts_.kleinSymbol
                       : fonts_.bild;
}

// Yields two widths: the plain title in the picture font, by which it is centred, and the sum of
// its pieces in their own fonts, as it is written. The picture font and fonts_.bild are put back
// at the end because TEXT calls this in the middle of its work.
clsFLX::Titelmass clsFLX::titelMessen(const QString& t)
{
    Titelmass m;
    if (t.isEmpty() || !pic_ || !fonts_.normal)
        return m;
    // Measured as the writer goes, without its messages: a title it cannot
    // read counts up to where the writer stops.
    const ui::FontRef bild = pic_->Font();
    const ui::FontRef alt = fonts_.bild;
    fonts_.bild = bild;
    try {
        m.zentriert = pic_->TextWidth(graphics::textcode::ohneGruppen(t));
        int pos = 0, slot = 0;
        bool afterGroup = true;
        graphics::textcode::Lauf piece;
        while (pos < int(t.size()) && graphics::textcode::naechsterLauf(t, pos, afterGroup, piece)) {
            slot = graphics::textcode::schriftSlot(piece, slot);
            if (piece.text.isEmpty())
                continue;
            pic_->setFont(schrift(slot));
            m.geschrieben += pic_->TextWidth(piece.text);
            pic_->setFont(bild);
        }
    } catch (const vb::RuntimeError&) {
    }
    // Needed after an error too, which can leave a piece's font set.
    pic_->setFont(bild);
    fonts_.bild = alt;
    return m;
}

// The wider of the two title lines counts; 0 means no title text. Centred by 600 but written 800
// wide, a title starts 300 left of the middle and ends 500 right of it, so it needs 2 * 800 - 600
// = 1000, plus 90 for the margins and 56.7 for the offset.
double clsFLX::titelRaum(int col)
{
    double raum = 0;
    for (const vb::Variant* l : {&lst1_, &lst2_}) {
        if (!l->isArray() || col >= l->list().size())
            continue;
        const Titelmass m = titelMessen(titelText(l->list()[col]));
        if (m.geschrieben <= 0 && m.zentriert <= 0)
            continue;
        // Centred by one width and written in another: the column holds
        // both halves about its middle.
        raum = std::max(raum, std::max(m.zentriert, 2 * m.geschrieben - m.zentriert) + 2 * kTitelRand + kTitelVersatz);
    }
    return raum;
}

// For horizontal, 1 centres on x, 2 ends at x and anything else starts there; vertical works alike
// on y. The caller's x and y are not changed.
void clsFLX::TEXT(float& x, float& y, const vb::Variant& title, int horizontal, int vertical, double links,
                  double rechts)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / Text"));
    QString t;
    g([&] {
        fonts_.bild = pic_->Font();
        t = titelText(title);
    });
    float x0 = x, y0 = y;
    g([&] {
        const QString plain = graphics::textcode::ohneGruppen(t);
        const double w = pic_->TextWidth(plain), h = pic_->TextHeight(plain);
        x0 = horizontal == 1 ? float(x - w / 2) : horizontal == 2 ? float(x - w) : x;
        y0 = vertical == 1 ? float(y - h / 2) : vertical == 2 ? float(y - h) : y;
    });
    if (g.cancelled())
        return;
    // A title stays in its column: moved inside it where it fits, else
    // written from its left and cut with an ellipsis.
    const double lo = links + kTitelRand, hi = rechts - kTitelRand;
    const QString ellipse(QChar(0x2026));
    const double geschrieben = titelMessen(t).geschrieben;
    double schnitt = -1; // where a cut title's text ends
    if (geschrieben <= hi - lo) {
        // With links 56.7 and rechts 1056.7 the text may run from 101.7 to 1011.7; written 800
        // wide, a start at 256.7 moves back to 211.7. The inner max keeps the bounds in order,
        // which std::clamp requires.
        x0 = float(std::clamp(double(x0), lo, std::max(lo, hi - geschrieben)));
    } else {
        x0 = float(lo);
        // Leaves room for the ellipsis; where not even that fits, the title is not drawn at all.
        schnitt = hi - pic_->TextWidth(ellipse);
        if (schnitt < lo)
            return;
    }
    // The pieces come from the markup reader of drawn texts; the header
    // knows only its codes c, g, h, t, gh and gt.
    int pos = 0;
    bool afterGroup = true;
    int slot = 0; // 0: the picture font
    while (!g.cancelled() && pos < int(t.size())) {
        graphics::textcode::Lauf piece;
        bool more = true;
        g([&] { more = graphics::textcode::naechsterLauf(t, pos, afterGroup, piece); });
        if (!more || g.cancelled())
            return;
        g([&] {
            // The slot carries over from piece to piece and is updated before the empty check, so
            // a piece without text can still change the font.
            slot = graphics::textcode::schriftSlot(piece, slot);
            if (piece.text.isEmpty())
                return;
            pic_->setFont(schrift(slot));
            // Negative is upwards: at a text height of 200, h and gh rise by 50 while t and gt
            // sink by 70.
            double shift = 0;
            if (piece.code == QLatin1String("h") || piece.code == QLatin1String("gh"))
                shift = -0.25 * pic_->TextHeight(piece.text);
            else if (piece.code == QLatin1String("t") || piece.code == QLatin1String("gt"))
                shift = 0.35 * pic_->TextHeight(piece.text);
            QString text = piece.text;
            bool ende = false;
            if (schnitt >= 0 && x0 + pic_->TextWidth(text) > schnitt) {
                // Drops characters until the rest and the ellipsis end before hi. If the ellipsis
                // alone is still too wide in this piece's font, the text is emptied and the title
                // ends with the piece before.
                while (!text.isEmpty() && x0 + pic_->TextWidth(text + ellipse) > hi)
                    text.chop(1);
                text += ellipse;
                ende = true;
                if (x0 + pic_->TextWidth(text) > hi)
                    text.clear();
            }
            if (text.isEmpty()) {
                pic_->setFont(fonts_.bild);
                // The return leaves only the lambda; moving pos to the end is what stops the loop.
                pos = int(t.size());
                return;
            }
            pic_->setCurrentX(x0 - pic_->ScaleLeft());
            pic_->setCurrentY(y0 - pic_->ScaleTop() + shift);
            pic_->Print(text, false);
            const double w = pic_->TextWidth(text);
            // The next title takes its picture font from pic_, so a piece's font must not stay
            // behind.
            pic_->setFont(fonts_.bild);
            x0 += float(w);
            if (ende)
                pos = int(t.size());
        });
    }
}
