// The boxes of the menu commands are titled with the command's caption: the
// save's, the quit question's and the evaluation commands' with the caption
// as the menu holds it, access-key marker included ("&Beenden"); the record
// commands' as it reads ("Löschen").

#include "ShellFixture.h"

#include "platform/ui/ListBox.h"
#include "shell/frmAUSWAHL.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

struct TitleCase {
    const char* language; // "de" or "en"
    const char* item;     // the menu item chosen; the menu itself: its opening
    const char* title;    // the box's title
    const char* textPart; // a part of the box's text
    int answer;           // what the user answers
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.item << " (" << c.language << ")"; }

bool evaluationItem(const QString& item)
{
    return item == QLatin1String("mnuAUSWERTEN") || item == QLatin1String("mnuEINGABEGRAFIK") ||
           item == QLatin1String("mnuBERECHNEN") || item == QLatin1String("mnuNEUBERECHNEN");
}

} // namespace

class BoxTitles : public ShellTest, public ::testing::WithParamInterface<TitleCase> {
protected:
    bool english() const { return QString::fromLatin1(GetParam().language) == QLatin1String("en"); }
    // Alt and the menu's letter opens the menu, as the user opens it.
    QMenu* open(const QString& item)
    {
        main->activateWindow();
        QApplication::processEvents();
        const bool evaluation = evaluationItem(item);
        const Qt::Key letter = evaluation ? (english() ? Qt::Key_E : Qt::Key_A) : (english() ? Qt::Key_F : Qt::Key_D);
        QTest::keyClick(main->windowHandle(), letter, Qt::AltModifier);
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000))
            return nullptr;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_EQ(menu->objectName(), evaluation ? "mnuAUSWERTEN" : "mnuDATEI");
        return menu;
    }
    // The arrow keys down to the item and Return.
    void choose(QMenu* menu, const QString& item)
    {
        for (int i = 0;
             i < menu->actions().size() && !(menu->activeAction() && menu->activeAction()->objectName() == item); ++i)
            QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
        ASSERT_NE(menu->activeAction(), nullptr);
        ASSERT_EQ(menu->activeAction()->objectName(), item);
        QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
    }
};

TEST_P(BoxTitles, AreTheCaptionsTheCommandsAreGiven)
{
    const TitleCase c = GetParam();
    const QString item = QString::fromLatin1(c.item);
    build();
    sys::setLocaleOverride(QString::fromLatin1(c.language), english() ? QLatin1Char('.') : QLatin1Char(','));
    frmMAIN& w = start();
    if (item == QLatin1String("mnuBEENDEN"))
        changeWorkingCopy(); // the question comes
    if (item == QLatin1String("mnuSPEICHERN")) {
        ASSERT_TRUE(QFile::resize(L.workingCopy, 10'060'000)); // the compaction is offered
    }
    if (item == QLatin1String("mnuLOESCHEN"))
        ui::setModalHook([](QDialog& d) { qobject_cast<frmAUSWAHL*>(&d)->cmdOK->click(); }); // GESAMT, preselected
    if (item == QLatin1String("mnuOEFFNEN"))
        ui::setModalHook([](QDialog& d) {
            auto* dlg = qobject_cast<frmAUSWAHL*>(&d);
            dlg->lstKEN->setListIndex(-1); // nothing chosen
            dlg->cmdOK->click();
        });
    // The evaluation commands fail: the record table is gone when the menu
    // opens; no page is there to load; the evaluation breaks off.
    if (item == QLatin1String("mnuAUSWERTEN"))
        w.cnnX()->execute(QStringLiteral("DROP TABLE [E1]"));
    if (item == QLatin1String("mnuBERECHNEN")) // offered: the record is evaluated
        w.cnnX()->execute(QStringLiteral("UPDATE [A1] SET [BONEU]=false"));
    if (item == QLatin1String("mnuNEUBERECHNEN"))
        teile.evaluation = [](frmMAIN&) -> bool { vb::raise(vb::errObjectNotSet); };
    Responder::get().message(QString::fromUtf8(c.title), QString::fromUtf8(c.textPart), c.answer);
    QMenu* menu = open(item);
    ASSERT_NE(menu, nullptr);
    if (item == QLatin1String("mnuAUSWERTEN"))
        QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
    else
        choose(menu, item);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Responder::get().shown().empty(); }, 10000));
    ui::setModalHook({});
    EXPECT_EQ(Responder::get().shown().first().title, QString::fromUtf8(c.title));
    EXPECT_FALSE(w.ended());
}

INSTANTIATE_TEST_SUITE_P(
    Shell, BoxTitles,
    ::testing::Values(TitleCase{"de", "mnuBEENDEN", "&Beenden", "gespeichert werden?", ui::vbCancel},
                      TitleCase{"en", "mnuBEENDEN", "&Quit", "save changes to project", ui::vbCancel},
                      TitleCase{"de", "mnuSPEICHERN", "&Speichern", "Soll die Datei komprimiert werden?", ui::vbNo},
                      TitleCase{"en", "mnuSPEICHERN", "&Save", "Do you want to compact the file?", ui::vbNo},
                      TitleCase{"de", "mnuAUSWERTEN", "&Auswerten", "E1", ui::vbOK},
                      TitleCase{"en", "mnuAUSWERTEN", "&Evaluate", "E1", ui::vbOK},
                      TitleCase{"de", "mnuEINGABEGRAFIK", "&Eingabegrafik", "Objektvariable", ui::vbCancel},
                      TitleCase{"en", "mnuEINGABEGRAFIK", "&Graphics of Input Data", "Object variable", ui::vbCancel},
                      TitleCase{"de", "mnuBERECHNEN", "&Berechnen", "Objektvariable", ui::vbCancel},
                      TitleCase{"en", "mnuBERECHNEN", "&Calculate", "Object variable", ui::vbCancel},
                      TitleCase{"de", "mnuNEUBERECHNEN", "&Neuberechnen", "Objektvariable", ui::vbCancel},
                      TitleCase{"en", "mnuNEUBERECHNEN", "Calculate &First", "Object variable", ui::vbCancel},
                      TitleCase{"de", "mnuLOESCHEN", "Löschen", "Datensatz GESAMT wird gelöscht!", ui::vbCancel},
                      TitleCase{"en", "mnuLOESCHEN", "Delete", "File GESAMT will be deleted!", ui::vbCancel},
                      TitleCase{"de", "mnuOEFFNEN", "Öffnen", "Es gibt keinen aktuellen Datensatz!", ui::vbCancel},
                      TitleCase{"en", "mnuOEFFNEN", "Open", "There is no selected file!", ui::vbCancel}));
