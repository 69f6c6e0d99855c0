#pragma once

#include "platform/ui/FontObject.h"
#include "platform/vb/Variant.h"

#include <QMetaObject>
#include <QString>
#include <cstdint>
#include <memory>

class QEvent;

namespace ui {
class FlexGrid;
class TextBox;
class ComboBox;
class PictureBox;
} // namespace ui

// The grid engine: drives one input grid of a window, with a text box and an
// optional combo box laid over the current cell as editors and a picture box
// over the header row carrying the formatted column titles. The engine holds
// references to the window's controls; it never creates or deletes them.
//
// Column lists (ELSB ... ELSELEK) are vb::Variant lists with one element per
// grid column. Row and column numbers are 32-bit throughout, so grids beyond
// 32,767 rows are numbered and edited like any other.
class clsFLX {
public:
    clsFLX();
    ~clsFLX(); // drops the references (Class_Terminate)
    clsFLX(const clsFLX&) = delete;
    clsFLX& operator=(const clsFLX&) = delete;

    // ---- bindings ----------------------------------------------------------
    ui::FlexGrid* EFLX() const { return flx_; }
    void setEFLX(ui::FlexGrid* grid); // binds the grid, resets the column model
    // The linked engine. Reading it while unset yields a new, empty engine
    // that this one holds from then on; an engine without a grid counts as
    // no linked engine.
    clsFLX* EFLXK();
    void setEFLXK(clsFLX* engine);
    ui::TextBox* ETXT() const { return txt_; }
    void setETXT(ui::TextBox* editor);
    ui::ComboBox* ECBO() const { return cbo_; }
    void setECBO(ui::ComboBox* editor);
    ui::PictureBox* EPIC() const { return pic_; }
    void setEPIC(ui::PictureBox* picture);

    // ---- column model --------------------------------------------------------
    vb::Variant ELSB() const { return lsb_; }
    void setELSB(const vb::Variant& widths);
    vb::Variant ELST1() const { return lst1_; }
    void setELST1(const vb::Variant& titles);
    vb::Variant ELST2() const { return lst2_; }
    void setELST2(const vb::Variant& titles);
    vb::Variant ELSTTT() const { return lsttt_; }
    void setELSTTT(const vb::Variant& tips);
    vb::Variant ELSTYP() const { return lstyp_; }
    void setELSTYP(const vb::Variant& types);
    vb::Variant ELCBO(int INDEX) const;
    void setELCBO(int INDEX, const vb::Variant& choices);
    vb::Variant ELFORMAT() const { return lformat_; }
    void setELFORMAT(const vb::Variant& patterns);
    vb::Variant ELA() const { return la_; }
    void setELA(const vb::Variant& alignments);
    vb::Variant ELMIN() const { return lmin_; }
    void setELMIN(const vb::Variant& limits);
    vb::Variant ELMAX() const { return lmax_; }
    void setELMAX(const vb::Variant& limits);
    vb::Variant ELINDEXMIN() const { return lindexmin_; }
    void setELINDEXMIN(const vb::Variant& starts);
    vb::Variant ELINDEXMAX() const { return lindexmax_; }
    void setELINDEXMAX(const vb::Variant& ends);
    // Import key per column (read by the device import).
    vb::Variant ELSELEK() const { return lselek_; }
    void setELSELEK(const vb::Variant& keys);
    // One cell: SPALTENR is the grid row, ZEILENR the grid column.
    QString EMATRIX(int SPALTENR, int ZEILENR) const;
    void setEMATRIX(int SPALTENR, int ZEILENR, const vb::Variant& matrix);

    // ---- editing state -------------------------------------------------------
    bool EBOH() const { return boh_; }
    void setEBOH(bool on);
    int16_t EDET() const { return det_; }
    void setEDET(int16_t rule);
    int ESNR() const { return snr_; } // column of the last opened editor
    int EZNR() const { return znr_; } // row of the last opened editor

    // The grid column carrying column type typ (1 to 6), -1 when none; of
    // several, the one furthest right.
    int typSpalte(int typ) const;
    // The column type code of column col (0 when the list has no number there).
    int spaltenTyp(int col) const;
    // Whether a grid is bound and takes input (not an empty grid).
    bool enabled() const;

    // ---- methods -------------------------------------------------------------
    void NUMMERIEREN();
    void SCHRIFTEINSTELLUNGEN(const QString& SCHRIFTART = {}, int SCHRIFTGROESSE = 0, bool FETT = false,
                              bool UNTERSTRICHEN = false, bool KURSIV = false, int32_t FARBE = 0);
    void AKTUALISIEREN();
    void BESCHRIFTEN();
    void BEARBEITEN(int BOB = 0, float X = 0);
    void EINFUEGEN(int BOE = 0);
    void ZEILEEINFUEGEN();
    void ZEILEENTFERNEN();
    void TOOLTIP(float X, float Y);
    // Fills the grid from a measuring device's file by the named preset of
    // the defaults database (defined with the import).
    bool IMPORTIEREN(const QString& AKVK, const QString& DATEI);
    void ZEILENFILTER();

    // Elapsed seconds (days when only dates are given) between two rows'
    // date and time texts; exposed for tests of the refresh.
    static float ZEITDIFFERENZ(const QString& DATUM1, const QString& ZEIT1, const QString& DATUM2,
                               const QString& ZEIT2);

    // The header font set (picture font, plain, Symbol, small, small Symbol).
    struct Schriften {
        ui::FontRef bild, normal, symbol, klein, kleinSymbol;
    };
    const Schriften& schriften() const { return fonts_; }

private:
    bool PRUEFEN(QString& text, float lower, float upper, bool whole, bool date, const QString& suffix);
    // Writes one title; it stays between links and rechts (twips on the
    // header picture), cut with an ellipsis where it is wider.
    void TEXT(float& x, float& y, const vb::Variant& title, int horizontal, int vertical, double links, double rechts);

    // The room a title takes on the header picture: the width it is centred
    // by and the width its pieces take when written.
    struct Titelmass {
        double zentriert = 0, geschrieben = 0;
    };
    Titelmass titelMessen(const QString& title);
    // The column width the column's title lines need, twips.
    double titelRaum(int col);
    ui::FontRef schrift(int slot) const; // of the header font set

    class Kopfbeobachter;
    friend class Kopfbeobachter;
    // Redraws the titles once the grid has its size on screen, and lets a
    // drag on a column border in the header widen the column.
    void beobachten();
    bool kopfMaus(QEvent* e);
    void titelNeu();

    ui::FlexGrid* grid() const; // the bound grid; error 91 while none is bound
    void resetColumns();
    void applyTitles();
    void applyTypes();
    void applyAlignments();
    void applyIndexMin();
    void applyIndexMax();
    void appendRow();
    void copySelection();
    void armFill(float x);
    void commit();
    void paste();
    void fill();
    void openEditors(int bob);
    bool linked() const;
    int cols() const;

    ui::FlexGrid* flx_ = nullptr;
    ui::TextBox* txt_ = nullptr;
    ui::ComboBox* cbo_ = nullptr;
    QMetaObject::Connection cboTasten_; // the list editor's keys, passed on
    ui::PictureBox* pic_ = nullptr;
    clsFLX* flxk_ = nullptr;
    std::unique_ptr<clsFLX> ownLinked_;

    vb::Variant lsb_, lst1_, lst2_, lsttt_, lstyp_, lformat_, la_, lmin_, lmax_, lselek_;
    vb::Variant lindexmin_, lindexmax_;
    vb::VariantList lcbo_;

    int16_t start_[3] = {0, 0, 0};                 // index start values, levels 1..3
    int16_t end_[3] = {0, 0, 0};                   // end values of levels 2 and 3 (element 0 unused)
    int typCol_[7] = {-1, -1, -1, -1, -1, -1, -1}; // column of types 1..6

    bool boh_ = false;
    int16_t det_ = 0;
    int znr_ = 0;
    int snr_ = 0;

    Schriften fonts_;

    std::unique_ptr<Kopfbeobachter> beobachter_;
    // A column border being dragged: column, pointer x and width at the start.
    struct Randzug {
        int col = -1;
        double x0 = 0, breite0 = 0;
    } zug_;
};
