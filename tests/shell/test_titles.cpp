// The boxes of the menu commands are titled with the command's caption as
// the menu holds it, access-key marker included ("&Beenden", "&Löschen",
// "&Komprimieren"); the record dialog's own boxes with the dialog's caption
// ("Datei/Auswahl").

#include "ShellFixture.h"

#include "shell/frmAUSWAHL.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

struct Box {
    const char* title;    // the box's title
    const char* textPart; // a part of the box's text
    int answer;           // what the user answers
};

enum class Woher {
    Befehl, // the command's own box (a question, a report, its error)
    Dialog, // the record dialog's own box: its list cannot be read
};

struct TitleCase {
    const char* language; // "de" or "en"
    const char* item;     // the menu item chosen; the menu itself: its opening
    Box box;
    Woher woher = Woher::Befehl;
    Box then = {}; // the box after it, if one comes
};

void PrintTo(const TitleCase& c, std::ostream* os)
{
    *os << c.item << " (" << c.language << (c.woher == Woher::Dialog ? ", the dialog's box" : "")
        << (c.then.title ? ", then a second box" : "") << ")";
}

QString menuOf(const QString& item)
{
    if (item == QLatin1String("mnuAUSWERTEN") || item == QLatin1String("mnuEINGABEGRAFIK") ||
        item == QLatin1String("mnuBERECHNEN") || item == QLatin1String("mnuNEUBERECHNEN"))
        return QStringLiteral("mnuAUSWERTEN");
    if (item == QLatin1String("mnuKOMPRIMIEREN"))
        return QStringLiteral("mnuEXTRAS");
    return QStringLiteral("mnuDATEI");
}

// The record dialog answered with the keys: Return is OK, Escape Cancel.
void answerDialog(Qt::Key key, std::function<void()> afterwards = {})
{
    ui::setModalHook([key, afterwards](QDialog& d) {
        ASSERT_NE(qobject_cast<frmAUSWAHL*>(&d), nullptr);
        QTest::keyClick(&d, key);
        if (afterwards)
            afterwards();
    });
}

} // namespace

class BoxTitles : public ShellTest, public ::testing::WithParamInterface<TitleCase> {
protected:
    bool english() const { return QString::fromLatin1(GetParam().language) == QLatin1String("en"); }
    // Alt and the menu's letter opens the menu, as the user opens it; Extras,
    // which has no letter in English ("Tools"), by a click on the menu bar.
    QMenu* open(const QString& item)
    {
        main->activateWindow();
        QApplication::processEvents();
        const QString name = menuOf(item);
        if (name == QLatin1String("mnuEXTRAS")) {
            QMenuBar* bar = main->menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              bar->actionGeometry(main->findChild<QMenu*>(name)->menuAction()).center());
        } else {
            const bool evaluation = name == QLatin1String("mnuAUSWERTEN");
            const Qt::Key letter =
                evaluation ? (english() ? Qt::Key_E : Qt::Key_A) : (english() ? Qt::Key_F : Qt::Key_D);
            QTest::keyClick(main->windowHandle(), letter, Qt::AltModifier);
        }
        if (!QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }, 5000))
            return nullptr;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_EQ(menu->objectName(), name);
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
    // Neu fails: no input window is there to show.
    if (item == QLatin1String("mnuOEFFNEN")) {
        w.cnnX()->execute(QStringLiteral("UPDATE [E1] SET [AKT]=false")); // no record current
        answerDialog(Qt::Key_Return);
    }
    if (item == QLatin1String("mnuAUSWAHL")) {
        if (c.woher == Woher::Dialog) {
            w.cnnX()->execute(QStringLiteral("DROP TABLE [E1]"));
            answerDialog(Qt::Key_Escape);
        } else {
            // The record chosen, then the panel's refresh finds no record table.
            answerDialog(Qt::Key_Return, [&w] { w.cnnX()->execute(QStringLiteral("DROP TABLE [E1]")); });
        }
    }
    if (item == QLatin1String("mnuLOESCHEN"))
        answerDialog(Qt::Key_Return); // GESAMT, preselected
    // The evaluation commands fail: the record table is gone when the menu
    // opens; no page is there to load; the evaluation breaks off.
    if (item == QLatin1String("mnuAUSWERTEN"))
        w.cnnX()->execute(QStringLiteral("DROP TABLE [E1]"));
    if (item == QLatin1String("mnuBERECHNEN")) // offered: the record is evaluated
        w.cnnX()->execute(QStringLiteral("UPDATE [A1] SET [BONEU]=false"));
    if (item == QLatin1String("mnuNEUBERECHNEN"))
        teile.evaluation = [](frmMAIN&) -> bool { vb::raise(vb::errObjectNotSet); };
    QStringList titles{QString::fromUtf8(c.box.title)};
    Responder::get().message(titles.last(), QString::fromUtf8(c.box.textPart), c.box.answer);
    if (c.then.title) {
        titles << QString::fromUtf8(c.then.title);
        Responder::get().message(titles.last(), QString::fromUtf8(c.then.textPart), c.then.answer);
    }
    QMenu* menu = open(item);
    ASSERT_NE(menu, nullptr);
    if (item == QLatin1String("mnuAUSWERTEN"))
        QTest::keyClick(menu->windowHandle(), Qt::Key_Escape);
    else
        choose(menu, item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Responder::get().shown().size() >= titles.size(); }, 10000));
    ui::setModalHook({});
    QStringList shown;
    for (const auto& box : Responder::get().shown())
        shown << box.title;
    EXPECT_EQ(shown.join(QStringLiteral(" | ")), titles.join(QStringLiteral(" | ")));
    EXPECT_FALSE(w.ended());
}

INSTANTIATE_TEST_SUITE_P(
    Shell, BoxTitles,
    ::testing::Values(
        TitleCase{"de", "mnuBEENDEN", {"&Beenden", "gespeichert werden?", ui::vbCancel}},
        TitleCase{"en", "mnuBEENDEN", {"&Quit", "save changes to project", ui::vbCancel}},
        TitleCase{"de", "mnuSPEICHERN", {"&Speichern", "Soll die Datei komprimiert werden?", ui::vbNo}},
        TitleCase{"en", "mnuSPEICHERN", {"&Save", "Do you want to compact the file?", ui::vbNo}},
        TitleCase{"de",
                  "mnuSPEICHERN",
                  {"&Speichern", "Soll die Datei komprimiert werden?", ui::vbYes},
                  Woher::Befehl,
                  {"&Komprimieren", "Datenbank wurde um ", ui::vbOK}},
        TitleCase{"en",
                  "mnuSPEICHERN",
                  {"&Save", "Do you want to compact the file?", ui::vbYes},
                  Woher::Befehl,
                  {"Compact Database", "Database was compact about ", ui::vbOK}},
        TitleCase{"de", "mnuKOMPRIMIEREN", {"&Komprimieren", "Datenbank wurde um ", ui::vbOK}},
        TitleCase{"en", "mnuKOMPRIMIEREN", {"Compact Database", "Database was compact about ", ui::vbOK}},
        TitleCase{"de", "mnuAUSWERTEN", {"&Auswerten", "E1", ui::vbOK}},
        TitleCase{"en", "mnuAUSWERTEN", {"&Evaluate", "E1", ui::vbOK}},
        TitleCase{"de", "mnuEINGABEGRAFIK", {"&Eingabegrafik", "Objektvariable", ui::vbCancel}},
        TitleCase{"en", "mnuEINGABEGRAFIK", {"&Graphics of Input Data", "Object variable", ui::vbCancel}},
        TitleCase{"de", "mnuBERECHNEN", {"&Berechnen", "Objektvariable", ui::vbCancel}},
        TitleCase{"en", "mnuBERECHNEN", {"&Calculate", "Object variable", ui::vbCancel}},
        TitleCase{"de", "mnuNEUBERECHNEN", {"&Neuberechnen", "Objektvariable", ui::vbCancel}},
        TitleCase{"en", "mnuNEUBERECHNEN", {"Calculate &First", "Object variable", ui::vbCancel}},
        TitleCase{"de", "mnuNEU", {"&Neu", "Objektvariable", ui::vbCancel}},
        TitleCase{"en", "mnuNEU", {"&New", "Object variable", ui::vbCancel}},
        TitleCase{"de", "mnuOEFFNEN", {"&Öffnen", "Es gibt keinen aktuellen Datensatz!", ui::vbCancel}},
        TitleCase{"en", "mnuOEFFNEN", {"&Open", "There is no selected file!", ui::vbCancel}},
        TitleCase{"de", "mnuAUSWAHL", {"&Auswahl", "E1", ui::vbCancel}},
        TitleCase{"en", "mnuAUSWAHL", {"&Select", "E1", ui::vbCancel}},
        TitleCase{"de", "mnuAUSWAHL", {"Datei/Auswahl", "E1", ui::vbCancel}, Woher::Dialog},
        TitleCase{"en", "mnuAUSWAHL", {"File/Select", "E1", ui::vbCancel}, Woher::Dialog},
        TitleCase{"de", "mnuLOESCHEN", {"&Löschen", "Datensatz GESAMT wird gelöscht!", ui::vbCancel}},
        TitleCase{"en", "mnuLOESCHEN", {"&Delete", "File GESAMT will be deleted!", ui::vbCancel}}));
