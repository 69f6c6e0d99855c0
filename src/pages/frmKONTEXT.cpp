#include "pages/frmKONTEXT.h"

#include "data/RunState.h"
#include "graphics/clsSEITE.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DialogHelpers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Twips.h"

#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>

namespace {

QPointer<frmKONTEXT>& instanz()
{
    static QPointer<frmKONTEXT> f;
    return f;
}

// The whole number a Tag reads as: its leading number, 0 when it has none.
int tagZahl(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*([-+]?\d+))"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

} // namespace

frmKONTEXT& frmKONTEXT::laden()
{
    if (!instanz()) {
        instanz() = new frmKONTEXT();
        instanz()->Form_Load();
    }
    return *instanz();
}

frmKONTEXT* frmKONTEXT::geladen() { return instanz().data(); }

void frmKONTEXT::ZEIGEN(QWidget& seite, QWidget* besitzer, bool BOKF, bool BOKFS, int32_t farbeSeite, int32_t farbeBild)
{
    frmKONTEXT& f = laden();
    // Owned by the main window, as the drawing tools are: the window manager
    // keeps it above that window, and it goes with it.
    if (f.parentWidget() != besitzer)
        f.setParent(besitzer, f.windowFlags());
    f.chkBOKF->setTag(BOKF ? QStringLiteral("1") : QStringLiteral("0"));
    f.chkBOKFS->setTag(BOKFS ? QStringLiteral("1") : QStringLiteral("0"));
    f.cdlFARBEN[0]->Color = farbeSeite;
    f.cdlFARBEN[1]->Color = farbeBild;
    f.bereich_ = nullptr;
    for (QWidget* w = &seite; w; w = w->parentWidget())
        if (auto* area = qobject_cast<QMdiArea*>(w)) {
            f.bereich_ = area;
            break;
        }
    f.seite_ = &seite;
    f.show();
    f.raise();
    f.activateWindow();
    // Filled by a page, first or again while open: the boxes take the page's
    // switches. Any other activation (back from the colour dialog, from the
    // pages, however the window manager hands the focus back) keeps what the
    // user set since.
    f.Form_Activate();
}

frmKONTEXT::frmKONTEXT() : QDialog(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmKONTEXT"));
    setWindowTitle(QStringLiteral("Kontextmenü Seite"));
    setFont(ui::arial(9));
    setFixedSize(ui::twipsToPixels(3885), ui::twipsToPixels(3780));
    ui::keepFromMinimising(*this);

    fraSKALEN = new QGroupBox(QStringLiteral("Seitenlayout"), this);
    fraSKALEN->setObjectName(QStringLiteral("fraSKALEN"));
    fraSKALEN->setFont(ui::arial(9.75, true));
    ui::placeTwips(fraSKALEN, 120, 75, 3675, 2955);

    const QString farbTexte[2] = {QStringLiteral("Seitenfarbe"), QStringLiteral("Pictureboxfarben")};
    for (int i = 0; i < 2; ++i) {
        cmdFARBEN[i] = new QPushButton(farbTexte[i], fraSKALEN);
        cmdFARBEN[i]->setObjectName(QStringLiteral("cmdFARBEN(%1)").arg(i));
        cmdFARBEN[i]->setFont(ui::arial(9));
        cmdFARBEN[i]->setAutoDefault(false);
        ui::placeTwips(cmdFARBEN[i], 360, i == 0 ? 480 : 1080, 2295, 375);
        connect(cmdFARBEN[i], &QPushButton::clicked, this, [this, i] { cmdFARBEN_Click(i); });

        cdlFARBEN[i] = new ui::CommonDialog(this, QStringLiteral("cdlFARBEN(%1)").arg(i));
        cdlFARBEN[i]->DialogTitle = farbTexte[i];
    }

    chkBOKF = new ui::CheckBox(fraSKALEN, QStringLiteral("chkBOKF"));
    chkBOKF->setCaption(QStringLiteral("Kopf / Fußzeile darstellen"));
    chkBOKF->setFont(ui::arial(9));
    ui::placeTwips(chkBOKF, 240, 1680, 2415, 375);
    chkBOKFS = new ui::CheckBox(fraSKALEN, QStringLiteral("chkBOKFS"));
    chkBOKFS->setCaption(QStringLiteral("Seitennummerierung darstellen"));
    chkBOKFS->setFont(ui::arial(9));
    ui::placeTwips(chkBOKFS, 240, 2280, 3135, 375);
    // Checked as designed; set in code before the click rule is connected.
    chkBOKF->setValue(1);
    chkBOKFS->setValue(1);
    connect(chkBOKF, &ui::CheckBox::Click, this, [this] { chkBOKF_Click(); });

    fraSCHALTFLAECHEN = new QFrame(this);
    fraSCHALTFLAECHEN->setObjectName(QStringLiteral("fraSCHALTFLAECHEN"));
    fraSCHALTFLAECHEN->setFrameShape(QFrame::NoFrame);
    ui::placeTwips(fraSCHALTFLAECHEN, 120, 3150, 3645, 495);
    cmdOK = new QPushButton(QStringLiteral("OK"), fraSCHALTFLAECHEN);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    ui::placeTwips(cmdOK, 90, 30, 1600, 400);
    cmdABBRECHEN = new QPushButton(QStringLiteral("Abbrechen"), fraSCHALTFLAECHEN);
    cmdABBRECHEN->setObjectName(QStringLiteral("cmdABBRECHEN"));
    cmdABBRECHEN->setAutoDefault(false);
    ui::placeTwips(cmdABBRECHEN, 1920, 30, 1600, 400);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdABBRECHEN, &QPushButton::clicked, this, [this] { cmdABBRECHEN_Click(); });
}

frmKONTEXT::~frmKONTEXT()
{
    if (instanz() == this)
        instanz() = nullptr;
}

// ---- events ----------------------------------------------------------------------

void frmKONTEXT::Form_Load()
{
    if (data::runState().SPRACHE != 1)
        return;
    setWindowTitle(QStringLiteral("context menue of page"));
    fraSKALEN->setTitle(QStringLiteral("page layout"));
    cdlFARBEN[0]->DialogTitle = QStringLiteral("color of page");
    cdlFARBEN[1]->DialogTitle = QStringLiteral("color of pictureboxes");
    cmdFARBEN[0]->setText(QStringLiteral("color of page"));
    cmdFARBEN[1]->setText(QStringLiteral("color of pictureboxes"));
    chkBOKF->setCaption(QStringLiteral("draw head and foot line "));
    chkBOKFS->setCaption(QStringLiteral("draw page numbering "));
    cmdABBRECHEN->setText(QStringLiteral("Cancel"));
}

void frmKONTEXT::Form_Resize()
{
    if (isMinimized())
        return;
    move(ui::twipsToPixels(1134), ui::twipsToPixels(1984.5));
}

void frmKONTEXT::Form_Activate()
{
    // The header box first: its click rule runs before the numbering box is set.
    chkBOKF->setValue(tagZahl(chkBOKF->Tag()));
    chkBOKFS->setValue(tagZahl(chkBOKFS->Tag()));
}

void frmKONTEXT::chkBOKF_Click()
{
    switch (chkBOKF->Value()) {
    case 1:
        chkBOKFS->setEnabled(true);
        chkBOKFS->setValue(1);
        break;
    case 0:
        chkBOKFS->setEnabled(false);
        chkBOKFS->setValue(0);
        break;
    default: break;
    }
}

void frmKONTEXT::cmdFARBEN_Click(int Index) { cdlFARBEN[Index]->ShowColor(); }

QWidget* frmKONTEXT::aktivesFenster() const
{
    if (bereich_) {
        // The current child window stays current while this dialog has the focus.
        QMdiSubWindow* sub = bereich_->currentSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    return seite_.data();
}

void frmKONTEXT::cmdOK_Click()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const int32_t FARBEMDI = cdlFARBEN[0]->Color;
    const int32_t FARBEPIC = cdlFARBEN[1]->Color;
    const bool HBOKF = chkBOKF->Value() == 1;
    const bool HBOKFS = chkBOKFS->Value() == 1;
    // Only a page takes a layout; any other child window (the start screen,
    // the record input) is left alone.
    if (auto* seite = dynamic_cast<clsSEITE*>(aktivesFenster()))
        seite->KONTEXT(HBOKF, HBOKFS, FARBEMDI, FARBEPIC);
    QGuiApplication::restoreOverrideCursor();
    entladen();
}

void frmKONTEXT::cmdABBRECHEN_Click() { entladen(); }

void frmKONTEXT::entladen()
{
    hide();
    if (instanz() == this)
        instanz() = nullptr;
    deleteLater();
}

// ---- window events ---------------------------------------------------------------

void frmKONTEXT::reject()
{
    // Esc and the title bar's close button.
    cmdABBRECHEN_Click();
}

void frmKONTEXT::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Form_Resize();
}

void frmKONTEXT::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Resize();
}
