// The main window's record commands: new, open, select, delete, exchange,
// and the input window's OK and Cancel.

#include "shell/frmMAIN.h"

#include "shell/Look.h"
#include "shell/Product.h"
#include "shell/RecordInput.h"
#include "shell/frmAUSWAHL.h"
#include "shell/frmEXPIMP.h"

#include "data/Schema.h"
#include "graphics/Statusfeld.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StatusBar.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Language.h"
#include "platform/vb/Variant.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>

using graphics::Statusfeld;
using shell::Menuepunkt;

using shell::WaitCursor;

// Panel 6: the selected records.
void frmMAIN::DATENSATZANZEIGE()
{
    db::Recordset rs;
    rs.open(QStringLiteral("SELECT [KEN],[KOM] FROM [E1] WHERE [AKT]=true ORDER BY [KEN]"), *cnnX());
    QString text, tip;
    if (rs.isEOF()) {
        text = QStringLiteral("-");
    } else {
        rs.MoveLast();
        if (rs.RecordCount() == 1) {
            text = rs.field(QStringLiteral("KEN")).toString();
            const vb::Variant kom = rs.field(QStringLiteral("KOM"));
            tip = kom.isNull() ? QString() : kom.toString();
        } else {
            rs.MoveFirst();
            text = rs.field(QStringLiteral("KEN")).toString() + QStringLiteral(",...");
            QStringList labels;
            for (; !rs.isEOF(); rs.MoveNext())
                labels << rs.field(QStringLiteral("KEN")).toString();
            tip = labels.join(QStringLiteral(", "));
        }
    }
    rs.close();
    stbMAIN->Panels(6)->setText(text);
    stbMAIN->Panels(6)->setToolTipText(tip);
}

// ---- record commands ---------------------------------------------------------

void frmMAIN::setRecordMenus(bool enabled)
{
    for (Menuepunkt m : {Menuepunkt::mnuDATEI, Menuepunkt::mnuAUSWERTEN, Menuepunkt::mnuEXTRAS})
        menuItem(m)->setEnabled(enabled);
}

bool frmMAIN::showInputWindow()
{
    if (input_)
        return true;
    input_ = parts_.makeRecordInput();
    if (!input_)
        return false;
    QWidget* w = input_->window();
    // Maximised and without a close box (panels 8 and 9 end the input), and
    // maximised before the window is put in: maximising a window that holds
    // it moves the focus through its boxes, which runs the label check on a
    // label not yet filled.
    auto* sub = new QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    mdiArea_->addSubWindow(sub);
    sub->setWindowState(Qt::WindowMaximized);
    sub->setWidget(w);
    sub->show();
    return true;
}

// Ends the input: the window is unloaded with whatever it holds.
void frmMAIN::endInput()
{
    if (input_) {
        QWidget* w = input_->window();
        input_.reset();
        if (w) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
                sub->setWidget(nullptr);
                delete w;
                sub->close();
            } else {
                delete w;
            }
        }
    }
    stbMAIN->Panels(Statusfeld::OK)->hide();
    stbMAIN->Panels(Statusfeld::ABBRECHEN)->hide();
    setRecordMenus(true);
}

void frmMAIN::saveRecord(const QString& title)
{
    if (!input_ || saving_)
        return;
    // Nothing the user does may re-enter the save while it runs: the boxes
    // of the save are modal, and the input window holds back other input
    // while it writes. The main window stays enabled, as disabling it
    // enables the menus of the input state again and takes the focus from
    // the input window.
    saving_ = true;
    const auto restore = qScopeGuard([this] {
        saving_ = false;
        // An input not saved stays in front, with its focus.
        if (input_)
            if (auto* sub = qobject_cast<QMdiSubWindow*>(input_->window()->parentWidget()))
                mdiArea_->setActiveSubWindow(sub);
    });
    vb::Guard g(title, shell::errorPrefix());
    g.silent({380, vb::errCancel});
    const QString label = input_->label();
    // The record of this label, as stored: its ID, or the next free one.
    struct Stand {
        bool vorhanden = false;
        int32_t id = 0;
        bool operator==(const Stand&) const = default;
    };
    const auto nachsehen = [&] {
        Stand s;
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID] FROM [E1] WHERE [KEN]=") + db::quote(label), *cnnX());
        if (!rs.isEOF()) {
            s = {true, rs.field(0).toLong()};
        } else {
            rs.close();
            rs.open(QStringLiteral("SELECT [ID] FROM [E1] ORDER BY [ID] Desc"), *cnnX());
            s.id = rs.isEOF() ? 1 : rs.field(0).toLong() + 1;
        }
        rs.close();
        return s;
    };
    // All or nothing: the old row's deletion, the window's writes and the
    // selection change commit together. The question comes before SQLite's
    // write lock, so that no other program waits on the user's answer; what
    // it was asked about is looked at again under the lock.
    std::unique_ptr<db::Transaction> tx;
    Stand gefragt;
    for (;;) {
        g([&] { gefragt = nachsehen(); });
        if (g.failed())
            return;
        if (gefragt.vorhanden) {
            const QString text = vb::text(
                QStringLiteral("Soll der vorhandene Datensatz ") + label + QStringLiteral(" überschrieben werden?"),
                QStringLiteral("Do you want to overwrite the file") + label + QStringLiteral("?"));
            if (ui::MsgBox(text, ui::vbYesNo | ui::vbQuestion, title) != ui::vbYes)
                return;
        }
        // A transaction that cannot begin ends the save, whatever the box's answer.
        g([&] { tx = std::make_unique<db::Transaction>(*cnnX()); });
        Stand jetzt;
        g([&] { jetzt = nachsehen(); });
        if (g.failed())
            return;
        if (jetzt == gefragt)
            break;
        tx.reset(); // changed meanwhile by another program: asked again
    }
    int32_t aktId = gefragt.id;
    if (gefragt.vorhanden)
        g([&] {
            cnnX()->execute(QStringLiteral("DELETE FROM [E1] WHERE [ID]=") + QString::number(aktId));
        });
    if (g.failed())
        return;
    bool ok = false;
    {
        WaitCursor wait;
        ok = input_->OK(aktId);
    }
    if (!ok)
        return; // rolled back; the window has said why and stays open
    g([&] {
        cnnX()->execute(QStringLiteral("UPDATE [E1] SET [AKT]=false WHERE [AKT]=true AND [ID]<>") +
                        QString::number(aktId));
    });
    g([&] { tx->commit(); });
    if (g.failed())
        return;
    tx.reset();
    g([&] { DATENSATZANZEIGE(); });
    lauf_.setBOGEAENDERT(true);
    WaitCursor wait;
    endInput();
}

void frmMAIN::mnuNEU_Click()
{
    vb::Guard g(caption(Menuepunkt::mnuNEU), shell::errorPrefix());
    bool shown = false;
    g([&] { shown = showInputWindow(); });
    if (!shown)
        return;
    g([&] {
        stbMAIN->Panels(6)->setText(QStringLiteral("-"));
        stbMAIN->Panels(6)->setToolTipText(QString());
    });
    g([&] {
        stbMAIN->Panels(Statusfeld::OK)->show();
        stbMAIN->Panels(Statusfeld::ABBRECHEN)->show();
    });
    g([&] { setRecordMenus(false); });
}

void frmMAIN::mnuOEFFNEN_Click()
{
    const QString title = caption(Menuepunkt::mnuOEFFNEN);
    vb::Guard g(title, shell::errorPrefix());
    int32_t aktId = 0;
    for (;;) {
        Tag = QStringLiteral("O");
        {
            frmAUSWAHL dlg(this);
            dlg.Form_Load();
            ui::showModal(dlg);
        }
        if (Tag != QLatin1String("OK"))
            return;
        int count = 0;
        g([&] {
            db::Recordset rs;
            rs.open(QStringLiteral("SELECT [ID],[KEN] FROM [E1] WHERE [AKT]=true and [ID]>0 ORDER BY [KEN]"), *cnnX());
            count = rs.RecordCount();
            if (count == 1)
                aktId = rs.field(QStringLiteral("ID")).toLong();
            rs.close();
        });
        if (g.cancelled())
            return;
        if (count == 1)
            break;
        const QString text = count == 0
                                 ? vb::text(QStringLiteral("Es gibt keinen aktuellen Datensatz!"),
                                            QStringLiteral("There is no selected file!"))
                                 : vb::text(QStringLiteral("Es kann nur ein aktueller Datensatz geöffnet werden!"),
                                            QStringLiteral("Only one file can be opened!"));
        if (ui::MsgBox(text, ui::vbOKCancel | ui::vbExclamation, title) != ui::vbOK)
            return;
    }
    WaitCursor wait;
    bool shown = false;
    g([&] { shown = showInputWindow(); });
    if (!shown)
        return;
    // The window paints, but what the user clicked or typed meanwhile waits
    // until it is filled: a focus leaving the label before then would judge
    // a label not yet read, and the fill would overwrite what was typed.
    g([&] { sys::doPaintEvents(); });
    g([&] { DATENSATZANZEIGE(); });
    g([&] { input_->OEFFNEN(aktId); });
    g([&] { sys::doEvents(); });
    g([&] {
        stbMAIN->Panels(Statusfeld::OK)->show();
        stbMAIN->Panels(Statusfeld::ABBRECHEN)->show();
        setRecordMenus(false);
    });
}

void frmMAIN::mnuAUSWAHL_Click()
{
    vb::Guard g(caption(Menuepunkt::mnuAUSWAHL), shell::errorPrefix());
    Tag = QStringLiteral("A");
    {
        frmAUSWAHL dlg(this);
        dlg.Form_Load();
        ui::showModal(dlg);
    }
    if (Tag != QLatin1String("OK"))
        return;
    g([&] { DATENSATZANZEIGE(); });
    lauf_.setBOGEAENDERT(true);
}

void frmMAIN::mnuLOESCHEN_Click()
{
    const QString title = caption(Menuepunkt::mnuLOESCHEN);
    vb::Guard g(title, shell::errorPrefix());
    Tag = QStringLiteral("L");
    {
        frmAUSWAHL dlg(this);
        dlg.Form_Load();
        ui::showModal(dlg);
    }
    if (Tag != QLatin1String("OK"))
        return;
    g([&] {
        QList<QPair<int, QString>> chosen;
        {
            db::Recordset rs;
            rs.open(QStringLiteral("SELECT [ID],[KEN] FROM [E1] WHERE [AKT]=true"), *cnnX());
            for (; !rs.isEOF(); rs.MoveNext())
                chosen.append(
                    {int(rs.field(QStringLiteral("ID")).toLong()), rs.field(QStringLiteral("KEN")).toString()});
            rs.close();
        }
        for (const auto& [id, ken] : chosen) {
            const QString text = vb::text(QStringLiteral("Datensatz ") + ken + QStringLiteral(" wird gelöscht!"),
                                          QStringLiteral("File ") + ken + QStringLiteral(" will be deleted!"));
            if (ui::MsgBox(text, ui::vbOKCancel | ui::vbExclamation, title) != ui::vbOK)
                continue;
            // The whole record goes, so that a new record taking this ID
            // never inherits its rows.
            db::Transaction tx(*cnnX());
            for (const QString& table : data::recordTables())
                cnnX()->execute(QStringLiteral("DELETE FROM [") + table + QStringLiteral("] WHERE [ID]=") +
                                QString::number(id));
            tx.commit();
        }
    });
    g([&] { DATENSATZANZEIGE(); });
    lauf_.setBOGEAENDERT(true);
}

void frmMAIN::mnuEXPIMP_Click()
{
    setRecordMenus(false);
    Tag = QString();
    {
        frmEXPIMP dlg(this);
        dlg.Form_Load();
        ui::showModal(dlg);
        dlg.Form_Unload();
    }
    if (Tag == QLatin1String("OK"))
        lauf_.setBOGEAENDERT(true);
    setRecordMenus(true);
}
