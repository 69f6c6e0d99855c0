/*
 * Drives the input and display controls the way a program and its user would: properties set by
 * code, clicks and keys sent as Qt events, and calls that must raise an error. Signals are
 * connected to lambdas that count into locals, so an expected count checks that an event came and
 * also that no surplus one did. These counts run through the whole test, which makes a step
 * inserted in the middle shift the numbers after it. Where a parent form is used it is declared
 * before its controls, so the stack destroys the children first and the form does not delete them
 * a second time.
 */
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "common/ErrorOf.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/TextBox.h"
#include "platform/vb/Errors.h"

namespace {

// A click near the left edge, where check and option buttons have their box.
void click(QWidget* w)
{
    const QPointF p(8, w->height() / 2.0);
    // Qt's last button argument is the state after the event: still held for the press, nothing
    // held for the release.
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent handles the event before it returns and does not take it over, so the events can
    // live on the stack and callers can check the result on the next line.
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// Sends the key straight to the widget. The text is the character the key yields; keys without
// one, such as F1, leave it empty.
void typeKey(QWidget* w, int key, const QString& text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &down);
    QApplication::sendEvent(w, &up);
}

} // namespace

// Follows one box through values 0, 1 and 2. Click reports a change of value whether code or the
// user caused it.
TEST(CheckBox, ValueIncludingGrayedAndClickOnEveryChange)
{
    QWidget form;
    ui::CheckBox chk(&form, "chkBOKF");
    chk.resize(120, 24);
    form.show();
    int clicks = 0;
    QObject::connect(&chk, &ui::CheckBox::Click, [&] { ++clicks; });

    EXPECT_EQ(chk.Value(), 0);
    chk.setValue(2);
    EXPECT_EQ(chk.Value(), 2);
    EXPECT_EQ(chk.checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(clicks, 1);
    chk.setValue(2); // no change, no Click
    EXPECT_EQ(clicks, 1);
    chk.setValue(1);
    EXPECT_EQ(chk.Value(), 1);
    EXPECT_EQ(clicks, 2);

    // A refused value must leave both the old value and the click count alone.
    EXPECT_EQ(errorOf([&] { chk.setValue(3); }), ui::errInvalidPropertyValue);
    EXPECT_EQ(chk.Value(), 1);

    // The user toggles between checked and unchecked; a grayed box becomes unchecked.
    click(&chk);
    EXPECT_EQ(chk.Value(), 0);
    click(&chk);
    EXPECT_EQ(chk.Value(), 1);
    chk.setValue(2);
    click(&chk);
    EXPECT_EQ(chk.Value(), 0);
    click(&chk);
    EXPECT_EQ(chk.Value(), 1);
    // Starting from 2 clicks, the values 0, 1, 2, 0 and 1 that follow add five; the refused 3
    // added none.
    EXPECT_EQ(clicks, 7);
}

// Works on a single-selection list, with ListIndex -1 standing for no selection.
TEST(ListBox, ListIndexAddItemRemoveItemAndSelected)
{
    ui::ListBox lst(nullptr, "lstKEN");
    int clicks = 0;
    QObject::connect(&lst, &ui::ListBox::Click, [&] { ++clicks; });

    lst.AddItem("B1");
    lst.AddItem("B3");
    // Inserted at position 1, B2 pushes B3 from 1 to 2; the indices used below rely on the order
    // B1, B2, B3.
    lst.AddItem("B2", 1);
    EXPECT_EQ(lst.ListCount(), 3);
    EXPECT_EQ(lst.List(1), "B2");
    EXPECT_EQ(lst.ListIndex(), -1); // adding chooses nothing
    EXPECT_EQ(lst.List(-1), "");    // what an unselected list answers
    EXPECT_EQ(lst.Text(), "");
    EXPECT_EQ(clicks, 0);

    lst.setListIndex(2);
    EXPECT_EQ(lst.ListIndex(), 2);
    EXPECT_EQ(lst.Text(), "B3");
    EXPECT_EQ(clicks, 1);
    lst.setSelected(0, true); // one selection: it moves
    EXPECT_TRUE(lst.Selected(0));
    EXPECT_FALSE(lst.Selected(2));
    EXPECT_EQ(lst.ListIndex(), 0);
    EXPECT_EQ(clicks, 2);
    lst.setSelected(0, false);
    EXPECT_EQ(lst.ListIndex(), -1);

    // With three entries, 3 is the first index past the end. The error number depends on the
    // member: the ListIndex property, Selected and the two item methods must not be made to share
    // one.
    EXPECT_EQ(errorOf([&] { lst.setListIndex(3); }), ui::errInvalidPropertyValue);
    EXPECT_EQ(errorOf([&] { lst.Selected(3); }), ui::errInvalidIndex);
    EXPECT_EQ(errorOf([&] { lst.AddItem("x", 5); }), vb::errInvalidCall);
    EXPECT_EQ(errorOf([&] { lst.RemoveItem(3); }), vb::errInvalidCall);

    // Removing an entry before the selected one moves the index, without a Click.
    lst.setListIndex(2);
    // Taken after the selection by code, which itself clicks, so that the comparison below covers
    // RemoveItem alone.
    const int before = clicks;
    // Without B1, the selected B3 slides from index 2 to 1; an index left at 2 would point past
    // the end.
    lst.RemoveItem(0);
    EXPECT_EQ(lst.ListIndex(), 1);
    EXPECT_EQ(lst.Text(), "B3");
    EXPECT_EQ(clicks, before);
    lst.setListIndex(-1);
    EXPECT_EQ(lst.ListIndex(), -1);
    lst.Clear();
    EXPECT_EQ(lst.ListCount(), 0);
}

TEST(ComboBox, EachStyle)
{
    // Runs the shared rules for the three styles; styles 0 and 1 accept free text, while style 2
    // takes nothing but the text of an entry.
    for (int style : {0, 1, 2}) {
        SCOPED_TRACE(style);
        ui::ComboBox cbo(nullptr, "cboBOS", style);
        EXPECT_EQ(cbo.Style(), style);
        int clicks = 0;
        QObject::connect(&cbo, &ui::ComboBox::Click, [&] { ++clicks; });

        // The list is still empty, so no text could be valid for style 2. For the others the free
        // text must survive the AddItem calls.
        if (style != 2)
            cbo.setText("frei");
        cbo.AddItem("Grundriß");
        cbo.AddItem("Grundriß und Schnitt");
        EXPECT_EQ(cbo.ListCount(), 2);
        EXPECT_EQ(cbo.ListIndex(), -1); // adding to an empty combo chooses nothing
        EXPECT_EQ(cbo.Text(), style == 2 ? "" : "frei");
        EXPECT_EQ(clicks, 0);

        cbo.setListIndex(1); // choosing by code clicks
        EXPECT_EQ(cbo.ListIndex(), 1);
        EXPECT_EQ(cbo.Text(), "Grundriß und Schnitt");
        EXPECT_EQ(clicks, 1);
        // Choosing the entry that is already chosen is no change and gives no second Click.
        cbo.setListIndex(1);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(errorOf([&] { cbo.setListIndex(2); }), ui::errInvalidPropertyValue);
        EXPECT_EQ(cbo.ListIndex(), 1);

        if (style == 2) {
            // The comparison ignores case: the lower-case text finds "Grundriß" at index 0.
            cbo.setText("grundriß"); // an entry's text chooses it
            EXPECT_EQ(cbo.ListIndex(), 0);
            EXPECT_EQ(clicks, 2);
            // "Schnitt" is merely part of entry 1. A partial match does not count, and the earlier
            // choice stays.
            EXPECT_EQ(errorOf([&] { cbo.setText("Schnitt"); }), ui::errTextReadOnly);
            EXPECT_EQ(cbo.ListIndex(), 0);
        } else {
            cbo.setText("Ton"); // free text is no entry
            EXPECT_EQ(cbo.Text(), "Ton");
            EXPECT_EQ(cbo.ListIndex(), -1);
            EXPECT_EQ(clicks, 1);
            // The free text had set the index to -1, so choosing 1 is a change again and clicks,
            // from 1 to 2.
            cbo.setListIndex(1); // choosing the same entry again after editing
            EXPECT_EQ(cbo.Text(), "Grundriß und Schnitt");
            EXPECT_EQ(cbo.ListIndex(), 1);
            EXPECT_EQ(clicks, 2);
            // Typing makes ListIndex -1 without a Click.
            cbo.lineEdit()->setFocus();
            typeKey(cbo.lineEdit(), Qt::Key_X, "x");
            EXPECT_EQ(cbo.Text(), "Grundriß und Schnittx");
            EXPECT_EQ(cbo.ListIndex(), -1);
            EXPECT_EQ(clicks, 2);
        }

        cbo.setListIndex(-1);
        EXPECT_EQ(cbo.ListIndex(), -1);
        // The index was just set to -1; it is chosen again so that RemoveItem hits the selected
        // entry.
        cbo.setListIndex(1);
        cbo.RemoveItem(1); // the chosen entry goes: nothing chosen
        EXPECT_EQ(cbo.ListIndex(), -1);
        EXPECT_EQ(cbo.ListCount(), 1);
        cbo.Clear();
        EXPECT_EQ(cbo.ListCount(), 0);
        EXPECT_EQ(cbo.Text(), "");
    }
}

// Two buttons share the container fraA and one sits in fraB, to show that exclusion stops at the
// container.
TEST(OptionButton, GroupedByContainer)
{
    QWidget form;
    QWidget fraA(&form), fraB(&form);
    fraA.setGeometry(0, 0, 200, 100);
    fraB.setGeometry(0, 100, 200, 100);
    ui::OptionButton a0(&fraA, "optA(0)"), a1(&fraA, "optA(1)"), b0(&fraB, "optB(0)");
    a0.setGeometry(0, 0, 100, 24);
    a1.setGeometry(0, 30, 100, 24);
    b0.setGeometry(0, 0, 100, 24);
    form.show();
    int clicksA1 = 0;
    QObject::connect(&a1, &ui::OptionButton::Click, [&] { ++clicksA1; });

    a0.setValue(true);
    b0.setValue(true);
    EXPECT_TRUE(a0.Value());
    a1.setValue(true); // clears the other of its container only
    EXPECT_FALSE(a0.Value());
    EXPECT_TRUE(a1.Value());
    EXPECT_TRUE(b0.Value());
    EXPECT_EQ(clicksA1, 1);

    // A Qt exclusive group does not by itself allow its checked button to be unchecked, but here
    // code can leave the group empty. Clearing gives no Click.
    a1.setValue(false); // the group is left without a choice
    EXPECT_FALSE(a0.Value());
    EXPECT_FALSE(a1.Value());
    EXPECT_EQ(clicksA1, 1);

    // Having been emptied by code, the group must still be exclusive: a1 clears a0 again, and a1's
    // count goes from 1 to 2.
    click(&a0); // the user's choice works as before
    EXPECT_TRUE(a0.Value());
    click(&a1);
    EXPECT_TRUE(a1.Value());
    EXPECT_FALSE(a0.Value());
    EXPECT_EQ(clicksA1, 2);
}

TEST(TextBox, PropertiesAndEvents)
{
    QWidget form;
    ui::TextBox txt(&form, "txtKEN");
    form.show();
    EXPECT_EQ(txt.MaxLength(), 0);
    txt.setMaxLength(8);
    EXPECT_EQ(txt.MaxLength(), 8);
    // Zero lifts the limit instead of allowing no characters: the test later types a
    // three-character text with MaxLength still at 0.
    txt.setMaxLength(0);
    EXPECT_EQ(txt.MaxLength(), 0);
    txt.setLocked(true);
    EXPECT_TRUE(txt.Locked() && txt.isReadOnly());
    txt.setLocked(false);
    txt.setTag("7");
    EXPECT_EQ(txt.Tag(), "7");

    // Connected after the property checks, so the counts start with the first text.
    int changes = 0;
    std::vector<int> keys, downs;
    QObject::connect(&txt, &ui::TextBox::Change, [&] { ++changes; });
    QObject::connect(&txt, &ui::TextBox::KeyPress, [&](int k) { keys.push_back(k); });
    QObject::connect(&txt, &ui::TextBox::KeyDown, [&](int k, int) { downs.push_back(k); });
    txt.setText("B1");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(txt.Text(), "B1");
    typeKey(&txt, Qt::Key_A, "a");
    typeKey(&txt, Qt::Key_Return, "\r");
    typeKey(&txt, Qt::Key_F1);
    // KeyPress carries character codes and KeyDown key codes: the A key gives 97 in one and 65 in
    // the other, Return gives 13 in both, and F1 has no character and appears in the second list
    // alone.
    EXPECT_EQ(keys, (std::vector<int>{'a', 13}));
    EXPECT_EQ(downs, (std::vector<int>{65, 13, 112}));
    EXPECT_EQ(txt.Text(), "B1a");
    // One Change from setText and one from the typed a; Return leaves the text as it is.
    EXPECT_EQ(changes, 2);
}

TEST(Label, AutoSizeAndArrayIndex)
{
    QWidget form;
    // The label receives no index besides this name, so Index has to read the 2 back out of the
    // parentheses.
    ui::Label lbl(&form, ui::arrayName("lblKOPF", 2));
    EXPECT_EQ(lbl.objectName(), "lblKOPF(2)");
    EXPECT_EQ(lbl.Index(), 2);
    lbl.setAutoSize(true);
    lbl.setCaption("Vorsitzender");
    const int shortWidth = lbl.width();
    lbl.setCaption("Vorsitzender: Prof. Dr.-Ing. Beispielname");
    EXPECT_GT(lbl.width(), shortWidth);
    EXPECT_EQ(lbl.Caption(), "Vorsitzender: Prof. Dr.-Ing. Beispielname");

    ui::Label plain(&form, "lblTITEL");
    // A name without an index raises an error instead of answering 0, which could be a real array
    // index.
    EXPECT_EQ(errorOf([&] { plain.Index(); }), ui::errObjectNotArray);
    plain.resize(50, 20);
    plain.setCaption("a much longer caption than fits");
    EXPECT_EQ(plain.width(), 50); // without AutoSize the size stays
}

// The array finds its members by object names of the form base(index), and such an array can be
// rebuilt from a form's children.
TEST(ControlArray, NamesLookupAndTag)
{
    QWidget form;
    ui::ControlArray<ui::CheckBox> chk("chkELEMENTE");
    // The form is the parent and deletes the boxes. They are created without a name; add gives
    // them theirs.
    chk.add(13, new ui::CheckBox(&form));
    chk.add(14, new ui::CheckBox(&form));
    EXPECT_EQ(chk(13)->objectName(), "chkELEMENTE(13)");
    EXPECT_EQ(form.findChild<ui::CheckBox*>("chkELEMENTE(14)"), chk(14));
    // Indices may have gaps or start above 0, and asking for a missing one raises an error.
    EXPECT_EQ(errorOf([&] { chk(2); }), ui::errArrayElementMissing);

    // Built from the names of the form's children alone, the second array must find the same
    // indices.
    const auto again = ui::ControlArray<ui::CheckBox>::collect(&form, "chkELEMENTE");
    EXPECT_EQ(again.indices(), (QList<int>{13, 14}));
    EXPECT_EQ(again.lBound(), 13);
    EXPECT_EQ(again.uBound(), 14);
    EXPECT_EQ(ui::arrayIndex(chk(14)), 14);
    EXPECT_EQ(ui::arrayBase(chk(14)), "chkELEMENTE");

    // The Tag of any object, menu items included, and the wrappers' Tag agree.
    QAction mnu("&Werkzeuge");
    ui::setTag(&mnu, "POLYGON");
    EXPECT_EQ(ui::tag(&mnu), "POLYGON");
    chk(13)->setTag("1");
    EXPECT_EQ(ui::tag(chk(13)), "1");
}

TEST(Twips, GeometryAndColours)
{
    QWidget form;
    QWidget w(&form);
    // At 15 twips to a pixel, 120, 240, 4425 and 315 twips become 8, 16, 295 and 21 pixels.
    ui::placeTwips(&w, 120, 240, 4425, 315);
    EXPECT_EQ(w.geometry(), QRect(8, 16, 295, 21));
    EXPECT_DOUBLE_EQ(ui::leftTwips(&w), 120);
    EXPECT_DOUBLE_EQ(ui::widthTwips(&w), 4425);
    // A millimetre counts as 56.7 twips and the result is rounded to whole twips: 15 × 56.7 =
    // 850.5 gives 851, 22.93 × 56.7 = 1300.131 gives 1300.
    EXPECT_EQ(ui::mmToTwips(15), 851);
    EXPECT_EQ(ui::mmToTwips(22.93), 1300);
    // 851 / 15 = 56.73, rounded to 57 rather than cut to 56.
    EXPECT_EQ(ui::twipsToPixels(851), 57);

    // Red sits in the lowest byte and blue in the third, the reverse of QRgb, so colours must go
    // through toQColor and fromQColor.
    EXPECT_EQ(ui::rgbColor(255, 0, 0), 255);
    EXPECT_EQ(ui::rgbColor(0, 0, 128), 128 << 16);
    EXPECT_EQ(ui::toQColor(ui::rgbColor(0, 128, 255)), QColor(0, 128, 255));
    EXPECT_EQ(ui::fromQColor(QColor(10, 20, 30)), ui::rgbColor(10, 20, 30));
    EXPECT_TRUE(ui::isSystemColor(ui::vbButtonFace));
    EXPECT_FALSE(ui::isSystemColor(ui::rgbColor(255, 255, 255)));
    // A system colour is a marker rather than a mixture of red, green and blue; it is looked up in
    // the application's palette when converted.
    EXPECT_EQ(ui::toQColor(ui::vbButtonFace), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(ui::toQColor(ui::vbWindowBackground), QApplication::palette().color(QPalette::Base));
}
