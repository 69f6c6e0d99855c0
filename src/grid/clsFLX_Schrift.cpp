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

void clsFLX::SCHRIFTEINSTELLUNGEN(const QString& SCHRIFTART, int SCHRIFTGROESSE, bool FETT, bool UNTERSTRICHEN,
                                  bool KURSIV, int32_t FARBE)
{
    vb::Guard g(QStringLiteral("MSFlexGrid / Schrifteinstellungen"), vb::errorPrefix(true, vb::PrefixForm::Colon));
    if (!flx_)
        return;
    QFont f = grid()->font();
    g([&] { f.setFamily(SCHRIFTART.isEmpty() ? QStringLiteral("Arial") : SCHRIFTART); });
    g([&] { f.setPointSizeF(SCHRIFTGROESSE < 1 ? 11 : SCHRIFTGROESSE); });
    g([&] {
        f.setBold(FETT);
        f.setItalic(KURSIV);
        f.setUnderline(UNTERSTRICHEN);
        grid()->setFont(f);
    });
    g([&] { grid()->setForeColor(FARBE < 1 ? 0 : FARBE); });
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
        const double small = vb::roundHalfEven(size / 1.175);
        fonts_.normal = derivedFont(gf, gf.family(), size);
        fonts_.symbol = derivedFont(gf, QStringLiteral("Symbol"), size);
        fonts_.klein = derivedFont(gf, gf.family(), small);
        fonts_.kleinSymbol = derivedFont(gf, QStringLiteral("Symbol"), small);
    });
}

void clsFLX::BESCHRIFTEN()
{
    if (!pic_ || !lst1_.isArray() || !flx_)
        return;
    const double gridWidth = ui::widthTwips(flx_);
    double width = 0;
    for (int c = 0; c < grid()->Cols(); ++c) {
        if (!grid()->ColIsVisible(c))
            continue;
        width += grid()->ColWidth(c);
        if (width > gridWidth) {
            const bool allRows = grid()->RowIsVisible(grid()->Rows() - 1) && grid()->RowIsVisible(grid()->FixedRows());
            width = gridWidth - (allRows ? 56.7 : 311.85);
            break;
        }
    }
    pic_->setWidth(width);
    const double height = grid()->RowHeight(0);
    pic_->setHeight(height);
    pic_->Cls();
    double left = 56.7;
    for (int c = 0; c < grid()->Cols(); ++c) {
        if (!grid()->ColIsVisible(c))
            continue;
        const double w = grid()->ColWidth(c);
        float x = float(left + w / 2), y = 0;
        TEXT(x, y, grid::element(lst1_, c), 1, 0);
        if (lst2_.isArray()) {
            x = float(left + w / 2);
            y = float(height / 2);
            TEXT(x, y, grid::element(lst2_, c), 1, 0);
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
    if (o == engine_.flx_ && (e->type() == QEvent::Show || e->type() == QEvent::Resize))
        engine_.titelNeu();
    else if (o == engine_.pic_)
        return engine_.kopfMaus(e);
    return false;
}

void clsFLX::beobachten()
{
    beobachter_ = std::make_unique<Kopfbeobachter>(*this);
    zug_ = {};
    if (flx_)
        flx_->installEventFilter(beobachter_.get());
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

bool clsFLX::kopfMaus(QEvent* e)
{
    const QEvent::Type t = e->type();
    if (!flx_ || (t != QEvent::MouseMove && t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease))
        return false;
    auto* m = static_cast<QMouseEvent*>(e);
    const QPointF global = m->globalPosition();
    const int x = flx_->viewport()->mapFromGlobal(global.toPoint()).x();
    if (zug_.col >= 0) {
        if (t == QEvent::MouseMove) {
            // Never narrower than the border's grip, so the column stays
            // reachable.
            const double breite = std::max(105.0, zug_.breite0 + (global.x() - zug_.x0) * ui::TwipsPerPixel);
            if (breite != flx_->ColWidth(zug_.col)) {
                flx_->setColWidth(zug_.col, breite);
                titelNeu();
            }
        } else if (t == QEvent::MouseButtonRelease && m->button() == Qt::LeftButton) {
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
        zug_ = {col, global.x(), flx_->ColWidth(col)};
        return true;
    }
    return false;
}

void clsFLX::TEXT(float& x, float& y, const vb::Variant& title, int horizontal, int vertical)
{
    auto g = grid::guard(QStringLiteral("MSFlexGrid / Text"));
    QString t;
    g([&] {
        fonts_.bild = pic_->Font();
        t = title.isNull() || title.isEmpty() ? QString() : title.toString();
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
            slot = graphics::textcode::schriftSlot(piece, slot);
            if (piece.text.isEmpty())
                return;
            const ui::FontRef font = slot == 2   ? fonts_.normal
                                     : slot == 3 ? fonts_.symbol
                                     : slot == 4 ? fonts_.klein
                                     : slot == 5 ? fonts_.kleinSymbol
                                                 : fonts_.bild;
            pic_->setFont(font);
            double shift = 0;
            if (piece.code == QLatin1String("h") || piece.code == QLatin1String("gh"))
                shift = -0.25 * pic_->TextHeight(piece.text);
            else if (piece.code == QLatin1String("t") || piece.code == QLatin1String("gt"))
                shift = 0.35 * pic_->TextHeight(piece.text);
            pic_->setCurrentX(x0 - pic_->ScaleLeft());
            pic_->setCurrentY(y0 - pic_->ScaleTop() + shift);
            pic_->Print(piece.text, false);
            const double w = pic_->TextWidth(piece.text);
            pic_->setFont(fonts_.bild);
            x0 += float(w);
        });
    }
}
