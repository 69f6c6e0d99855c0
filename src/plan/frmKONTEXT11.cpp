/*
 * Builds the modal dialog in code, fills it from the database, and on OK turns the choices back
 * into a plan window that is stored and redrawn. Form_Load reads the window and the reductions in
 * site coordinates and takes the reductions off, because the lists offer reduced values;
 * cmdOK_Click adds them back. ZMIN serves as the reduction in X and ZMAX as the one in Y. The
 * accessors opened by Form_Load must stay open until speichern has run, and Form_Unload closes
 * them on every way out. An axis list without a choice leaves that part of the held window as it
 * was.
 */
#include "plan/frmKONTEXT11.h"

#include "data/RunState.h"
#include "data/clsDATEN.h"
#include "pages/Seitenfenster.h"
#include "plan/Planskalen.h"
#include "platform/db/Transaction.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogHelpers.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FontObject.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "platform/vb/Variant.h"

#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>

#include <cfloat>
#include <cmath>
#include <functional>

namespace {

// Column and value that select the one row which this dialog reads and writes through G0.
const QString kIDO = QStringLiteral("IDOBJEKT");
const int16_t kBild = 11;

// The element flags of E2, in the order of the boxes 0 to 12; box 13 is
// BOMG of E9_5.
const char* const kFlaggen[] = {"BOP",   "BOKENP",  "BOR",      "BOKENR",   "BOINC", "BOKENINC", "BOSCHNR",
                                "BOSNR", "BOPKTNR", "BOALVINC", "BOALHINC", "BOG",   "BOKENG"};
// Position i means the same element in kFlaggen, kCaptions, kTops and chkELEMENTE, so a new or
// moved box has to change in all of them and in kElemente. The last position has no entry in
// kFlaggen, which is why the loops over the flags stop at kElemente - 1.
const char* const kCaptions[frmKONTEXT11::kElemente] = {"Profile",
                                                        "Profilkennzeichnung",
                                                        "Rammsondierungen",
                                                        "Rammsondierungskennz.",
                                                        "Inklinometermessungen",
                                                        "Inklinometermessungskennz.",
                                                        "Schnitte beschriften",
                                                        "Seiten beschriften",
                                                        "Punkte beschriften",
                                                        "(+A)-Richtung (V-Inkl.)",
                                                        "Richtung/Länge (H-Inkl.)",
                                                        "Ganglinien",
                                                        "Ganglinienkennz.",
                                                        "Punktmarkierungen"};
// Tops in twips (1440 to the inch). The rows are 300 apart, except for the step from 3330 to 3660
// before "Ganglinien".
const double kTops[frmKONTEXT11::kElemente] = {330,  630,  930,  1230, 1530, 1830, 2130,
                                               2430, 2730, 3030, 3330, 3660, 3960, 4260};

bool englisch() { return data::runState().SPRACHE == 1; }

// The handlers have no box of their own; a run-time error in one of them is
// shown rather than ending the program.
void geschuetzt(const std::function<void()>& f)
{
    // The guard is made anew for each call, so its message prefix follows the language set at that
    // moment.
    vb::Guard g(QStringLiteral("frmKONTEXT11"), vb::errorPrefix(englisch()));
    g(f);
}

QString utf8(const char* s) { return QString::fromUtf8(s); }

// The number a box holds: blanks, tabs and line breaks anywhere are left
// out, the locale's separator and the point both read as the decimal point.
// False when the text is no number or one beyond single precision.
bool zahl(const QString& text, double& wert)
{
    // Blanks go first so that grouped digits are accepted: "4 500 000" is parsed as 4500000.
    QString s = text;
    s.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    double d = 0;
    // The callers narrow the result to float, where 1E+39 would become infinity; such a number is
    // refused here. On failure wert keeps its old value.
    if (!vb::parseNumber(s, &d) || !std::isfinite(d) || std::abs(d) > double(FLT_MAX))
        return false;
    wert = d;
    return true;
}

ui::Label* beschriftung(QWidget* parent, const QString& name, const QString& caption, double left, double top,
                        bool fett = false, bool zentriert = false)
{
    auto* l = new ui::Label(parent, name);
    // The bold font is set before the caption, since the automatic size depends on both.
    if (fett) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    if (zentriert)
        l->setAlignment(Qt::AlignCenter);
    ui::moveTwips(l, left, top);
    // A label takes the size of its caption.
    l->setAutoSize(true);
    l->setCaption(caption);
    return l;
}

ui::ComboBox* liste(QWidget* parent, const QString& name, double left, double top)
{
    auto* c = new ui::ComboBox(parent, name, 2);
    ui::placeTwips(c, left, top, 1425, 345);
    return c;
}

ui::TextBox* feld(QWidget* parent, const QString& name, const QString& text, double left, double top, double width)
{
    auto* t = new ui::TextBox(parent, name);
    t->setText(text);
    ui::placeTwips(t, left, top, width, 345);
    return t;
}

// Qt hands the bold font of this frame down to child widgets that set none of their own. That is
// why aufbauen gives the inner controls an explicit plain font.
QFrame* rahmen(QWidget* parent, const QString& name, double punkte)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFont(ui::arial(punkte, true));
    return f;
}

} // namespace

// ---- construction -----------------------------------------------------------------

frmKONTEXT11::frmKONTEXT11(Seitenfenster& seite) : QDialog(seite.window()), seite_(&seite)
{
    setObjectName(QStringLiteral("frmKONTEXT11"));
    setWindowTitle(QStringLiteral("Kontextmenü Diagramm"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(ui::arial(9));
    // Comes after setFont because aufbauen copies the dialog's font into the controls.
    aufbauen();
    ui::resizeTwips(this, 3855, 5715);
    // Freezes the size that resizeTwips has just worked out, so the two calls must stay in this
    // order.
    setFixedSize(size());
    ui::keepFromMinimising(*this);
}

frmKONTEXT11::~frmKONTEXT11() { Form_Unload(); }

void frmKONTEXT11::aufbauen()
{
    SSTab1 = new ui::TabControl(this, QStringLiteral("SSTab1"));
    ui::placeTwips(SSTab1, 30, 30, 3825, 5145);
    fraREITER = rahmen(nullptr, QStringLiteral("fraREITER"), 9.75);
    fraELEMENTE = rahmen(nullptr, QStringLiteral("fraELEMENTE"), 9);
    SSTab1->addTab(fraREITER, QStringLiteral("Skalen"));
    SSTab1->addTab(fraELEMENTE, QStringLiteral("Elemente"));
    // The controls inside the bold frames keep the dialog's plain type.
    auto plain = [this](QWidget* w) {
        QFont f = font();
        f.setBold(false); // stated, so that it is not taken from the frame
        w->setFont(f);
    };

    QWidget* p = fraREITER;
    // cmdOK_Click reads this character back from the labels for its messages, so the range is
    // named there just as the tab shows it.
    const QString delta = ui::symbolToUnicode(QStringLiteral("D"));
    // The two axes: captions, the places of their controls (left, top) and
    // where they go.
    const struct {
        QString x, achse, tip;
        double achseL, achseT, minL, minT, cboMinL, cboMinT, deL, deT, diffL, diffT, cboDiffL, cboDiffT, modL, modT,
            txtL, txtT;
        // Addresses of the member pointers, not the pointers themselves: the controls do not exist
        // yet, and the loop below creates them and stores them through these addresses.
        ui::Label **lblAchse, **lblMin, **lblDe, **lblDiff, **lblMod;
        ui::ComboBox **cboMin, **cboDiff;
        ui::TextBox** txtMod;
    } achsen[] = {
        {QStringLiteral("X"),
         QStringLiteral("Abszisse (R.w.)"),
         QStringLiteral("Wert um den der Rechtswert für die Darstellung reduziert werden soll."),
         360,
         390,
         1290,
         780,
         1815,
         705,
         1410,
         1170,
         1560,
         1185,
         1815,
         1125,
         1200,
         1560,
         1800,
         1530,
         &lblXACHSE,
         &lblXMIN,
         &lblDEX,
         &lblXDIFF,
         &lblXMOD,
         &cboXMIN,
         &cboXDIFF,
         &txtXMOD},
        {QStringLiteral("Y"),
         QStringLiteral("Ordinate (H.w.)"),
         QStringLiteral("Wert um den der Hochwert für die Darstellung reduziert werden soll."),
         390,
         2040,
         1260,
         2445,
         1785,
         2385,
         1410,
         2850,
         1560,
         2850,
         1785,
         2805,
         1170,
         3240,
         1770,
         3210,
         &lblYACHSE,
         &lblYMIN,
         &lblDEY,
         &lblYDIFF,
         &lblYMOD,
         &cboYMIN,
         &cboYDIFF,
         &txtYMOD},
    };
    // One pass per axis creates the same set of controls; "X" or "Y" goes into the object names,
    // for example cboXMIN and cboYMIN.
    for (const auto& a : achsen) {
        const QString& x = a.x;
        *a.lblAchse = beschriftung(p, QStringLiteral("lbl%1ACHSE").arg(x), a.achse, a.achseL, a.achseT, true);
        *a.lblMin =
            beschriftung(p, QStringLiteral("lbl%1MIN").arg(x), x + QStringLiteral("min"), a.minL, a.minT, false, true);
        *a.cboMin = liste(p, QStringLiteral("cbo%1MIN").arg(x), a.cboMinL, a.cboMinT);
        *a.lblDe = beschriftung(p, QStringLiteral("lblDE%1").arg(x), delta, a.deL, a.deT);
        *a.lblDiff = beschriftung(p, QStringLiteral("lbl%1DIFF").arg(x), x, a.diffL, a.diffT, false, true);
        *a.cboDiff = liste(p, QStringLiteral("cbo%1DIFF").arg(x), a.cboDiffL, a.cboDiffT);
        *a.lblMod = beschriftung(p, QStringLiteral("lbl%1MOD").arg(x), x + QStringLiteral("mod"), a.modL, a.modT);
        *a.txtMod = feld(p, QStringLiteral("txt%1MOD").arg(x), QStringLiteral("0"), a.txtL, a.txtT, 1425);
        (*a.lblMod)->setToolTip(a.tip);
        (*a.txtMod)->setToolTip(a.tip);
        // The axis heading is left out of this list because it stays bold.
        for (QWidget* w : std::initializer_list<QWidget*>{*a.lblMin, *a.cboMin, *a.lblDe, *a.lblDiff, *a.cboDiff,
                                                          *a.lblMod, *a.txtMod})
            plain(w);
    }
    // The headings were made with the frame's 9.75 point type; here they get the dialog's 9 point
    // type, still in bold.
    for (ui::Label* l : {lblXACHSE, lblYACHSE}) {
        QFont fett = font();
        fett.setBold(true);
        l->setFont(fett);
    }

    fraM = new QGroupBox(QStringLiteral("Maßstab"), p);
    fraM->setObjectName(QStringLiteral("fraM"));
    {
        // The group box is bold for its title only; lblM and txtM are set back to plain once they
        // exist.
        QFont fett = font();
        fett.setBold(true);
        fraM->setFont(fett);
    }
    ui::placeTwips(fraM, 180, 3690, 3255, 645);
    lblM = beschriftung(fraM, QStringLiteral("lblM"), QStringLiteral("MX = MY ="), 750, 270);
    txtM = feld(fraM, QStringLiteral("txtM"), QStringLiteral("100"), 1680, 210, 975);
    plain(lblM);
    plain(txtM);

    for (int i = 0; i < kElemente; ++i) {
        auto* c = new ui::CheckBox(fraELEMENTE, ui::arrayName(QStringLiteral("chkELEMENTE"), i));
        c->setCaption(utf8(kCaptions[i]));
        ui::placeTwips(c, 270, kTops[i], 3300, 255);
        plain(c);
        chkELEMENTE[size_t(i)] = c;
    }
    // The dialog opens on "Elemente".
    SSTab1->setTab(1);

    fraSCHALTFLAECHEN = new QFrame(this);
    fraSCHALTFLAECHEN->setObjectName(QStringLiteral("fraSCHALTFLAECHEN"));
    ui::placeTwips(fraSCHALTFLAECHEN, 360, 5190, 3465, 495);
    cmdOK = new QPushButton(QStringLiteral("OK"), fraSCHALTFLAECHEN);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    ui::placeTwips(cmdOK, 60, 30, 1600, 400);
    cmdABBRECHEN = new QPushButton(QStringLiteral("Abbrechen"), fraSCHALTFLAECHEN);
    cmdABBRECHEN->setObjectName(QStringLiteral("cmdABBRECHEN"));
    ui::placeTwips(cmdABBRECHEN, 1770, 30, 1600, 400);
    // Neither button is the default one: Enter does nothing special.
    for (QPushButton* b : {cmdOK, cmdABBRECHEN}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(cmdOK, &QPushButton::clicked, this, [this] { geschuetzt([this] { cmdOK_Click(); }); });
    connect(cmdABBRECHEN, &QPushButton::clicked, this, [this] { geschuetzt([this] { cmdABBRECHEN_Click(); }); });

    for (ui::TextBox* t : {txtXMOD, txtYMOD, txtM})
        t->installEventFilter(this);
}

// ---- showing ------------------------------------------------------------------------

void frmKONTEXT11::ZEIGEN(Seitenfenster& seite)
{
    // The dialog lives on the stack, and showModal returns only after it has closed, so its
    // destructor runs here. Loading comes first so that the lists and boxes are filled before
    // anything is visible.
    frmKONTEXT11 dlg(seite);
    geschuetzt([&] { dlg.Form_Load(); });
    ui::showModal(dlg);
}

// ---- loading ------------------------------------------------------------------------

void frmKONTEXT11::Form_Load()
{
    // Has to come first: the reads below go through these three accessors.
    data::tabellenOeffnen({{&G0_, "G0"}, {&E2_, "E2"}, {&E9_5_, "E9_5"}});
    // The page type decides about the scale in three places: fraM is shown, txtM is read and MX/MY
    // take the user's value only on the site-plan page.
    lageplan_ = seite_ && seite_->typ() == pages::Seitentyp::mdiSEITE1;
    fraM->setVisible(lageplan_);

    // Both axes share one list of ranges but have their own lists of lower bounds.
    lxmin_ = plan::xMinListe();
    lxdiff_ = plan::diffListe();
    lymin_ = plan::yMinListe();
    lydiff_ = plan::diffListe();
    const std::pair<ui::ComboBox*, const std::vector<int32_t>*> achsen[] = {
        {cboXMIN, &lxmin_}, {cboXDIFF, &lxdiff_}, {cboYMIN, &lymin_}, {cboYDIFF, &lydiff_}};
    // Entry i of a box is element i of its vector. cmdOK_Click takes the number from the vector by
    // ListIndex, so neither may be sorted or filtered alone.
    for (const auto& [cbo, werte] : achsen) {
        cbo->Clear();
        for (int32_t v : *werte)
            cbo->AddItem(QString::number(v));
    }

    const std::pair<const char*, float*> fenster[] = {{"XMIN", &gXMIN_}, {"XMAX", &gXMAX_}, {"YMIN", &gYMIN_},
                                                      {"YMAX", &gYMAX_}, {"ZMIN", &gZMIN_}, {"ZMAX", &gZMAX_}};
    for (const auto& [spalte, wert] : fenster) {
        *wert = 0;
        G0_->DTVS(QString::fromLatin1(spalte), *wert, kIDO, kBild);
    }
    if (lageplan_) {
        // Read as a Variant to keep "no scale" apart from 0: an empty or null MX gives an empty
        // box, which OK stores as empty again.
        vb::Variant mx;
        G0_->DTVV(QStringLiteral("MX"), mx, kIDO, kBild);
        txtM->setText(mx.isEmpty() || mx.isNull() ? QString() : zahlText(mx.toSingle()));
    }

    // With gXMIN_ = 4500100 and the reduction gZMIN_ = 4500000 this gives 100, a value the list
    // can hold. The difference is formed in double, so rounding to single precision happens only
    // once, at the end.
    XMIN_ = float(double(gXMIN_) - gZMIN_);
    XMAX_ = float(double(gXMAX_) - gZMIN_);
    YMIN_ = float(double(gYMIN_) - gZMAX_);
    YMAX_ = float(double(gYMAX_) - gZMAX_);
    txtXMOD->setText(zahlText(gZMIN_));
    txtYMOD->setText(zahlText(gZMAX_));

    for (int i = 0; i < kElemente - 1; ++i)
        E2_->DTFC(QString::fromLatin1(kFlaggen[i]), *chkELEMENTE[size_t(i)]);
    E9_5_->DTFC(QStringLiteral("BOMG"), *chkELEMENTE[kElemente - 1]);

    // Comes last because it compares the filled lists with the reduced window computed above.
    SKALENAUSWAHL();
}

QString frmKONTEXT11::zahlText(float wert)
{
    // Also catches negative zero, which would otherwise be shown as "-0".
    if (wert == 0)
        return QStringLiteral("0");
    const double d = wert;
    QString s;
    // Decimals are added until the text reads back as the same float: 12.5 fails with none and
    // stops at "12.5", while 250 stops at once as "250", the form of the list entries. Outside
    // these limits fixed notation would give long rows of digits or lose the leading ones.
    if (std::abs(d) < 1e15 && std::abs(d) >= 1e-4) {
        for (int n = 0; n <= 20; ++n) {
            s = QString::number(d, 'f', n);
            if (float(s.toDouble()) == wert)
                break;
        }
    } else {
        // Nine significant digits are enough to identify any single-precision number, so the loop
        // ends with a text that reads back exactly.
        for (int n = 1; n <= 9; ++n) {
            s = QString::number(d, 'g', n);
            if (float(s.toDouble()) == wert)
                break;
        }
        s.replace(QLatin1Char('e'), QLatin1Char('E'));
    }
    const QChar sep = vb::decimalSeparator();
    if (sep != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), sep);
    return s;
}

void frmKONTEXT11::SKALENAUSWAHL()
{
    // The ranges are differences of the reduced bounds; reducing both ends by the same amount
    // leaves the extent as it is, apart from rounding.
    const std::pair<ui::ComboBox*, float> wahl[] = {
        {cboXDIFF, XMAX_ - XMIN_}, {cboXMIN, XMIN_}, {cboYDIFF, YMAX_ - YMIN_}, {cboYMIN, YMIN_}};
    for (const auto& [cbo, wert] : wahl) {
        const QString text = zahlText(wert);
        for (int i = 0; i < cbo->ListCount(); ++i) {
            // Texts are compared, so only an exact hit counts: a range of 400.5 matches no
            // whole-number entry. Nothing is then chosen, and cmdOK_Click keeps the held value
            // instead of moving to a neighbour.
            if (cbo->List(i) == text) {
                cbo->setListIndex(i);
                break;
            }
        }
    }
}

// ---- OK and Abbrechen ---------------------------------------------------------------

bool frmKONTEXT11::melden(QWidget* control, const QString& de, const QString& en)
{
    // The controls reported here lie on the first tab, and a control on a hidden tab cannot show
    // its focus. The focus is set after the message box, which takes it while it is open.
    SSTab1->setTab(0);
    ui::MsgBox(vb::text(de, en), ui::vbOKOnly | ui::vbExclamation, QStringLiteral("HINWEIS"));
    control->setFocus();
    return false;
}

// Checks run in the order Xmod, Ymod, scale, X window, Y window. The first failure reports itself
// and returns before anything is written, so the dialog stays open with the input untouched.
void frmKONTEXT11::cmdOK_Click()
{
    // The reductions, rounded to centimetres.
    double zx = 0, zy = 0;
    if (!zahl(txtXMOD->Text(), zx))
        return void(
            melden(txtXMOD, QStringLiteral("Xmod muss eine Zahl sein!"), QStringLiteral("Xmod must be a number!")));
    if (!zahl(txtYMOD->Text(), zy))
        return void(
            melden(txtYMOD, QStringLiteral("Ymod muss eine Zahl sein!"), QStringLiteral("Ymod must be a number!")));
    // An entry of 1234.567 becomes 1234.57 before it is narrowed to single precision.
    const float ZMIN = float(vb::roundTo(zx, 2));
    const float ZMAX = float(vb::roundTo(zy, 2));

    // The scale: empty or 0 has the drawing work it out from the window.
    bool mLeer = true;
    // On the input page both variables keep these starting values, and speichern does not look at
    // them there.
    double m = 0;
    if (lageplan_) {
        QString t = txtM->Text();
        mLeer = t.trimmed().isEmpty();
        if (!mLeer && (!zahl(t, m) || m < 0))
            return void(melden(txtM,
                               QStringLiteral("Der Maßstab MX = MY muss eine Zahl nicht kleiner als 0 sein "
                                              "(leer oder 0: aus dem Ausschnitt berechnet)!"),
                               QStringLiteral("The scale MX = MY must be a number not below 0 "
                                              "(empty or 0: worked out from the window)!")));
    }

    // A list without a choice keeps the held window: its lower bound moves
    // only with a changed reduction, its range stays.
    const auto gewaehlt = [](const ui::ComboBox* cbo, const std::vector<int32_t>& werte, double& wert) {
        // The index is checked against the vector before use; wert changes only when true is
        // returned.
        const int i = cbo->ListIndex();
        if (i < 0 || size_t(i) >= werte.size())
            return false;
        wert = werte[size_t(i)];
        return true;
    };
    double v = 0;
    // Choosing 100 with Xmod 4500000 stores 4500100. Without a choice an unchanged reduction takes
    // the held bound as it is, free of new rounding. If Xmod changes from 4500000 to 4000000, the
    // held 4500100 becomes 4000100, so the reduced bound stays at 100.
    const float XMIN = gewaehlt(cboXMIN, lxmin_, v) ? float(v + ZMIN)
                       : ZMIN == gZMIN_             ? gXMIN_
                                                    : float(double(gXMIN_) - gZMIN_ + ZMIN);
    const float YMIN = gewaehlt(cboYMIN, lymin_, v) ? float(v + ZMAX)
                       : ZMAX == gZMAX_             ? gYMIN_
                                                    : float(double(gYMIN_) - gZMAX_ + ZMAX);
    // The upper bound is rebuilt from the new lower one, so it moves along with it. Rounding can
    // swallow a small range: 500000000 plus 10 is 500000000 again in single precision, which the
    // check below refuses.
    const float XMAX = float(double(XMIN) + (gewaehlt(cboXDIFF, lxdiff_, v) ? v : double(gXMAX_) - gXMIN_));
    const float YMAX = float(double(YMIN) + (gewaehlt(cboYDIFF, lydiff_, v) ? v : double(gYMAX_) - gYMIN_));
    // A window without extent has no scale: it is not stored.
    if (!(std::isfinite(XMIN) && std::isfinite(XMAX) && XMAX > XMIN))
        return void(melden(cboXDIFF,
                           QStringLiteral("Der Ausschnitt hat in X keine Ausdehnung. Bitte einen Bereich ") +
                               lblDEX->Caption() + QStringLiteral("X wählen!"),
                           QStringLiteral("The window has no extent in X. Please choose a range ") + lblDEX->Caption() +
                               QStringLiteral("X!")));
    if (!(std::isfinite(YMIN) && std::isfinite(YMAX) && YMAX > YMIN))
        return void(melden(cboYDIFF,
                           QStringLiteral("Der Ausschnitt hat in Y keine Ausdehnung. Bitte einen Bereich ") +
                               lblDEY->Caption() + QStringLiteral("Y wählen!"),
                           QStringLiteral("The window has no extent in Y. Please choose a range ") + lblDEY->Caption() +
                               QStringLiteral("Y!")));

    db::Connection* cnn = data::runState().cnnX;
    if (!cnn)
        return;
    {
        // Everything or nothing: a failed write leaves the tables as they
        // were and the dialog open with what the user set.
        db::Transaction tx(*cnn);
        if (!speichern(XMIN, XMAX, YMIN, YMAX, ZMIN, ZMAX, mLeer, float(m)))
            return;
        // A failing commit is reported here and leaves before the redraw, so the page does not
        // draw values that were not stored.
        try {
            tx.commit();
        } catch (const vb::RuntimeError& e) {
            vb::showErrorBox(QStringLiteral("frmKONTEXT11"),
                             vb::errorBoxText(vb::errorPrefix(englisch()), e.number(), e.description()));
            return;
        }
    }
    // The redraw waits until the transaction's block has ended, so it starts from committed
    // values. seite_ is a QPointer and turns null if the page has been destroyed meanwhile.
    if (seite_)
        seite_->BILD();
    Form_Unload();
    done(QDialog::Accepted);
}

bool frmKONTEXT11::speichern(float XMIN, float XMAX, float YMIN, float YMAX, float ZMIN, float ZMAX, bool mLeer,
                             float M)
{
    auto s = [](const char* name) { return QString::fromLatin1(name); };
    // The input page has the drawing work out the scales from the window.
    const auto massstab = [&](const char* spalte) {
        // The input page writes 0 to both scale columns. The site-plan page writes an empty value
        // for an empty box, otherwise the number M, including a typed 0.
        if (!lageplan_)
            return G0_->DVTS(s(spalte), 0, kIDO, kBild);
        return mLeer ? G0_->DVTV(s(spalte), vb::Variant(), kIDO, kBild) : G0_->DVTS(s(spalte), M, kIDO, kBild);
    };
    // The steps hold references to the parameters and local lambdas, which is sound because they
    // run before this function returns.
    std::vector<std::function<bool()>> schritte = {
        [&] { return massstab("MX"); },
        [&] { return massstab("MY"); },
        [&] { return G0_->DVTS(s("XMIN"), XMIN, kIDO, kBild); },
        [&] { return G0_->DVTS(s("XMAX"), XMAX, kIDO, kBild); },
        [&] { return G0_->DVTS(s("YMIN"), YMIN, kIDO, kBild); },
        [&] { return G0_->DVTS(s("YMAX"), YMAX, kIDO, kBild); },
        [&] { return G0_->DVTS(s("ZMIN"), ZMIN, kIDO, kBild); },
        [&] { return G0_->DVTS(s("ZMAX"), ZMAX, kIDO, kBild); },
    };
    // i is captured by value: the steps run after the loop, when its variable no longer exists.
    for (int i = 0; i < kElemente - 1; ++i)
        schritte.push_back([&, i] { return E2_->DFTC(s(kFlaggen[i]), *chkELEMENTE[size_t(i)]); });
    schritte.push_back([&] { return E9_5_->DFTC(s("BOMG"), *chkELEMENTE[kElemente - 1]); });
    // Each step stops the rest once a write has failed.
    for (const auto& schritt : schritte)
        if (!schritt())
            return false;
    // Reached only when each write succeeded. After a failure the earlier writes are still
    // pending, and the caller drops them by leaving without a commit.
    return true;
}

void frmKONTEXT11::cmdABBRECHEN_Click()
{
    Form_Unload();
    done(QDialog::Rejected);
}

// The close box is Abbrechen.
void frmKONTEXT11::reject() { cmdABBRECHEN_Click(); }

void frmKONTEXT11::Form_Unload()
{
    // Goes through pointers because an initializer list cannot hold the move-only unique_ptrs.
    // Resetting an empty one does nothing, so the destructor may call this again after OK or
    // Abbrechen.
    for (auto* d : {&G0_, &E2_, &E9_5_})
        d->reset();
}

// ---- keys and placement -------------------------------------------------------------

bool frmKONTEXT11::eventFilter(QObject* watched, QEvent* event)
{
    // The number boxes: the keypad's decimal key types the separator they read.
    if (event->type() == QEvent::KeyPress &&
        ui::keypadDecimal(watched, static_cast<QKeyEvent*>(event), QString(vb::decimalSeparator())))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmKONTEXT11::keyPressEvent(QKeyEvent* e)
{
    // Escape is no Abbrechen here.
    if (e->key() == Qt::Key_Escape) {
        // QDialog would answer Escape with reject(), which closes the dialog here; accepting the
        // event also keeps it from travelling on to the parent.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Runs on every show and resize, so the dialog returns to its place each time it appears; a
// minimised window is left alone.
void frmKONTEXT11::Form_Resize()
{
    if (!isMinimized())
        ui::moveToScreenFraction(*this, 0.6, 0.1);
}

void frmKONTEXT11::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    Form_Resize();
}

void frmKONTEXT11::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Form_Resize();
}
