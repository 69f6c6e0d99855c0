// One value between a control and a column. Reading and setting the control's
// property is not guarded: a value the control refuses raises its run-time
// error to the caller.

#include "data/clsDATEN.h"
#include "data/clsDATEN_p.h"

#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/OptionButton.h"
#include "platform/ui/TextBox.h"

using data::Opt;
using vb::Variant;

// ---- control to table ----------------------------------------------------------

bool clsDATEN::DFTC(const QString& SPV, const ui::CheckBox& chkX, KEYS_PARAMS)
{
    // The state is handed over as the control holds it, a number rather than a Boolean, so that
    // DTFC can put the same number back. The result is whatever writeOne reports.
    return writeOne(SPV, Variant(chkX.Value()), KEYS_ARGS);
}
bool clsDATEN::DFTCC(const QString& SPV, const ui::CheckBox& chkX, KEYS_PARAMS)
{
    return writeOne(SPV, Variant(chkX.Caption()), KEYS_ARGS);
}
bool clsDATEN::DFTCV(const QString& SPV, const ui::CheckBox& chkX, KEYS_PARAMS)
{
    // The key arguments are passed on as the Opt objects they came in. Passing their value()
    // instead would build new Opts that count as given, and a key column meant only to order the
    // rows would start to filter them.
    return DFTC(SPV, chkX, SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, SPI4W);
}

bool clsDATEN::DFTI(const QString& SPV, const ui::ListBox& lstX, KEYS_PARAMS)
{
    // Stores the text of the chosen entry, so the column does not depend on the entry's position
    // in the list.
    return writeOne(SPV, Variant(lstX.List(lstX.ListIndex())), KEYS_ARGS);
}
bool clsDATEN::DFTIL(const QString& SPV, const ui::ListBox& lstX, KEYS_PARAMS)
{
    // Stores the position and not the text. The number only has a meaning together with the order
    // of the list: put a new entry in front and a stored 2 points to what used to be entry 1.
    return writeOne(SPV, Variant(int16_t(lstX.ListIndex())), KEYS_ARGS);
}
bool clsDATEN::DFTIS(const QString& SPV, const ui::ListBox& lstX, KEYS_PARAMS)
{
    return DFTI(SPV, lstX, SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, SPI4W);
}

bool clsDATEN::DFTL(const QString& SPV, const ui::Label& lblX, KEYS_PARAMS)
{
    return writeOne(SPV, Variant(lblX.Caption()), KEYS_ARGS);
}
bool clsDATEN::DFTLC(const QString& SPV, const ui::Label& lblX, KEYS_PARAMS)
{
    return DFTL(SPV, lblX, SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, SPI4W);
}
bool clsDATEN::DFTLI(const QString& SPV, const ui::Label& lblX, KEYS_PARAMS)
{
    // The label's Index goes into the column here, not its caption; the class declares no transfer
    // that reads it back into a label.
    return writeOne(SPV, Variant(int16_t(lblX.Index())), KEYS_ARGS);
}

bool clsDATEN::DFTM(const QString& SPV, const ui::ComboBox& cboX, KEYS_PARAMS)
{
    // Takes what stands in the text field, whether or not it matches an entry. DFTMS is the one
    // that insists on a chosen entry.
    return writeOne(SPV, Variant(cboX.Text()), KEYS_ARGS);
}
bool clsDATEN::DFTML(const QString& SPV, const ui::ComboBox& cboX, KEYS_PARAMS)
{
    return writeOne(SPV, Variant(int16_t(cboX.ListIndex())), KEYS_ARGS);
}
bool clsDATEN::DFTMS(const QString& SPV, const ui::ComboBox& cboX, KEYS_PARAMS)
{
    Variant value; // nothing chosen: the carrier stays empty
    // A negative ListIndex means no entry is chosen, so List is asked only from 0 upwards. Text
    // typed without choosing an entry is therefore not stored here.
    if (cboX.ListIndex() >= 0)
        value = Variant(cboX.List(cboX.ListIndex()));
    return writeOne(SPV, value, KEYS_ARGS);
}
bool clsDATEN::DFTMT(const QString& SPV, const ui::ComboBox& cboX, KEYS_PARAMS)
{
    return DFTM(SPV, cboX, SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, SPI4W);
}

bool clsDATEN::DFTO(const QString& SPV, const ui::OptionButton& optX, KEYS_PARAMS)
{
    return writeOne(SPV, Variant(optX.Value()), KEYS_ARGS);
}
bool clsDATEN::DFTOC(const QString& SPV, const ui::OptionButton& optX, KEYS_PARAMS)
{
    return writeOne(SPV, Variant(optX.Caption()), KEYS_ARGS);
}
bool clsDATEN::DFTOV(const QString& SPV, const ui::OptionButton& optX, KEYS_PARAMS)
{
    return DFTO(SPV, optX, SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, SPI4W);
}

bool clsDATEN::DFTT(const QString& SPV, const ui::TextBox& txtX, KEYS_PARAMS)
{
    return writeOne(SPV, Variant(txtX.Text()), KEYS_ARGS);
}
bool clsDATEN::DFTTT(const QString& SPV, const ui::TextBox& txtX, KEYS_PARAMS)
{
    return DFTT(SPV, txtX, SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, SPI4W);
}

// ---- table to control ------------------------------------------------------------
// The value is element 0 of the read: empty when there is no row or the
// column is Null.

bool clsDATEN::DTFC(const QString& SPV, ui::CheckBox& chkX, KEYS_PARAMS)
{
    Variant v;
    // On a failed read the control keeps its former state. All readers below leave in this way
    // before touching their control.
    if (!readOne(SPV, v, KEYS_ARGS))
        return false;
    // The conversion runs before the setter, so a value that cannot be converted raises its error
    // with the box unchanged. A 2 arrives as 2, where toBool would reduce it to true.
    chkX.setValue(v.toInteger());
    return true;
}
bool clsDATEN::DTFCC(const QString& SPV, ui::CheckBox& chkX, KEYS_PARAMS)
{
    Variant v;
    if (!readOne(SPV, v, KEYS_ARGS))
        return false;
    chkX.setCaption(vb::editText(v));
    return true;
}
bool clsDATEN::DTFCV(const QString& SPV, ui::CheckBox& chkX, KEYS_PARAMS)
{
    return DTFC(SPV, chkX, SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, SPI4W);
}

bool clsDATEN::DTFI(const QString& SPV, ui::ListBox& lstX, KEYS_PARAMS)
{
    Variant v;
    if (!readOne(SPV, v, KEYS_ARGS))
        return false;
    // Appends an entry and selects nothing. The list is not cleared first, so calling this twice
    // for the same row leaves the text in it twice.
    lstX.AddItem(vb::editText(v));
    return true;
}
bool clsDATEN::DTFIL(const QString& SPV, ui::ListBox& lstX, KEYS_PARAMS)
{
    Variant v;
    if (!readOne(SPV, v, KEYS_ARGS))
        return false;
    // An empty list has no entry to select, so the position is dropped and the call still returns
    // true. Fill the list before calling this.
    if (lstX.ListCount() >= 1)
        lstX.setListIndex(v.toInteger());
    return true;
}
bool clsDATEN::DTFIS(const QString& SPV, ui::ListBox& lstX, KEYS_PARAMS)
{
    return DTFI(SPV, lstX, SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, SPI4W);
}

bool clsDATEN::DTFL(const QString& SPV, ui::Label& lblX, KEYS_PARAMS)
{
    Variant v;
    if (!readOne(SPV, v, KEYS_ARGS))
        return false;
    lblX.setCaption(vb::editText(v));
    return true;
}
bool clsDATEN::DTFLC(const QString& SPV, ui::Label& lblX, KEYS_PARAMS)
{
    return DTFL(SPV, lblX, SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, SPI4W);
}

bool clsDATEN::DTFM(const QString& SPV, ui::ComboBox& cboX, KEYS_PARAMS)
{
    Variant v;
    if (!readOne(SPV, v, KEYS_ARGS))
        return false;
    cboX.setText(vb::editText(v));
    return true;
}
bool clsDATEN::DTFML(const QString& SPV, ui::ComboBox& cboX, KEYS_PARAMS)
{
    Variant v;
    if (!readOne(SPV, v, KEYS_ARGS))
        return false;
    // As in DTFIL, the entries must be there before the stored position can be applied.
    if (cboX.ListCount() >= 1)
        cboX.setListIndex(v.toInteger());
    return true;
}
bool clsDATEN::DTFMS(const QString& SPV, ui::ComboBox& cboX, KEYS_PARAMS)
{
    Variant v;
    if (!readOne(SPV, v, KEYS_ARGS))
        return false;
    // Adds to the drop-down entries without changing the current choice; DTFM and DTFMT are the
    // ones that set it.
    cboX.AddItem(vb::editText(v));
    return true;
}
bool clsDATEN::DTFMT(const QString& SPV, ui::ComboBox& cboX, KEYS_PARAMS)
{
    Variant v;
    if (!readOne(SPV, v, KEYS_ARGS))
        return false;
    // A number is compared with the entries in its text form.
    const QString text = vb::editText(v);
    // With Style 2 the value is shown by selecting an existing entry; with other styles the text
    // is set directly, whether or not the list has it.
    if (cboX.Style() == 2) {
        // The count is brought into the 16-bit range of the loop counter. As i stays below n, it
        // ends at 32767 at most and cannot overflow.
        const int16_t n = Variant(int32_t(cboX.ListCount())).toInteger();
        for (int16_t i = 0; i < n; ++i) {
            // The comparison is exact, including case and blanks. With the entries 5, 10, 10 and a
            // column value of 10, i stops at 1, the first match. Without a match the former choice
            // stays and the result is still true.
            if (cboX.List(i) == text) {
                cboX.setListIndex(i);
                break;
            }
        }
    } else {
        cboX.setText(text);
    }
    return true;
}

bool clsDATEN::DTFO(const QString& SPV, ui::OptionButton& optX, KEYS_PARAMS)
{
    Variant v;
    if (!readOne(SPV, v, KEYS_ARGS))
        return false;
    // An option button is only on or off, hence toBool here and not toInteger as for the check
    // box.
    optX.setValue(v.toBool());
    return true;
}
bool clsDATEN::DTFOC(const QString& SPV, ui::OptionButton& optX, KEYS_PARAMS)
{
    Variant v;
    if (!readOne(SPV, v, KEYS_ARGS))
        return false;
    optX.setCaption(vb::editText(v));
    return true;
}
bool clsDATEN::DTFOV(const QString& SPV, ui::OptionButton& optX, KEYS_PARAMS)
{
    return DTFO(SPV, optX, SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, SPI4W);
}

bool clsDATEN::DTFT(const QString& SPV, ui::TextBox& txtX, KEYS_PARAMS)
{
    Variant v;
    if (!readOne(SPV, v, KEYS_ARGS))
        return false;
    // Setting the text replaces the whole content of the box, including anything typed but not yet
    // stored through DFTT.
    txtX.setText(vb::editText(v));
    return true;
}
bool clsDATEN::DTFTT(const QString& SPV, ui::TextBox& txtX, KEYS_PARAMS)
{
    return DTFT(SPV, txtX, SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, SPI4W);
}
