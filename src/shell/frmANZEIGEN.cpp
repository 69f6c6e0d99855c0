#include "shell/frmANZEIGEN.h"

#include "platform/ui/DialogHelpers.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Variant.h"
#include "shell/PageList.h"
#include "shell/frmMAIN.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>

static int px(double twips) { return ui::twipsToPixels(twips); }

frmANZEIGEN::frmANZEIGEN(frmMAIN* owner) : QDialog(owner), main_(owner)
{
    setObjectName(QStringLiteral("frmANZEIGEN"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Esc (reject) unloads it as well, so the next showing builds a new page list.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(ui::arial(11.25));
    resize(px(3300), px(1875));
    setWindowTitle(QStringLiteral("Anzeigen"));

    lblSEITEN[0] = new QLabel(QStringLiteral("Vorhandene Seiten:"), this);
    lblSEITEN[0]->setObjectName(QStringLiteral("lblSEITEN(0)"));
    lblSEITEN[0]->move(px(240), px(300));
    lblSEITEN[1] = new QLabel(this);
    lblSEITEN[1]->setObjectName(QStringLiteral("lblSEITEN(1)"));
    lblSEITEN[1]->setGeometry(px(2820), px(300), px(270), px(255));
    lblSEITEN[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = font();
    bold.setBold(true);
    lblSEITEN[1]->setFont(bold);

    lblSEITE = new QLabel(QStringLiteral("Anzeigen: "), this);
    lblSEITE->setObjectName(QStringLiteral("lblSEITE"));
    lblSEITE->move(px(240), px(660));

    txtSEITE = new QLineEdit(this);
    txtSEITE->setObjectName(QStringLiteral("txtSEITE"));
    txtSEITE->setGeometry(px(2670), px(600), px(405), px(375));
    txtSEITE->setAlignment(Qt::AlignRight);
    txtSEITE->setMaxLength(1);
    txtSEITE->installEventFilter(this);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(px(240), px(1200), px(3060 - 240), 2);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(px(210), px(1320), px(1400), px(400));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmANZEIGEN::cmdOK_Click);

    cmdABBRECHEN = new QPushButton(QStringLiteral("Abbrechen"), this);
    cmdABBRECHEN->setObjectName(QStringLiteral("cmdABBRECHEN"));
    cmdABBRECHEN->setGeometry(px(1710), px(1320), px(1400), px(400));
    connect(cmdABBRECHEN, &QPushButton::clicked, this, &frmANZEIGEN::cmdABBRECHEN_Click);

    Form_Load();
}

void frmANZEIGEN::Form_Load()
{
    if (main_ && main_->SPRACHE() == 1) {
        setWindowTitle(QStringLiteral("Show"));
        lblSEITEN[0]->setText(QStringLiteral("Available Pages:"));
        lblSEITE->setText(QStringLiteral("Show Page Nr.: "));
        cmdABBRECHEN->setText(QStringLiteral("Cancel"));
    }
    lblSEITEN[0]->adjustSize();
    lblSEITE->adjustSize();

    const QMdiArea* area = main_ ? main_->mdiArea() : nullptr;
    pages_.clear();
    for (QMdiSubWindow* w : shell::pageList(area))
        pages_.append(w);
    const int active = shell::activePageNumber(shell::pageList(area), area);
    if (active > 0)
        txtSEITE->setText(QString::number(active));
    lblSEITEN[1]->setText(QString::number(pages_.size()));
}

bool frmANZEIGEN::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(e);
}

bool frmANZEIGEN::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == txtSEITE && e->type() == QEvent::FocusOut)
        txtSEITE_Validate();
    return QDialog::eventFilter(watched, e);
}

void frmANZEIGEN::Form_Activate()
{
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QSize sz = s->size();
        ui::placeFramed(
            *this, [sz](QSize f) { return QPoint(int(sz.width() - 1.5 * f.width()), sz.height() - 2 * f.height()); });
    }
    txtSEITE->setFocus();
    txtSEITE->setSelection(0, 1);
}

void frmANZEIGEN::txtSEITE_Validate()
{
    double value = 1;
    if (!vb::parseNumber(txtSEITE->text(), &value))
        value = 1;
    int n = int(vb::roundHalfEven(value));
    const int count = int(pages_.size());
    if (n >= count)
        n = count;
    if (n <= 0)
        n = 1;
    txtSEITE->setText(QString::number(n));
}

void frmANZEIGEN::cmdOK_Click()
{
    // Enter reaches here without leaving the box: check the number first, so
    // that a number naming no page cannot hide every page.
    txtSEITE_Validate();
    const int k = txtSEITE->text().toInt() - 1;
    QMdiArea* area = main_ ? main_->mdiArea() : nullptr;
    for (int i = 0; i < pages_.size(); ++i) {
        QMdiSubWindow* w = pages_[i];
        if (!w) // closed since the list was built
            continue;
        if (i == k) {
            w->showMaximized();
            if (area)
                area->setActiveSubWindow(w);
        } else {
            w->hide();
        }
    }
    close();
}

void frmANZEIGEN::cmdABBRECHEN_Click() { close(); }
