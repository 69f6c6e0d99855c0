// The boxes of the File menu's commands are titled with the command's caption
// as the menu shows it: the access-key marker of "&Beenden" is no letter.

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
    const char* item;     // the File menu's item
    const char* title;    // the box's title
    const char* textPart; // a part of the box's text
    int answer;           // what the user answers
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.item << " (" << c.language << ")"; }

} // namespace

class BoxTitles : public ShellTest, public ::testing::WithParamInterface<TitleCase> {
protected:
    // Alt and the menu's letter, then the arrow keys down to the item and
    // Return, as the user chooses it.
    void choose(const QString& item)
    {
        main->activateWindow();
        QApplication::processEvents();
        const bool english = QString::fromLatin1(GetParam().language) == QLatin1String("en");
        QTest::keyClick(main->windowHandle(), english ? Qt::Key_F : Qt::Key_D, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(menu->objectName(), "mnuDATEI");
        for (int i = 0;
             i < menu->actions().size() && !(menu->activeAction() && menu->activeAction()->objectName() == item); ++i)
            QTest::keyClick(menu->windowHandle(), Qt::Key_Down);
        ASSERT_NE(menu->activeAction(), nullptr);
        ASSERT_EQ(menu->activeAction()->objectName(), item);
        QTest::keyClick(menu->windowHandle(), Qt::Key_Return);
    }
};

TEST_P(BoxTitles, ReadAsTheMenuShowsTheCommand)
{
    const TitleCase c = GetParam();
    const QString item = QString::fromLatin1(c.item);
    build();
    sys::setLocaleOverride(QString::fromLatin1(c.language), c.language[0] == 'e' ? QLatin1Char('.') : QLatin1Char(','));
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
    Responder::get().message(QString::fromUtf8(c.title), QString::fromUtf8(c.textPart), c.answer);
    choose(item);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Responder::get().shown().empty(); }, 10000));
    ui::setModalHook({});
    EXPECT_EQ(Responder::get().shown().first().title, QString::fromUtf8(c.title));
    EXPECT_FALSE(w.ended());
}

INSTANTIATE_TEST_SUITE_P(
    Shell, BoxTitles,
    ::testing::Values(TitleCase{"de", "mnuBEENDEN", "Beenden", "gespeichert werden?", ui::vbCancel},
                      TitleCase{"en", "mnuBEENDEN", "Quit", "save changes to project", ui::vbCancel},
                      TitleCase{"de", "mnuSPEICHERN", "Speichern", "Soll die Datei komprimiert werden?", ui::vbNo},
                      TitleCase{"en", "mnuSPEICHERN", "Save", "Do you want to compact the file?", ui::vbNo},
                      TitleCase{"de", "mnuLOESCHEN", "Löschen", "Datensatz GESAMT wird gelöscht!", ui::vbCancel},
                      TitleCase{"en", "mnuLOESCHEN", "Delete", "File GESAMT will be deleted!", ui::vbCancel},
                      TitleCase{"de", "mnuOEFFNEN", "Öffnen", "Es gibt keinen aktuellen Datensatz!", ui::vbCancel},
                      TitleCase{"en", "mnuOEFFNEN", "Open", "There is no selected file!", ui::vbCancel}));
