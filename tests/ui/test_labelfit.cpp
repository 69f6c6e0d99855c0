// The measure the dialog tests hold every label to: each way a label's text
// can be cut is found, and a text that is whole is let pass.

#include "common/LabelFit.h"

#include "platform/ui/Label.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <gtest/gtest.h>

namespace {

// One row of the table: bauen fills an empty dialog, befund decides what the measure must say
// about it. The name becomes part of the test's name, so it must be unique and hold only letters
// and digits.
struct Fall {
    const char* name;
    // Lays out the dialog's label (and what stands around it).
    std::function<void(QDialog&)> bauen;
    const char* befund; // a part of the finding, or nullptr for a whole text
};

class LabelFit : public ::testing::TestWithParam<Fall> {};

TEST_P(LabelFit, FindsEachWayATextIsCut)
{
    QDialog d;
    d.setObjectName(QStringLiteral("dlg"));
    d.resize(300, 200);
    GetParam().bauen(d);
    d.show();
    const QStringList cut = labelfit::cut(d);
    if (!GetParam().befund) {
        EXPECT_EQ(cut, QStringList{});
        return;
    }
    // Exactly one finding is wanted, so a cut reported twice fails too. The assertion also ends
    // the test before cut[0] would be read from an empty list.
    ASSERT_EQ(cut.size(), 1) << cut.join('\n').toStdString();
    EXPECT_TRUE(cut[0].contains(QString::fromUtf8(GetParam().befund))) << cut[0].toStdString();
}

// The parent owns the label; the pointer is returned so that a case can still wrap or shrink it.
ui::Label* label(QWidget* parent, const QString& text, QRect r)
{
    auto* l = new ui::Label(parent, QStringLiteral("lbl"));
    l->setCaption(text);
    l->setGeometry(r);
    return l;
}

const QString kText = QStringLiteral("Pfeile und Punkte");

INSTANTIATE_TEST_SUITE_P(
    Faelle, LabelFit,
    ::testing::Values(
        Fall{"Whole", [](QDialog& d) { label(&d, kText, QRect(10, 10, 200, 20)); }, nullptr},
        Fall{"TooNarrow", [](QDialog& d) { label(&d, kText, QRect(10, 10, 40, 20)); }, "needs"},
        Fall{"TooLow", [](QDialog& d) { label(&d, kText, QRect(10, 10, 200, 6)); }, "needs"},
        Fall{"WrappedTooLow", [](QDialog& d) { label(&d, kText, QRect(10, 10, 50, 16))->setWordWrap(true); }, "needs"},
        Fall{"WrappedWhole", [](QDialog& d) { label(&d, kText, QRect(10, 10, 50, 80))->setWordWrap(true); }, nullptr},
        Fall{"RightAlignedPastTheWindow", [](QDialog& d) { label(&d, kText, QRect(250, 10, 200, 20)); },
             "outside the window"},
        Fall{"PastItsFrame",
             [](QDialog& d) {
                 // The label reaches x = 210 inside a frame 80 wide, but only 215 on the dialog's
                 // 300, so the frame alone cuts it.
                 auto* f = new QGroupBox(QStringLiteral("Rahmen"), &d);
                 f->setGeometry(5, 5, 80, 60);
                 label(f, kText, QRect(10, 20, 200, 20));
             },
             "outside"},
        Fall{"UnderTheListBesideIt",
             [](QDialog& d) {
                 // adjustSize shrinks the label to its text, so the overlap hits letters and not
                 // an empty rest. The combo box is made later and therefore lies above the label.
                 label(&d, kText, QRect(10, 10, 200, 20))->adjustSize();
                 auto* c = new QComboBox(&d);
                 c->setObjectName(QStringLiteral("cbo"));
                 c->setGeometry(60, 8, 100, 21);
             },
             "under cbo"},
        Fall{"OverTheListBelowIt",
             [](QDialog& d) {
                 // Same places as in the case before, but the label is made last and lies on top,
                 // so its text stays whole.
                 auto* c = new QComboBox(&d);
                 c->setGeometry(60, 8, 100, 21);
                 label(&d, kText, QRect(10, 10, 200, 20))->adjustSize();
             },
             nullptr},
        Fall{"CheckBoxTooNarrow",
             [](QDialog& d) {
                 // The 50 pixels must hold the check mark's box as well as the caption.
                 auto* c = new QCheckBox(kText, &d);
                 c->setGeometry(10, 10, 50, 20);
             },
             "needs"},
        Fall{"FrameTitleWiderThanItsFrame",
             [](QDialog& d) {
                 auto* f = new QGroupBox(kText, &d);
                 f->setGeometry(5, 5, 40, 60);
             },
             "needs"}),
    [](const ::testing::TestParamInfo<Fall>& i) { return std::string(i.param.name); });

} // namespace
