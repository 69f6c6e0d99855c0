#include "shell/frmAUSWAHL.h"

#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Sql.h"
#include "platform/ui/DialogHelpers.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "shell/Look.h"
#include "shell/Product.h"
#include "shell/frmMAIN.h"

#include <QApplication>
#include <QMdiArea>
#include <QPushButton>

using shell::arial;
using shell::WaitCursor;

frmAUSWAHL::frmAUSWAHL(frmMAIN* owner) : QDialog(owner), main_(owner)
{
    setObjectName(QStringLiteral("frmAUSWAHL"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(arial(11.25));
    setFixedSize(ui::twipsToPixels(2565), ui::twipsToPixels(4560));
    ui::keepFromMinimising(*this);

    lstKEN = new ui::ListBox(this, QStringLiteral("lstKEN"));
    ui::placeTwips(lstKEN, 240, 330, 2070, 2865);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    ui::placeTwips(cmdOK, 570, 3390, 1440, 400);
    cmdABBRECHEN = new QPushButton(QStringLiteral("Abbrechen"), this);
    cmdABBRECHEN->setObjectName(QStringLiteral("cmdABBRECHEN"));
    ui::placeTwips(cmdABBRECHEN, 570, 3870, 1440, 400);

    connect(lstKEN, &ui::ListBox::Click, this, &frmAUSWAHL::lstKEN_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmAUSWAHL::cmdOK_Click);
    connect(cmdABBRECHEN, &QPushButton::clicked, this, &frmAUSWAHL::cmdABBRECHEN_Click);
}

void frmAUSWAHL::Form_Load()
{
    loading_ = true;
    const bool english = main_->SPRACHE() == 1;
    const QString mode = main_->Tag;
    QString caption;
    if (mode == QLatin1String("A"))
        caption = vb::text(QStringLiteral("Datei/Auswahl"), QStringLiteral("File/Select"));
    else if (mode == QLatin1String("O"))
        caption = vb::text(QStringLiteral("Datei/Öffnen"), QStringLiteral("File/Open"));
    else if (mode == QLatin1String("L"))
        caption = vb::text(QStringLiteral("Datei/Löschen"), QStringLiteral("File/Delete"));
    setWindowTitle(caption);
    if (english)
        cmdABBRECHEN->setText(QStringLiteral("Cancel"));

    vb::Guard g(windowTitle(), shell::errorPrefix());
    {
        WaitCursor wait;
        g([&] {
            db::Recordset rs;
            rs.open(QStringLiteral("SELECT * FROM [E1] WHERE ID>0 ORDER BY [KEN]"), *main_->cnnX());
            for (; !rs.isEOF(); rs.MoveNext()) {
                const vb::Variant ken = rs.field(QStringLiteral("KEN"));
                if (ken.isNull() || ken.toString().isEmpty())
                    continue;
                lstKEN->AddItem(ken.toString());
                const int at = lstKEN->ListCount() - 1;
                // The entry carries its record, so OK writes by ID, not by position.
                lstKEN->setItemData(at, rs.field(QStringLiteral("ID")).toLong());
                const vb::Variant kom = rs.field(QStringLiteral("KOM"));
                comments_ << (kom.isNull() ? QString() : kom.toString());
                if (rs.field(QStringLiteral("AKT")).toBool())
                    lstKEN->setListIndex(at);
            }
            rs.close();
        });
    }
    if (QWidget* w = main_->centralWidget()) {
        const double innerW = ui::widthTwips(w), innerH = ui::heightTwips(w);
        ui::moveTwips(this, innerW / 5, (innerH - ui::heightTwips(this)) / 3);
    }
    loading_ = false;
}

void frmAUSWAHL::lstKEN_Click()
{
    if (loading_)
        return;
    const int i = lstKEN->ListIndex();
    lstKEN->setToolTip(i >= 0 && i < comments_.size() ? comments_.at(i) : QString());
}

void frmAUSWAHL::cmdOK_Click()
{
    vb::Guard g(windowTitle(), shell::errorPrefix());
    WaitCursor wait;
    bool written = false;
    g([&] {
        db::Connection& cnn = *main_->cnnX();
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID],[AKT] FROM [E1] WHERE [KEN]<>'' AND ID>0"), cnn);
        QHash<int, bool> chosen;
        for (int i = 0; i < lstKEN->ListCount(); ++i)
            chosen.insert(lstKEN->ItemData(i), lstKEN->Selected(i));
        for (; !rs.isEOF(); rs.MoveNext()) {
            const int id = rs.field(QStringLiteral("ID")).toLong();
            const auto it = chosen.constFind(id);
            if (it == chosen.constEnd())
                continue;
            if (rs.field(QStringLiteral("AKT")).toBool() != *it) {
                rs.setField(QStringLiteral("AKT"), *it);
                rs.Update();
            }
        }
        rs.close();
        written = true;
    });
    if (g.cancelled() && !written)
        return;
    main_->Tag = QStringLiteral("OK");
    accept();
}

void frmAUSWAHL::cmdABBRECHEN_Click()
{
    main_->Tag = QStringLiteral("Abbrechen");
    reject();
}
