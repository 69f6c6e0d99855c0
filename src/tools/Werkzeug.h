#pragma once

// What the three annotation tools (text, polyline, circle arc) share: the
// binding to a page picture at load, the placement at the screen's right
// edge, the keys, the conversion of mouse positions, the numbering of the
// annotations and the store, undo and close cycle. Each tool derives from
// Werkzeug and adds its fields, its checks and its rows.

#include "graphics/Werkzeugart.h"
#include "platform/ui/PictureBox.h"
#include "tools/Werkzeugdienste.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QPushButton;
class clsDATEN;
class clsGRAFIK;
class QGroupBox;
namespace ui {
class ComboBox;
class Label;
class TextBox;
} // namespace ui

class Werkzeug : public QWidget {
    Q_OBJECT
public:
    // ---- called by the pages (through their tool set) ---------------------------
    // A mouse position of the page picture numbered bildnummer; taken only
    // when bound to that picture number and not while storing.
    void MAUSKOORD(int16_t bildnummer, float X, float Y, int16_t SKTX, int16_t SKTY);
    // The left button released over the page picture (polyline tool).
    void KLICK(int16_t bildnummer, float X, float Y, int16_t SKTX, int16_t SKTY);

    // ---- window events -----------------------------------------------------------
    // Binds the window to the active page picture; false (and the window not
    // loaded) when the active control is no picture of picture number 11 or 21.
    bool Form_Load();
    void Form_Resize();
    void Form_Unload();
    void Form_KeyDown(int16_t KeyCode, int16_t Shift);
    virtual void cmdUEBERNEHMEN_Click() = 0;
    virtual void cmdRUECKGAENGIG_Click();
    void cmdSCHLIESSEN_Click();

    // ---- state -------------------------------------------------------------------
    bool istGeladen() const { return geladen_; }
    int16_t BILDNUMMER() const { return bildnummer_; }
    int16_t LFDNR() const { return lfdnr_; }
    int32_t ID() const { return id_; }
    // True while a store writes its rows (input is blocked meanwhile).
    bool speichertGerade() const { return speichert_; }
    clsGRAFIK* GRAFIK() const { return grafik_.get(); }
    ui::PictureBox* bild() const { return bild_.data(); }

    QPushButton* cmdUEBERNEHMEN = nullptr;
    QPushButton* cmdRUECKGAENGIG = nullptr;
    QPushButton* cmdSCHLIESSEN = nullptr;

    // The shared choice lists, index = stored code.
    static const QStringList& farbliste();
    static const QStringList& linienartliste();

protected:
    // tabelle: the main annotation table ("G1", "G2_1", "G3").
    Werkzeug(const QString& tabelle, Werkzeugdienste& dienste, QWidget* parent = nullptr);

public:
    ~Werkzeug() override;

protected:
    // The tool's own accessors for its tables, owner key = the bound record
    // (the main table's accessor is made by the cycle).
    virtual void zugriffeAnlegen(int32_t id) {}
    virtual void zugriffeFreigeben() {}
    // Lists loaded and fields set to their defaults.
    virtual void felderLaden() = 0;
    // A position of the bound picture, with the logarithm flags the tool takes.
    virtual void mausPosition(float X, float Y, int16_t SKTX, int16_t SKTY) = 0;
    virtual void mausKlick(float X, float Y, int16_t SKTX, int16_t SKTY) {}
    // Deletes the rows of annotation nr (main table done by the cycle; the
    // polyline tool adds its points). False when a delete failed.
    virtual bool weitereLoeschen(int16_t nr) { return true; }
    // The key preview: keys of every control reach Form_KeyDown (polyline
    // tool). Otherwise only while the window itself has the focus.
    void setKeyPreview(bool on) { keyPreview_ = on; }

    // X, Y of the page picture as world coordinates of the bound picture,
    // rounded to three decimals, as text with the locale's separator; false
    // (and x, y untouched) when the picture is gone.
    bool weltpunkt(float X, float Y, int16_t SKTX, int16_t SKTY, QString& x, QString& y);

    // One store: the next number above the highest stored one of this
    // picture and record, schreiben(nr) writes the annotation's rows, all in
    // one transaction, with input blocked; on success the number becomes
    // current and the stored annotations are drawn over the picture. A
    // failed write rolls everything back and leaves the number as it was.
    // Past the highest 16-bit number it raises the overflow error.
    bool speichern(const std::function<bool(int16_t nr)>& schreiben);

    // The box of a failed check (OK only, titled with the program's title).
    static void hinweis(const QString& text);

    // A text that is not empty and reads as a number (the locale's separator).
    static bool zahl(const QString& text, double* wert = nullptr);
    // A number that a Single column holds, and one that rounds (halves to
    // even) into a 16-bit column.
    static bool alsSingle(const QString& text);
    static bool alsInteger(const QString& text);

    // Controls placed in pixels inside a frame.
    static QGroupBox* rahmen(QWidget* parent, const QString& titel, const QString& name, int x, int y, int w, int h);
    static ui::Label* beschriftung(QWidget* parent, const QString& text, int x, int y);
    static ui::TextBox* textfeld(QWidget* parent, const QString& name, int x, int y, int w, const QString& tip = {});
    static ui::ComboBox* liste(QWidget* parent, const QString& name, int x, int y, int w, const QString& tip = {});
    // Clears the combo box, fills it in index order and chooses entry wahl.
    static void listeFuellen(ui::ComboBox* cbo, const QStringList& eintraege, int wahl);

    // The accessor of the main table.
    clsDATEN* HAUPT() const { return haupt_.get(); }

    // Buttons in a row below the panels: Übernehmen and Rückgängig side by
    // side at top, Schließen centred below; returns the window's height.
    int knoepfeSetzen(int top, int breite, const QString& tipUebernehmen, const QString& tipSchliessen);

    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

protected:
    Werkzeugdienste& dienste_;

private:
    void seiteNeuZeichnen();

    QString tabelle_;
    bool geladen_ = false;
    bool speichert_ = false;
    bool keyPreview_ = false;
    bool entlaedt_ = false;
    int16_t bildnummer_ = 0;
    int16_t lfdnr_ = 0;
    int32_t id_ = 0;
    QPointer<ui::PictureBox> bild_;
    std::unique_ptr<clsGRAFIK> grafik_;
    std::unique_ptr<clsDATEN> haupt_;
};

namespace tools {

// The run-time error box of the tool windows' handlers: a fault is shown,
// not passed on.
void geschuetzt(const QString& titel, const std::function<void()>& f);

// The three tools.
using Art = graphics::Werkzeugart;

// The tool windows of a run, held by whoever owns the tools (the program;
// a test): each window object is made at its first opening and kept until
// the set goes or alleEntfernen.
class Werkzeugkasten {
public:
    Werkzeugkasten() = default;
    Werkzeugkasten(const Werkzeugkasten&) = delete;
    Werkzeugkasten& operator=(const Werkzeugkasten&) = delete;
    ~Werkzeugkasten() { alleEntfernen(); }

    // Opens the tool window modeless, owned by the main window; a window
    // already loaded is brought forward. The window object is made by fabrik
    // at its first opening. Returns the window (null when its load refused
    // the picture).
    using Fabrik = std::function<Werkzeug*(Werkzeugdienste& dienste, QWidget* eigentuemer)>;
    Werkzeug* zeigen(Art art, Werkzeugdienste& dienste, const Fabrik& fabrik);
    // The tool's window object (null before its first opening).
    Werkzeug* fenster(Art art) const { return fenster_[size_t(art)]; }
    // The tool's window while it is loaded (null otherwise).
    Werkzeug* geladen(Art art) const;
    // Destroys every tool window object.
    void alleEntfernen();

    // ---- the pages' calls -------------------------------------------------------
    // A mouse position of picture bildnummer for the tool werkzeug: only
    // that tool takes it, and only while it is loaded.
    void MAUSKOORD(int16_t bildnummer, Art werkzeug, float X, float Y, int16_t SKTX = 0, int16_t SKTY = 0);
    // The left button released over picture bildnummer (the polyline tool).
    void KLICK(int16_t bildnummer, float X, float Y, int16_t SKTX = 0, int16_t SKTY = 0);

private:
    std::array<QPointer<Werkzeug>, 3> fenster_;
};

} // namespace tools
