#pragma once

// What the output page windows (site plan, section page, input page) do
// alike: the window set-up, the record's accessors, the header and footer
// drawn on the window, the page-layout switches, printing, the CAD export's
// course, the keys, the picture's mouse and activation. Each page adds its
// picture's drawing and what only it does.

#include "data/clsDATEN.h"
#include "graphics/clsBILD.h"
#include "graphics/clsSEITE.h"
#include "pages/Datensatzzugriffe.h"
#include "pages/Seitenarten.h"
#include "pages/Seitendienste.h"
#include "pages/Zeichenziel.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/ProgressBar.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

class QScrollBar;
class clsKOPFFUSS;
namespace ui {
class Printer;
}
namespace vb {
class Guard;
}

class Seitenfenster : public ui::PictureBox, public clsSEITE {
public:
    ~Seitenfenster() override;

    // An A4 landscape sheet in pixels: the size a page is laid out on.
    static QSize blatt();

    // ---- page protocol (what a page does not do itself) -------------------------------
    void DRUCKEN() override;
    bool SEITEA(std::unique_ptr<clsBILD> flaeche, BildZiel DATEI, bool BOGR) override;
    void bildschirmNachExport() override;
    void KONTEXT(bool HBOKF, bool HBOKFS, int32_t FARBEMDI, int32_t FARBEPIC) override;
    void WERKZEUG() override;
    int16_t SEITE() const override { return art_.SEITE; }
    bool BOKF() const override { return BOKF_; }
    bool BOKFS() const override { return BOKFS_; }
    pages::Seitentyp typ() const override { return art_.typ; }
    // The page's own settings dialog, modal (the right button on the
    // picture opens it through the services).
    virtual void einstellungsdialog() = 0;

    // ---- events ------------------------------------------------------------------
    // The page's keys: PageUp and PageDown lead to the page blaettern()
    // names, Esc closes the pages where the page says so, Alt+Q quits and
    // Ctrl+S/P/C/W/A are the status-bar commands.
    void Form_KeyDown(int16_t KeyCode, int16_t Shift);
    void Form_Activate();
    // A click on the page outside its picture offers the page layout (frmKONTEXT).
    void Form_Click();
    // Releases the record's accessors and the surface.
    virtual void Form_Unload();
    // The picture's mouse: the position as a tooltip, or to the open tool;
    // the left button's release is the polygon tool's click.
    void picBILD_MouseMove(int Button, int Shift, float X, float Y);
    void picBILD_MouseUp(int Button, int Shift, float X, float Y);
    // The right button shows the page's settings dialog; a dialog that does
    // not draw the picture itself leaves "OK" in the page's Tag, and the
    // picture is drawn again.
    void picBILD_MouseDown(int Button, int Shift, float X, float Y);
    // A scroll bar of the picture moved: the picture is drawn again.
    virtual void leisteGeaendert();

    // ---- page state ----------------------------------------------------------------
    int32_t ID = 0;
    QString KEN, KOM;
    std::unique_ptr<clsKOPFFUSS> KOPFFUSS;
    bool BONEU = false; // A1.BONEU as read at load; cleared once the load has drawn
    bool BOGR = true;   // the last SEITEA's visible-part switch

    // The surface of the latest drawing (null before the first one).
    virtual clsBILD* BILDOBJEKT() const { return bild_.get(); }
    // The CAD surface that the next drawing into a CAD document (BILD's
    // target 2) draws on; SEITEA hands over its own.
    void cadFlaecheGeben(std::unique_ptr<clsBILD> flaeche) { cadFlaeche_ = std::move(flaeche); }

    // ---- for tests and the gallery ---------------------------------------------
    // Number of drawings of the picture run so far.
    int zeichnungen() const { return zeichnungen_; }
    // The legend rows of the latest drawing in drawing order.
    virtual const QStringList& legende() const = 0;

protected:
    // The page of that kind, with the picture its row names (in
    // millimetres, Tag the picture's number; the page sees its keys first),
    // and the picture's scroll bars where the row has them; the picture's
    // mouse, its scroll bars and the page's click wired.
    Seitenfenster(pages::Seitentyp typ, pages::Seitendienste& dienste, QWidget* parent);

    // The page's picture and its scroll bars (null where the page has none),
    // for the page's own names of them.
    ui::PictureBox* bildBox() const { return bildBox_; }
    QScrollBar* xLeiste() const { return xLeiste_; }
    QScrollBar* yLeiste() const { return yLeiste_; }

    // What the page needs of the windows it does not know.
    pages::Seitendienste& dienste() const { return dienste_; }
    // The number of pages in the footer.
    virtual int16_t SEITENANZAHL() const = 0;
    // The page that PageUp (33) or PageDown (34) shows; empty: none.
    virtual std::optional<pages::Seitentyp> blaettern(int16_t KeyCode) const = 0;
    // A redraw on the screen after a change of layout or scroll bar.
    virtual void neuZeichnen();
    // The CAD surface handed over for target 2, taken by the drawing (null:
    // none, and target 2 draws nothing).
    std::unique_ptr<clsBILD> cadFlaecheNehmen() { return std::move(cadFlaeche_); }
    // The surface of a drawing on target OBJ: the screen's surface for the
    // picture box (0) and the printer (1), for the CAD document (2) the CAD
    // surface handed over (null when there is none).
    std::unique_ptr<clsBILD> flaecheWaehlen(int16_t OBJ);
    // Where a drawing on target OBJ goes: 0 the picture box; 1 the printer,
    // the picture placed as the picture box on the sheet and shifted by XDL,
    // YDO mm; 2 the CAD document datei, the picture shifted by XDL, YDO mm.
    pages::Zeichenziel zeichenziel(int16_t OBJ, float XDL, float YDO, BildZiel datei = {}) const;

    // Form_Load's start: the page maximised in its MDI window (whose
    // activation it watches), the picture placed, header and footer on,
    // the progress bar taken.
    void ladenBeginnen();
    // Opens the record's accessors z and the page's own further ones (all
    // closed again by Form_Unload) and reads the record's ID, KEN, KOM from
    // E1 and BONEU from A1.
    void zugriffeOeffnen(pages::Datensatzzugriffe& z, std::initializer_list<data::Tabelle> weitere = {});
    // DRUCKEN's start: an A4 landscape sheet in millimetres, the header and
    // footer when they are on, the picture shifted by -3, 5 mm.
    ui::Printer& druckBeginnen(vb::Guard& g);
    void fortschritt(float wert);

    // The page header and footer: MODE 0 on the window (cleared first), 1 on the printer.
    void KOPFFUSSZEILE(int16_t MODE);
    // Back on the window: header and footer only when they are on.
    void kopfOderLeer();

    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    bool BOKF_ = true, BOKFS_ = true;
    // The surface of the latest drawing, and the document a CAD drawing
    // was bound to and drawn into (SEITEA's check).
    std::unique_ptr<clsBILD> bild_;
    const void* cadZiel_ = nullptr;
    bool zeichnetGerade_ = false;
    int zeichnungen_ = 0;

private:
    void bildAnlegen();
    void tabellenOeffnen(std::initializer_list<data::Tabelle> tabellen);
    // Whether the active control of the main window's active child window
    // carries the picture number nummer in its Tag.
    bool bildAktiv(long nummer);

    const pages::Seitenart& art_;
    pages::Seitendienste& dienste_;
    // The page's picture, its scroll bars and its number.
    ui::PictureBox* bildBox_ = nullptr;
    QScrollBar *xLeiste_ = nullptr, *yLeiste_ = nullptr;
    long bildNummer_ = 0;
    std::vector<std::unique_ptr<clsDATEN>*> tabellen_;
    QPointer<ui::ProgressBar> pgb_;
    std::unique_ptr<clsBILD> cadFlaeche_;
};
