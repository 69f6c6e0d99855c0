#pragma once

// What the record input window and the input graphics window share: the
// seven grids of a record with their column tables and engines, and the
// sibling databases with their label lists.

#include "input/Hauptbefehle.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class QPushButton;
class QWidget;
class clsDATEN;
class clsFLX;
namespace ui {
class ComboBox;
class FlexGrid;
class Label;
class PictureBox;
class TextBox;
} // namespace ui

namespace input {

// One column of a grid: width in millimetres, two title lines, tooltip,
// column type, format and alignment.
struct Spalte {
    double breite;
    const char* t1;
    const char* t2;
    const char* tip;
    int typ;
    const char* format;
    int a;
};

// The two windows that show the grids; their column tables differ a little.
enum class Fenster { Eingabe, Grafik };

// The column tables of the seven grids of a window.
const QList<QList<Spalte>>& spalten(Fenster f);

// Where a window puts a grid page's controls (twips).
struct GitterLage {
    double gridLeft, gridTop, gridWidth, gridHeight;
    double buttonLeft, buttonTop, buttonWidth, buttonHeight, buttonStep;
};

// The four boxes of the plan window (easting from, to, northing from, to)
// with their labels "RWMIN [m]" ... and tooltips, as a window places them:
// each label at its corner, its box beside it (twips).
struct Ausdehnungsfelder {
    std::array<ui::Label**, 4> lbl;
    std::array<ui::TextBox**, 4> txt;
    std::array<const char*, 4> name; // object names without "lbl"/"txt"
    std::array<double, 4> left, top;
    double labelBreite, labelHoehe, boxAbstand, boxBreite, boxHoehe;
};
void ausdehnungsfelderBauen(QWidget* parent, const Ausdehnungsfelder& f);

class Eingabemodell {
public:
    static constexpr int kGrids = 7;
    // The sibling databases, in the order they are read.
    enum Geschwister { TESKARO = 0, VUNO = 1, ZEP = 2, MILVANE = 3 };

    virtual ~Eingabemodell();

    // The main window's commands.
    Hauptbefehle& befehle() const { return befehle_; }

    // Grid i on its tab page, with its editors and the row buttons.
    std::array<ui::FlexGrid*, kGrids> msgFLX{};
    std::array<ui::TextBox*, kGrids> txtFLX{};
    std::array<ui::ComboBox*, kGrids> cboFLX{};
    std::array<ui::PictureBox*, kGrids> picFLX{};
    std::array<QWidget*, kGrids> cmdH{}, cmdW{};

    // The events of the grid controls, routed to the window.
    virtual void msgFLX_DblClick(int Index) = 0;
    virtual void msgFLX_KeyPress(int Index, int KeyAscii) = 0;
    virtual void msgFLX_Click(int Index) = 0;
    virtual void msgFLX_Scroll(int Index) = 0;
    virtual void msgFLX_MouseDown(int Index, int Button, int Shift, float X, float Y);
    virtual void msgFLX_MouseUp(int Index, int Button, int Shift, float X, float Y);
    virtual void msgFLX_MouseMove(int Index, int Button, int Shift, float X, float Y) = 0;
    virtual void picFLX_MouseMove(int Index, int Button, int Shift, float X, float Y) = 0;
    virtual void txtFLX_KeyPress(int Index, int KeyAscii) = 0;
    virtual void cmdH_Click(int Index) = 0;
    virtual void cmdW_Click(int Index) = 0;

protected:
    explicit Eingabemodell(Hauptbefehle& befehle);

    // Alt+Q: the main window's quit, once the key has been handled (it
    // unloads the window the key came from).
    void beendenNachTaste();

    // Runs an event handler's body; a run-time error shows the error box.
    virtual void ereignis(const std::function<void()>& f) = 0;

    // Makes grid i's controls on page and routes their events (context: the
    // window that owns them).
    void gitterBauen(int i, Fenster f, QWidget* page, QObject* context, const GitterLage& lage);
    // A new engine for grid i with its column table, font size and titles.
    void gitterEinrichten(int i, Fenster f, double schriftgroesse);
    // Reads sibling database g: its accessor, label lists, the label choice
    // list of its grid and its name in the kind list ART_. False when it is
    // missing or cannot be read (a damaged file is reported once).
    bool geschwisterLesen(Geschwister g, bool englisch);
    // Releases engines and sibling accessors.
    void modellFreigeben();

    std::array<std::unique_ptr<clsFLX>, kGrids> FLX_;
    std::array<std::unique_ptr<clsDATEN>, 4> MDB_; // sibling E1 accessors
    std::unique_ptr<clsDATEN> ZEPE2_, ZEPE3_, MILE9_;
    std::array<bool, 4> BOMDB_{};
    std::array<QList<int32_t>, 4> ID_;
    std::array<QStringList, 4> KEN_;
    // MILVANE series: per record of its ID list the labels by series number
    // 0 .. its highest; empty when the series table holds no row.
    QList<QStringList> REIHEN_;
    QStringList ART_; // kind list of the projection grid

private:
    void readSeries();
    static void probe(const clsDATEN& acc, const QString& sql);

private:
    Hauptbefehle& befehle_;
};

} // namespace input
