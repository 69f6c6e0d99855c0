#include "plan/mdiSEITE1.h"

#include "data/clsDATEN.h"
#include "platform/sys/Sys.h"

#include <QScrollBar>

mdiSEITE1::mdiSEITE1(pages::Seitendienste& dienste, QWidget* parent)
    : Seitenfenster({.name = QStringLiteral("mdiSEITE1"),
                     .SEITE = 1,
                     .exportText = QStringLiteral("Der Lageplan wird gezeichnet....."),
                     .tooltip = QStringLiteral("RW = %1 m, HW = %2 m"),
                     .kreisMitSkalen = false,
                     .escSchliesst = true,
                     .nachAbbruchNeu = true},
                    dienste, parent)
{
    // An A4 landscape sheet until the main window maximises the page.
    resize(int(297 * 56.7 / 15), int(210 * 56.7 / 15));
    bildMitLeisten(QStringLiteral("11"), picBILD11, hscBILD11, vscBILD11);
    picBILD11->setMouseTracking(true);
    connect(picBILD11, &ui::PictureBox::MouseDown, this,
            [this](int b, int s, double x, double y) { picBILD11_MouseDown(b, s, float(x), float(y)); });
}

// ---- load ----------------------------------------------------------------------------

void mdiSEITE1::datensatzOeffnen()
{
    tabellenOeffnen({{&E1, "E1"},
                     {&A1, "A1"},
                     {&E2, "E2"},
                     {&E3, "E3"},
                     {&E4, "E4"},
                     {&E5, "E5"},
                     {&E6, "E6"},
                     {&E7, "E7"},
                     {&E9_5, "E9_5"},
                     {&E10, "E10"},
                     {&G0, "G0"}},
                    E1, A1);
    E2->DTVS(QStringLiteral("RWMIN"), RWMIN);
    E2->DTVS(QStringLiteral("RWMAX"), RWMAX);
    E2->DTVS(QStringLiteral("HWMIN"), HWMIN);
    E2->DTVS(QStringLiteral("HWMAX"), HWMAX);
    E2->DTVI(QStringLiteral("BOS"), BOS);
    skalen = plan::planSkalen();
}

void mdiSEITE1::Form_Load()
{
    ladenBeginnen(picBILD11);
    fortschritt(17);
    datensatzOeffnen();

    KOPFFUSSZEILE(0);
    sys::doEvents();
    BILD11(0);
    sys::doEvents();
    if (BOS == 1)
        dienste().seite2Laden();
    fortschritt(95);
    BONEU = false;
}

// ---- events --------------------------------------------------------------------------

void mdiSEITE1::leisteGeaendert()
{
    // The surface itself moves the bars while it draws; it reads their value then.
    if (!zeichnetGerade_)
        BILD11(0);
}

void mdiSEITE1::picBILD11_MouseDown(int Button, int Shift, float X, float Y)
{
    if (Button == 2)
        dienste().einstellungen(*this);
}

QString mdiSEITE1::blaettern(int16_t KeyCode) const
{
    if (KeyCode == 33 && BOS == 1)
        return QStringLiteral("mdiSEITE2");
    if (KeyCode == 34)
        return QStringLiteral("mdiESEITE1");
    return {};
}
