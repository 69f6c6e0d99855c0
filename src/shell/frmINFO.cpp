#include "shell/frmINFO.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Label.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "shell/Look.h"
#include "shell/Product.h"
#include "shell/clsADRESSE.h"
#include "shell/frmMAIN.h"
#include "shell/mdiAUTOSTART.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

static int px(double twips) { return ui::twipsToPixels(twips); }

using shell::arial;
using shell::WaitCursor;

namespace {

QLabel* makeLabel(QWidget* parent, const QString& name, int left, int top, const QFont& font)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFont(font);
    l->move(px(left), px(top));
    return l;
}

} // namespace

frmINFO::frmINFO(frmMAIN& main) : QDialog(&main), main_(main)
{
    setObjectName(QStringLiteral("frmINFO"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(px(8955), px(7290));
    setFont(arial(8.25));
    setWindowIcon(shell::programIcon());

    const int geoTop[8] = {90, 330, 560, 810, 1140, 1320, 1500, 1680};
    for (int i = 0; i < 8; ++i) {
        lblGEO[i] =
            makeLabel(this, QStringLiteral("lblGEO(%1)").arg(i), 1800, geoTop[i], i < 4 ? arial(9.75, true) : font());
    }
    const int fixedWidth[4] = {2685, 3255, 3255, 3975};
    for (int i = 4; i < 8; ++i)
        lblGEO[i]->setFixedSize(px(fixedWidth[i - 4]), px(195));

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(px(90), px(1920), px(9030 - 90), 2);

    imgGEO = new QLabel(this);
    imgGEO->setObjectName(QStringLiteral("imgGEO"));
    imgGEO->setGeometry(px(510), px(540), px(480), px(480));
    imgGEO->setScaledContents(true);
    imgGEO->setPixmap(shell::programIcon());

    imgEMBLEM = new QLabel(this);
    imgEMBLEM->setObjectName(QStringLiteral("imgEMBLEM"));
    imgEMBLEM->setGeometry(px(7050), 0, px(1950), px(1890));
    imgEMBLEM->setScaledContents(true);
    imgEMBLEM->setPixmap(shell::emblem());

    const int infoTop[8] = {2610, 2850, 3180, 3570, 3840, 4110, 4380, 4710};
    for (int i = 0; i < 8; ++i) {
        lblINFO[i] = makeLabel(this, QStringLiteral("lblINFO(%1)").arg(i), 1800, infoTop[i],
                               (i == 1 || i == 2) ? arial(12, true) : font());
    }

    cmdSCHLIESSEN = new QPushButton(QStringLiteral("Schließen"), this);
    cmdSCHLIESSEN->setObjectName(QStringLiteral("cmdSCHLIESSEN"));
    cmdSCHLIESSEN->setGeometry(px(6330), px(6420), px(1600), px(400));
    cmdSCHLIESSEN->setFont(arial(11.25));
    cmdSCHLIESSEN->setDefault(true);
    connect(cmdSCHLIESSEN, &QPushButton::clicked, this, &frmINFO::cmdSCHLIESSEN_Click);

    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.center() - rect().center());
    }
}

QString frmINFO::shortTrademarks(const QString& text)
{
    if (text.size() <= 50)
        return text;
    const int comma = text.indexOf(QLatin1Char(','), 49);
    if (comma < 0)
        return text;
    return text.left(comma + 1) + QStringLiteral(" ...");
}

void frmINFO::Form_Load()
{
    const int sprache = main_.SPRACHE();
    const bool en = sprache == 1;
    try {
        clsADRESSE adr(sprache);
        const QString developers = shortTrademarks(shell::legalTrademarks());

        lblGEO[0]->setText(adr.FIRMA1());
        lblGEO[1]->setText(adr.FIRMA2());
        lblGEO[2]->setText(adr.PLZ() + QStringLiteral(", ") + adr.STR());
        lblGEO[5]->setText(QStringLiteral("Fax: ") + adr.FAX());
        lblGEO[6]->setText(QStringLiteral("E-Mail: ") + adr.EMAIL());
        lblGEO[7]->setText(QStringLiteral("Internet: ") + adr.URL());

        setWindowTitle(vb::text(QStringLiteral("Info zu "), QStringLiteral("Info of ")) + shell::kProgramTitle);
        lblGEO[3]->setText(shell::Maker::chairmanPrefix(en ? 1 : 3) + adr.VORSITZ());
        lblGEO[4]->setText(vb::text(QStringLiteral("Telefon: "), QStringLiteral("Phone: ")) + adr.TEL());

        const mdiAUTOSTART* start = main_.startScreen();
        if (!start)
            vb::raise(vb::errObjectNotSet);
        lblINFO[0]->setText(shell::kFamilyName);
        lblINFO[1]->setText(start->lblTITEL->text());
        lblINFO[2]->setText(start->lblUNTERTITEL->text());
        lblINFO[3]->setText(QStringLiteral("(") + shell::kProgramTitle + QStringLiteral(".exe)"));
        lblINFO[4]->setText(start->lblVERSION->text());
        lblINFO[5]->setText(shell::Maker::legalNotice(en ? 1 : 3));
        lblINFO[6]->setText(
            vb::text(QStringLiteral("Programmentwicklung: "), QStringLiteral("Program developed by: ")) + developers);
        lblINFO[7]->setText(QString());
        if (en)
            cmdSCHLIESSEN->setText(QStringLiteral("Done"));
    } catch (const vb::RuntimeError& e) {
        ui::MsgBox(vb::errorBoxText(shell::errorPrefix(), e.number(), e.description()),
                   ui::vbOKOnly | ui::vbExclamation, shell::kProgramTitle);
    }
    for (QLabel* l : lblGEO)
        if (l->minimumWidth() == 0)
            l->adjustSize();
    for (QLabel* l : lblINFO)
        l->adjustSize();
}

void frmINFO::cmdSCHLIESSEN_Click() { close(); }
