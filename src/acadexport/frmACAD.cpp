#include "acadexport/frmACAD.h"

#include "acad/clsAGRAFIK.h"
#include "data/RunState.h"
#include "graphics/clsSEITE.h"
#include "pages/Seitenfenster.h"
#include "platform/cad/Cad.h"
#include "platform/sys/Sys.h"
#include "platform/ui/DialogHelpers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitCursor.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include <memory>

namespace {

QPointer<frmACAD>& instanz()
{
    static QPointer<frmACAD> f;
    return f;
}

const QString kTitel = QStringLiteral("AutoCAD-Export");

// A file name part without folders or characters that file systems refuse.
QString sichererName(const QString& text)
{
    static const QString verboten = QStringLiteral("/\\:*?\"<>|");
    QString out;
    for (QChar c : text.trimmed())
        out += verboten.contains(c) || c.unicode() < 32 ? QChar(u'_') : c;
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    return out;
}

} // namespace

frmACAD* frmACAD::geladen() { return instanz().data(); }

frmACAD::frmACAD(QWidget* ActiveForm, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      aktiveSeite_(ActiveForm)
{
    setObjectName(QStringLiteral("frmACAD"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("AutoCAD Export"));
    setFont(ui::arial(12));
    setFixedSize(ui::twipsToPixels(5265), ui::twipsToPixels(3240));

    fraREITER = new QGroupBox(this);
    fraREITER->setObjectName(QStringLiteral("fraREITER"));
    fraREITER->setFont(ui::arial(9.75, true));
    ui::placeTwips(fraREITER, 0, 0, 5265, 3195);

    lblACAD = new ui::Label(fraREITER, QStringLiteral("lblACAD"));
    lblACAD->setWordWrap(true);
    ui::placeTwips(lblACAD, 120, 330, 5085, 945);

    const auto knopf = [this](const char* name, const QString& text, const QString& tipp, double links) {
        auto* b = new QPushButton(text, fraREITER);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(ui::arial(9));
        b->setToolTip(tipp);
        ui::placeTwips(b, links, 1290, 1600, 400);
        return b;
    };
    cmdJA = knopf("cmdJA", QStringLiteral("&JA"), QStringLiteral("Alles wird gezeichnet!"), 120);
    cmdNEIN = knopf("cmdNEIN", QStringLiteral("&NEIN"),
                    QStringLiteral("Nur die am Bildschirm sichtbaren Bereiche werden gezeichnet!"), 1770);
    cmdABBRECHEN = knopf("cmdABBRECHEN", QStringLiteral("&Abbrechen"),
                         QStringLiteral("Abbrechen ohne die Grafiken zu exportieren!"), 3420);
    connect(cmdJA, &QPushButton::clicked, this, [this] { cmdJA_Click(); });
    connect(cmdNEIN, &QPushButton::clicked, this, [this] { cmdNEIN_Click(); });
    connect(cmdABBRECHEN, &QPushButton::clicked, this, [this] { cmdABBRECHEN_Click(); });

    lblEXPORTINFO = new ui::Label(fraREITER, QStringLiteral("lblEXPORTINFO"));
    lblEXPORTINFO->setWordWrap(true);
    ui::placeTwips(lblEXPORTINFO, 240, 1470, 4725, 1065);

    // As in every dialog: the first button has the focus, Return presses
    // the focused one, each answers to its letter, Escape is Abbrechen.
    cmdJA->setFocus();
    ui::activateOpenerWhenHidden(*this);

    instanz() = this;
    Form_Load();
}

frmACAD::~frmACAD()
{
    if (instanz() == this)
        instanz() = nullptr;
}

// ---- events ----------------------------------------------------------------------

void frmACAD::Form_Load()
{
    sprache_ = data::runState().SPRACHE;
    seite_ = aktiveSeite_;
    // The note stands below the buttons while the dialog asks.
    ui::moveTwips(lblEXPORTINFO, ui::leftTwips(lblEXPORTINFO), ui::topTwips(lblEXPORTINFO) + ui::heightTwips(cmdJA));
    if (sprache_ == 1) {
        cmdJA->setText(QStringLiteral("&YES"));
        cmdNEIN->setText(QStringLiteral("&NO"));
        cmdABBRECHEN->setText(QStringLiteral("&Cancel"));
        lblACAD->setCaption(QStringLiteral("If parts of the picture are out of the pictureborders, scroll-bars will "
                                           "appear. Do you want these invisible parts to be exported as well?"));
        lblEXPORTINFO->setCaption(
            QStringLiteral("This applies to 2-dimensional pictures! For 3D-Pictures just press the YES button."));
    } else {
        lblACAD->setCaption(QStringLiteral("Falls Teile außerhalb des Bildbereiches sind, erscheinen Scrollbalken. "
                                           "Sollen auch diese nicht sichtbaren Teile exportiert werden?"));
        lblEXPORTINFO->setCaption(QStringLiteral("Dies gilt für 2-dimensionale Grafiken! Im Falle einer 3D-Grafik "
                                                 "klicken Sie einfach auf die Schaltfläche JA."));
    }
}

void frmACAD::Form_Resize()
{
    if (isMinimized())
        return;
    // Centred across, its lower edge on the screen's horizontal centre line.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect r = s->geometry();
    ui::placeFramed(*this, [r](QSize f) {
        return QPoint(r.left() + r.width() / 2 - f.width() / 2, r.top() + r.height() / 2 - f.height());
    });
}

void frmACAD::cmdJA_Click() { wahl(false); }
void frmACAD::cmdNEIN_Click() { wahl(true); }
void frmACAD::cmdABBRECHEN_Click() { entladen(); }

void frmACAD::Form_Unload() { seite_ = nullptr; }

void frmACAD::EXPORTINFO(const QString& INFO) { lblEXPORTINFO->setCaption(INFO); }

void frmACAD::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Form_Resize();
}

void frmACAD::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Resize();
}

void frmACAD::closeEvent(QCloseEvent* e)
{
    // Unloading never refuses.
    Form_Unload();
    entladen_ = true;
    if (instanz() == this)
        instanz() = nullptr;
    if (laeuft_) {
        // Unloaded while the run lets messages through: the run is still in
        // this object, so it only leaves the screen now and goes when the run
        // has stopped.
        e->ignore();
        hide();
        return;
    }
    e->accept();
}

void frmACAD::keyPressEvent(QKeyEvent* e)
{
    if (!ui::clickByLetter(*this, *e))
        QDialog::keyPressEvent(e);
}

void frmACAD::reject() { entladen(); }

void frmACAD::entladen()
{
    if (entladen_)
        return;
    entladen_ = true;
    Form_Unload();
    if (instanz() == this)
        instanz() = nullptr;
    close();
}

void frmACAD::wahl(bool BOGR)
{
    // Back to its design place, emptied, in the buttons' place.
    ui::moveTwips(lblEXPORTINFO, ui::leftTwips(lblEXPORTINFO), ui::topTwips(lblEXPORTINFO) - ui::heightTwips(cmdJA));
    lblEXPORTINFO->setCaption(QString());
    lblACAD->setCaption(vb::text(QStringLiteral("Bitte um etwas Geduld, dieser Vorgang dauert einige Zeit!"),
                                 QStringLiteral("Please wait a moment, this procedure takes some time!")));
    cmdJA->hide();
    cmdNEIN->hide();
    cmdABBRECHEN->hide();
    EXPORTINFO(vb::text(QStringLiteral("AutoCAD wird im Hintergrund gestartet....."),
                        QStringLiteral("Loading AutoCAD in the background.....")));
    laeuft_ = true;
    sys::doEvents();
    if (!entladen_)
        ACADEXPORT(BOGR);
    laeuft_ = false;
    if (entladen_)
        deleteLater();
    else
        entladen();
}

QString frmACAD::zielDatei()
{
    const data::RunState& rs = data::runState();
    const QString ordner = rs.PROJEKTSPFAD.isEmpty() ? QDir::homePath() : QDir(rs.PROJEKTSPFAD).filePath(rs.PROJEKT);
    const auto* seite = dynamic_cast<const Seitenfenster*>(seite_.data());
    QString ken = seite ? sichererName(seite->KEN) : QString();
    if (ken.isEmpty())
        ken = QStringLiteral("Datensatz");
    const auto* page = dynamic_cast<const clsSEITE*>(seite_.data());
    const QString teil = page && page->SEITE() == 2 ? QStringLiteral("Schnitt") : QStringLiteral("Lageplan");

    ui::CommonDialog cdl(this, QStringLiteral("cdlDATEI"));
    cdl.DialogTitle = kTitel;
    cdl.Filter = QStringLiteral("DXF (*.dxf)|*.dxf");
    cdl.InitDir = ordner;
    cdl.FileName = QDir(ordner).filePath(ken + QLatin1Char('_') + teil + QStringLiteral(".dxf"));
    cdl.Flags = ui::cdlOFNOverwritePrompt;
    cdl.CancelError = true;
    try {
        cdl.ShowSave();
    } catch (const vb::RuntimeError& e) {
        if (e.number() == vb::errCancel)
            return {};
        throw;
    }
    QString datei = cdl.FileName;
    if (QFileInfo(datei).suffix().isEmpty())
        datei += QStringLiteral(".dxf");
    return datei;
}

bool frmACAD::ACADEXPORT(bool BOGR)
{
    geschrieben_.clear();
    const bool englisch = sprache_ == 1;
    const QString praefix = vb::errorPrefix(englisch, vb::PrefixForm::Colon) + QStringLiteral("\nFehlerNr. ");
    vb::Guard g(kTitel, praefix);
    const auto hinweis = [&](const QString& de, const QString& en) {
        ui::MsgBox(vb::text(de, en), ui::vbOKOnly | ui::vbExclamation, QStringLiteral("HINWEIS"));
    };

    // A fresh application and document for every export, so that no earlier
    // drawing is mirrored again.
    std::unique_ptr<ui::WaitCursor> sanduhr = std::make_unique<ui::WaitCursor>();
    auto app = std::make_unique<cad::Application>();
    cad::Document* doc = nullptr;
    g([&] { doc = app->ActiveDocument(); });
    // The point style and size, and the line type scale of the entities to come.
    g([&] {
        doc->SetVariable(QStringLiteral("PDMODE"), vb::Variant(int16_t(0)));
        doc->SetVariable(QStringLiteral("PDSIZE"), vb::Variant(int16_t(1)));
        doc->SetVariable(QStringLiteral("CELTSCALE"), vb::Variant(0.35));
    });
    // y down while the page draws: the coordinate system "KELSTOR".
    cad::UCS* vorher = nullptr;
    g([&] { vorher = doc->ActiveUCS(); });
    const cad::Point O{0, 0, 0}, X{1, 0, 0}, Y{0, -1, 0};
    g([&] {
        cad::UCS* kelstor = doc->getUserCoordinateSystems()->Add(O, X, Y, QStringLiteral("KELSTOR"));
        doc->setActiveUCS(kelstor);
    });
    if (g.cancelled())
        return false;

    // The page draws itself. Without a page that exports, or when its
    // drawing failed, the run stops and writes nothing.
    auto* seite = dynamic_cast<clsSEITE*>(seite_.data());
    if (!seite) {
        sanduhr.reset();
        hinweis(QStringLiteral("Es ist keine Seite geöffnet, die nach AutoCAD exportiert werden kann. "
                               "Es wurde keine Datei geschrieben."),
                QStringLiteral("No page that can be exported to AutoCAD is open. No file was written."));
        return false;
    }
    // The page draws on the CAD surface the export hands it, set to the choice.
    bool gezeichnet = false;
    g([&] {
        auto flaeche = std::make_unique<clsAGRAFIK>();
        flaeche->EBOGRENZEN(BOGR);
        gezeichnet = seite->SEITEA(std::move(flaeche), doc, BOGR);
    });
    // The drawing right side up, and its file's text started on a thread of
    // its own while the page redraws the screen, so that only the writing is
    // left once the user has named the file. Unloaded meanwhile (Esc, the
    // close box): the export stops below.
    bool aufgerichtet = false;
    if (gezeichnet && !g.cancelled() && !entladen_) {
        vb::Guard aufrichten(kTitel, praefix);
        // Every entity mirrored about the x axis where it stands, as the
        // copies and the originals' deletion would leave it.
        aufrichten([&] { doc->getModelSpace()->mirrorAll(O, X); });
        // The world coordinate system again, and the A4 sheet below the x axis.
        aufrichten([&] { doc->setActiveUCS(vorher); });
        aufrichten([&] { doc->setLimits({0, 0, 297, -297}); });
        aufrichten([&] { doc->prepareDxf(); });
        aufgerichtet = !aufrichten.cancelled();
    }
    g([&] { seite->bildschirmNachExport(); });
    if (!gezeichnet || g.cancelled()) {
        sanduhr.reset();
        hinweis(QStringLiteral("Die Seite konnte nicht nach AutoCAD gezeichnet werden. Der AutoCAD-Export wird "
                               "abgebrochen; es wurde keine Datei geschrieben."),
                QStringLiteral("The page could not be drawn for AutoCAD. The AutoCAD export is cancelled; "
                               "no file was written."));
        return false;
    }

    // The progress line: the drawing is about to be shown.
    g([&] {
        EXPORTINFO(vb::text(QStringLiteral("AutoCAD wird geöffnet....."), QStringLiteral("Open AutoCAD.....")));
        sys::doEvents();
    });
    // Unloaded meanwhile (Esc, the close box): the export stops, nothing is written.
    if (entladen_ || !aufgerichtet || g.cancelled())
        return false;

    // Showing the drawing: the file the user chooses, opened with the
    // desktop's program for it.
    sanduhr.reset();
    QString datei;
    g([&] { datei = zielDatei(); });
    if (datei.isEmpty() || g.cancelled())
        return false;
    // Uncovered by the save dialog: its text painted again now, as the
    // writing lets no messages run.
    repaint();
    sanduhr = std::make_unique<ui::WaitCursor>();
    bool ok = false;
    // No program for it: the user is told where the file went, also when
    // the desktop says so long after this window has gone.
    const QString nichtGeoeffnet =
        vb::text(QStringLiteral("Kein Programm hat die Zeichnung geöffnet. Sie wurde gespeichert als\n"),
                 QStringLiteral("No program opened the drawing. It was saved as\n"));
    g([&] {
        app->Visible = true;
        app->WindowState = 3;
        app->ZoomAll();
        app->Show(datei, [datei, nichtGeoeffnet] { ui::tellWhereSaved(kTitel, nichtGeoeffnet, datei); });
        ok = true;
    });
    sanduhr.reset();
    sys::doEvents();
    if (ok)
        geschrieben_ = datei;
    return ok;
}
