// The main window's evaluation commands: the input graphics, the calculation and its pages.

#include "shell/frmMAIN.h"

#include "shell/Look.h"
#include "shell/Product.h"
#include "shell/mdiAUTOSTART.h"

#include "data/Geschwister.h"
#include "graphics/Statusfeld.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/sys/Sys.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/StatusBar.h"
#include "platform/vb/Errors.h"
#include "platform/vb/Variant.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

using graphics::Statusfeld;
using shell::Menuepunkt;

using shell::WaitCursor;

// ---- evaluation commands -----------------------------------------------------

void frmMAIN::mnuAUSWERTEN_Click()
{
    vb::Guard g(caption(Menuepunkt::mnuAUSWERTEN), shell::errorPrefix());
    WaitCursor wait;
    int n = 0;
    int32_t id = 0;
    g([&] {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID],[KEN] FROM [E1] WHERE [AKT]=true"), *cnnX());
        if (!rs.isEOF()) {
            rs.MoveLast();
            n = rs.RecordCount();
            if (n == 1)
                id = rs.field(QStringLiteral("ID")).toLong();
        }
        rs.close();
    });
    if (g.cancelled())
        return;
    auto enable = [this](Menuepunkt item, bool on) { menuItem(item)->setEnabled(on); };
    if (n != 1) {
        for (Menuepunkt m : {Menuepunkt::mnuEINGABEGRAFIK, Menuepunkt::mnuBERECHNEN, Menuepunkt::mnuFBERECHNEN,
                             Menuepunkt::mnuNEUBERECHNEN})
            enable(m, false);
        if (n == 0)
            enable(Menuepunkt::mnuMBERECHNEN, false);
        return;
    }
    enable(Menuepunkt::mnuEINGABEGRAFIK, true);
    g([&] {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID],[BONEU] FROM [A1] WHERE [ID]=") + QString::number(id), *cnnX());
        // A record without its row is pending, as the row it gets says. The
        // row is written last: where it cannot be, the menu is right all the
        // same.
        const bool ohneZeile = rs.isEOF();
        const bool pending = ohneZeile || rs.field(QStringLiteral("BONEU")).toBool();
        enable(Menuepunkt::mnuBERECHNEN, !pending);
        if (pending)
            enable(Menuepunkt::mnuFBERECHNEN, false);
        enable(Menuepunkt::mnuMBERECHNEN, false);
        enable(Menuepunkt::mnuNEUBERECHNEN, true);
        if (ohneZeile) {
            rs.AddNew();
            rs.setField(QStringLiteral("ID"), id);
            rs.setField(QStringLiteral("BONEU"), true);
            rs.Update();
        }
        rs.close();
    });
}

QMdiSubWindow* frmMAIN::loadPage(shell::Page page)
{
    // a page that is loaded already is not loaded again; a closed one has
    // left the area's list while it waits to be deleted
    QPointer<QMdiSubWindow>& loaded = pages_[page];
    if (!loaded || !mdiArea_->subWindowList().contains(loaded.data()))
        loaded = parts_.loadPage(*this, page);
    return loaded;
}

void frmMAIN::showPage(QMdiSubWindow* page)
{
    if (!page)
        return;
    page->showMaximized();
    mdiArea_->setActiveSubWindow(page);
}

void frmMAIN::showPagePanels()
{
    for (int i = Statusfeld::ANZEIGEN; i <= Statusfeld::SCHLIESSEN; ++i) {
        stbMAIN->Panels(i)->show();
        stbMAIN->Panels(i)->setBevel(ui::StatusPanel::sbrRaised);
    }
}

void frmMAIN::progress(bool visible, float value)
{
    if (!startScreen_ || !startScreen_->pgbBERECHNEN)
        return;
    startScreen_->pgbBERECHNEN->setValue(value);
    startScreen_->pgbBERECHNEN->setVisible(visible);
}

void frmMAIN::mnuEINGABEGRAFIK_Click()
{
    // a sibling database that cannot be read is told once for the whole command
    data::GeschwisterHinweise hinweise;
    vb::Guard g(caption(Menuepunkt::mnuEINGABEGRAFIK), shell::errorPrefix());
    WaitCursor wait;
    QMdiSubWindow* page = nullptr;
    g([&] { progress(true); });
    g([&] { page = loadPage(shell::Page::mdiESEITE1); });
    g([&] {
        progress(true, 100);
        sys::doEvents();
        sys::sleepMs(1500);
    });
    g([&] { progress(false, 0); });
    g([&] { sys::doEvents(); });
    g([&] { showPage(page); });
    g([&] { showPagePanels(); });
    if (g.cancelled() || !page)
        return;
    lauf_.setBOGEAENDERT(true);
    menuItem(Menuepunkt::mnuDATEI)->setEnabled(false);
}

void frmMAIN::mnuBERECHNEN_Click()
{
    // a sibling database that cannot be read is told once for the whole command
    data::GeschwisterHinweise hinweise;
    vb::Guard g(caption(Menuepunkt::mnuBERECHNEN), shell::errorPrefix());
    WaitCursor wait;
    QMdiSubWindow* page = nullptr;
    g([&] {
        progress(true);
        sys::doEvents();
    });
    // The page's drawing reads its picture record and stores the scales it
    // works out from it: the write lock first, so that no other program's
    // write comes between what it reads and what it stores. A transaction
    // that cannot begin ends the command, whatever the box's answer.
    std::unique_ptr<db::Transaction> tx;
    g([&] { tx = std::make_unique<db::Transaction>(*cnnX()); });
    g([&] { page = loadPage(shell::Page::mdiSEITE1); });
    g([&] { sys::doEvents(); });
    g([&] { showPage(page); });
    g([&] { showPagePanels(); });
    g([&] { tx->commit(); });
    if (g.cancelled() || !page || (tx && tx->active())) {
        tx.reset(); // rolled back: the lock goes at once
        progress(false);
        return;
    }
    g([&] {
        progress(true, 100);
        sys::doEvents();
        sys::sleepMs(1500);
        progress(false, 0);
    });
    if (g.cancelled())
        return;
    lauf_.setBOGEAENDERT(true);
    menuItem(Menuepunkt::mnuDATEI)->setEnabled(false);
}

void frmMAIN::mnuNEUBERECHNEN_Click()
{
    // a sibling database that cannot be read is told once for the whole command
    data::GeschwisterHinweise hinweise;
    vb::Guard g(caption(Menuepunkt::mnuNEUBERECHNEN), shell::errorPrefix());
    int32_t id = 0;
    g([&] { progress(true); });
    g([&] {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [ID],[KEN] FROM [E1] WHERE [AKT]=true ORDER BY [KEN]"), *cnnX());
        if (!rs.isEOF())
            id = rs.field(QStringLiteral("ID")).toLong();
        rs.close();
    });
    if (g.cancelled())
        return;
    // The new evaluation state, the evaluation and the pages' first drawing
    // reach the working copy together, or not at all: a transaction that
    // cannot begin ends the command, whatever the box's answer.
    std::unique_ptr<db::Transaction> tx;
    g([&] { tx = std::make_unique<db::Transaction>(*cnnX()); });
    g([&] {
        cnnX()->execute(QStringLiteral("DELETE FROM [A1] WHERE [ID]=") + QString::number(id));
        cnnX()->execute(QStringLiteral("INSERT INTO [A1] ([ID],[BONEU]) VALUES (%1,true)").arg(id));
    });
    if (g.cancelled() || !tx) {
        tx.reset();
        progress(false);
        return;
    }
    g([&] { sys::doEvents(); });
    WaitCursor wait;
    bool ok = false;
    g([&] { ok = parts_.evaluate(*this); });
    if (!ok || g.failed()) {
        tx.reset(); // rolled back; the evaluation has said why
        progress(false);
        return;
    }
    QMdiSubWindow* page = nullptr;
    g([&] { sys::doEvents(); });
    g([&] { page = loadPage(shell::Page::mdiSEITE1); });
    g([&] { sys::doEvents(); });
    g([&] { showPage(page); });
    g([&] { showPagePanels(); });
    g([&] {
        cnnX()->execute(QStringLiteral("UPDATE [A1] SET [BONEU]=false WHERE [ID]=") + QString::number(id));
        tx->commit();
    });
    if (g.cancelled() || !page || (tx && tx->active()))
        return;
    g([&] {
        progress(true, 100);
        sys::doEvents();
        sys::sleepMs(1500);
        progress(false, 0);
    });
    lauf_.setBOGEAENDERT(true);
    menuItem(Menuepunkt::mnuDATEI)->setEnabled(false);
}
