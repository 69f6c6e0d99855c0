/*
 * Builds the start screen and lays it out for one inner size in twips. The constructor creates the
 * child widgets with their fonts and provisional sizes; Form_Load then fills the captions in the
 * main window's language and places everything, so it has to follow before the screen is shown.
 * The main window is held by reference and asked for the language and, on a close request, whether
 * it is unloading, so it must outlive this window.
 */
#include "shell/mdiAUTOSTART.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Twips.h"
#include "shell/Product.h"
#include "shell/clsADRESSE.h"
#include "shell/frmMAIN.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>

namespace {

// The parent owns the label, so nothing here deletes it. An autosized label is only moved by the
// code below; one without autosize needs a width and height as well, as lblKOPF(1) gets.
ui::Label* label(QWidget* parent, const QString& name, const QFont& font, bool autoSize)
{
    auto* l = new ui::Label(parent, name);
    l->setFont(font);
    l->setAutoSize(autoSize);
    return l;
}

} // namespace

mdiAUTOSTART::mdiAUTOSTART(const frmMAIN& main, QWidget* parent) : QWidget(parent), main_(main)
{
    setObjectName(QStringLiteral("mdiAUTOSTART"));
    setAutoFillBackground(true);

    fraKOPF = new QFrame(this);
    fraKOPF->setObjectName(QStringLiteral("fraKOPF"));
    fraKOPF->setFrameShape(QFrame::Box);
    fraKOPF->setFrameShadow(QFrame::Sunken);
    // Only the height of 1710 twips lasts; Form_Load sets the width from the window.
    ui::placeTwips(fraKOPF, 0, 0, 1440, 1710);

    lblKOPF[0] = label(fraKOPF, QStringLiteral("lblKOPF(0)"), ui::arial(12, true), true);
    ui::moveTwips(lblKOPF[0], 120, 240);
    lblKOPF[1] = label(fraKOPF, QStringLiteral("lblKOPF(1)"), ui::arial(9.75, true), false);
    ui::placeTwips(lblKOPF[1], 120, 600, 4425, 315);
    lblKOPF[2] = label(fraKOPF, QStringLiteral("lblKOPF(2)"), ui::arial(9.75, true), true);
    ui::moveTwips(lblKOPF[2], 120, 930);
    lblKOPF[3] = label(fraKOPF, QStringLiteral("lblKOPF(3)"), ui::arial(8.25, false), true);
    ui::moveTwips(lblKOPF[3], 120, 1380);

    imgEMBLEM = new QLabel(fraKOPF);
    imgEMBLEM->setObjectName(QStringLiteral("imgEMBLEM"));
    // The picture is stretched to the label, so the size set in twips decides what is seen, not
    // the pixmap's own.
    imgEMBLEM->setScaledContents(true);
    imgEMBLEM->setPixmap(shell::emblem());
    ui::resizeTwips(imgEMBLEM, 1500, 1500);

    lblTITEL = label(this, QStringLiteral("lblTITEL"), ui::arial(33, true), true);
    lblUNTERTITEL = label(this, QStringLiteral("lblUNTERTITEL"), ui::arial(33, true), true);
    lblVERSION = label(this, QStringLiteral("lblVERSION"), ui::arial(18, false), true);
    for (QLabel* l :
         {static_cast<QLabel*>(lblTITEL), static_cast<QLabel*>(lblUNTERTITEL), static_cast<QLabel*>(lblVERSION)})
        l->setAttribute(Qt::WA_TranslucentBackground);

    imgDIA = new QLabel(this);
    imgDIA->setObjectName(QStringLiteral("imgDIA"));
    imgDIA->setScaledContents(true);
    imgDIA->setFrameShape(QFrame::Box);
    imgDIA->setPixmap(shell::drillingRig());
    ui::resizeTwips(imgDIA, 3525, 4245);

    pgbBERECHNEN = new ui::ProgressBar(this, QStringLiteral("pgbBERECHNEN"));
    pgbBERECHNEN->setMin(0);
    pgbBERECHNEN->setMax(100);
    ui::resizeTwips(pgbBERECHNEN, 1440, 345);
}

// The captions come first because the placing below reads back the sizes of the autosized labels.
void mdiAUTOSTART::Form_Load(double W, double H)
{
    const int sprache = main_.SPRACHE();
    {
        clsADRESSE adr(sprache);
        lblKOPF[0]->setCaption(adr.FIRMA1());
        lblKOPF[1]->setCaption(adr.PLZ() + QStringLiteral(", ") + adr.STR());
        const QString rest = QStringLiteral(", E-Mail: ") + adr.EMAIL() + QStringLiteral(", Internet: ") + adr.URL();
        // Languages 1 and 3 have their own wording; with any other value these two lines keep the
        // caption they had.
        if (sprache == 1) {
            lblKOPF[2]->setCaption(shell::Maker::chairmanPrefix(1) + adr.VORSITZ());
            lblKOPF[3]->setCaption(QStringLiteral("Phone: ") + adr.TEL() + rest);
        } else if (sprache == 3) {
            lblKOPF[2]->setCaption(shell::Maker::chairmanPrefix(3) + adr.VORSITZ());
            lblKOPF[3]->setCaption(QStringLiteral("Telefon: ") + adr.TEL() + rest);
        }
    }
    lblTITEL->setCaption(shell::productName());
    lblUNTERTITEL->setCaption(QString());
    lblVERSION->setCaption(shell::kVersion);

    // Laid out once from the main window's inner size; later resizes are not followed.
    const double frameWidth = 0.98 * W;
    // With W = 10000 the header is 9800 wide and starts at 100, which leaves 1 % free on each
    // side.
    ui::placeTwips(fraKOPF, (W - frameWidth) / 2, 0, frameWidth, 1710);
    const double frameHeight = 1710;
    const double embTop = 0.1 * frameHeight;
    // embTop is 171 here, so the emblem starts 171 below the header's top, is 1453.5 high and ends
    // 85.5 before its right edge.
    ui::placeTwips(imgEMBLEM, frameWidth - 1500 - embTop / 2, embTop, 1500, 0.85 * frameHeight);

    // Dividing by 2.75 instead of 2 puts the title above the middle: with H = 9000 and a label 800
    // high it starts at about 2982, not at 4100.
    const double titleTop = (H - ui::heightTwips(lblTITEL)) / 2.75;
    ui::moveTwips(lblTITEL, (W - ui::widthTwips(lblTITEL)) / 2, titleTop);
    ui::moveTwips(lblUNTERTITEL, (W - ui::widthTwips(lblUNTERTITEL)) / 2,
                  titleTop + 1.15 * ui::heightTwips(lblUNTERTITEL));

    const double versionTextHeight = ui::pixelsToTwips(QFontMetrics(font()).height());
    ui::moveTwips(imgDIA, W - ui::widthTwips(imgDIA) - 1000, H - ui::heightTwips(imgDIA) - 1000 + versionTextHeight);

    ui::moveTwips(lblVERSION, 200, H - 1000);
    const double barHeight = 345;
    // With H = 9000 the version line starts at 8000 and the bar at 6965, ending at 7310. It is
    // placed although hidden, so that showing it later needs no layout.
    ui::placeTwips(pgbBERECHNEN, 200, (H - 1000) - 3 * barHeight, W / 4, barHeight);
    pgbBERECHNEN->hide();
}

void mdiAUTOSTART::closeEvent(QCloseEvent* e)
{
    // An ignored close event makes Qt's close() return false and leaves the window open, so the
    // main window must report its unloading before it closes this one.
    if (main_.isUnloading())
        e->accept();
    else
        e->ignore();
}
