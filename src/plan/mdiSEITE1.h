#pragma once

// The site-plan page: output page 1 of an evaluation. The plan of the active
// record (picture 11) with its sections, boreholes, probings, inclinometers,
// gauges, point marks and legend, between a page header and footer drawn on
// the window itself.
//
//   mdiSEITE1.cpp          window, page protocol, keys and mouse
//   mdiSEITE1_BILD11.cpp   the plan drawing

#include "graphics/clsBILD.h"
#include "graphics/Seitenfenster.h"
#include "plan/Planskalen.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/ProgressBar.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QScrollBar;
class clsDATEN;
class clsKOPFFUSS;

class mdiSEITE1 : public Seitenfenster {
    Q_OBJECT
public:
    // What the page needs of windows of other subsystems (main window, the
    // section page, dialogs, drawing tools) besides what every drawn page
    // needs. The plan library does not link them: each registers its side
    // here; an unset entry does nothing. The main window's status-bar
    // commands and File/Beenden go through data::runState().
    struct Anschluss : Seitenfenster::Zeichenanschluss {
        // frmKONTEXT11 shown modal, owned by the main window; it redraws the page itself.
        std::function<void(mdiSEITE1&)> frmKONTEXT11;
        // frmKONTEXT (page layout), shown modeless, with the page's switches and colours.
        std::function<void(mdiSEITE1&, bool BOKF, bool BOKFS, int32_t farbeSeite, int32_t farbeBild)> frmKONTEXT;
        // Loads the section page mdiSEITE2 (the record's output scope is 1);
        // it is drawn when the call returns.
        std::function<void(mdiSEITE1&)> seite2Laden;
    };
    static Anschluss& anschluss();

    explicit mdiSEITE1(QWidget* parent = nullptr);
    ~mdiSEITE1() override;

    // ---- page protocol ---------------------------------------------------------
    void BILD(int16_t OBJ = 0, float XDL = 0, float YDO = 0, BildZiel AutoCADDatei = {}) override
    {
        BILD11(OBJ, XDL, YDO, AutoCADDatei);
    }
    // Draws picture 11: OBJ 0 the screen, 1 the printer (shifted XDL, YDO mm
    // against the screen picture), 2 the CAD document AutoCADDatei.
    void BILD11(int16_t OBJ = 0, float XDL = 0, float YDO = 0, BildZiel AutoCADDatei = {});
    void DRUCKEN() override;
    bool SEITEA(BildZiel DATEI, bool BOGR) override;
    void KONTEXT(bool HBOKF, bool HBOKFS, int32_t FARBEMDI, int32_t FARBEPIC) override;
    void WERKZEUG() override;
    int16_t SEITE() const override { return 1; }

    // ---- events ------------------------------------------------------------------
    void Form_Load();
    void Form_Click();
    void Form_KeyDown(int16_t KeyCode, int16_t Shift) override;
    void Form_Unload();
    void picBILD11_MouseMove(int Button, int Shift, float X, float Y);
    void picBILD11_MouseDown(int Button, int Shift, float X, float Y);
    void picBILD11_MouseUp(int Button, int Shift, float X, float Y);
    void hscBILD11_Change();
    void vscBILD11_Change();

    // ---- controls ----------------------------------------------------------------
    ui::PictureBox* picBILD11 = nullptr;
    QScrollBar* hscBILD11 = nullptr;
    QScrollBar* vscBILD11 = nullptr;

    // ---- page state ----------------------------------------------------------------
    bool BONEU = false; // A1.BONEU as read at load; cleared at the end of the load
    // Drawn for the input page, whose inclinometer legend differs in two details.
    bool EINGABESEITE = false;
    bool BOGR = true;   // the last SEITEA's visible-part switch
    float RWMIN = 0, RWMAX = 0, HWMIN = 0, HWMAX = 0;
    int16_t BOS = 0;

    // One accessor per table, bound to the active record.
    std::unique_ptr<clsDATEN> E1, A1, E2, E3, E4, E5, E6, E7, E9_5, E10, G0;
    plan::PlanSkalen skalen;

    // The surface of the latest drawing (null before the first one, and
    // after a drawing that was refused).
    clsBILD* BILDOBJEKT() const { return bild_.get(); }

    // ---- for tests and the gallery ---------------------------------------------
    // The legend rows of the latest drawing, "row:text" in drawing order.
    const QStringList& legende() const { return legende_; }
    int zeichnungen() const { return zeichnungen_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    const Seitenfenster::Anschluss& haken() const override { return anschluss(); }
    int16_t SEITENANZAHL() const override { return BOS != 0 ? 2 : 1; }

private:
    struct Zeichnung;
    void fortschritt(float wert);
    // False (and the user told) when the window that the drawing would use
    // has no extent in x or y.
    bool fensterGueltig();
    void seiteZeigen(const QString& name);

    std::unique_ptr<clsBILD> bild_;
    // The document a CAD drawing was bound to and drawn into (SEITEA's check).
    const void* cadZiel_ = nullptr;
    bool zeichnetGerade_ = false;
    bool fensterGemeldet_ = false;
    bool zepGemeldet_ = false;
    int zeichnungen_ = 0;
    QStringList legende_;
    QPointer<ui::ProgressBar> pgb_;
};
