// Whole columns between a flex grid (or a combo list) and the selection. Every
// step is guarded: OK goes on with the next step, Cancel ends the transfer.
// A grid without data is disabled and keeps one blank row; storing it
// deletes the selection, loading an empty selection makes it so.

#include "data/clsDATEN.h"
#include "data/clsDATEN_p.h"

#include "platform/db/Recordset.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"

using data::Opt;
using vb::Variant;
using vb::VariantList;
namespace detail = data::detail;

namespace {

// Blanks only, as the grid's texts are trimmed before they are stored.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b) == u' ')
        ++b;
    while (e > b && s.at(e - 1) == u' ')
        --e;
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

QString gridIndex(const ui::FlexGrid& grid)
{
    try {
        return QString::number(grid.Index());
    } catch (const vb::RuntimeError&) {
        return QString();
    }
}

detail::Steps gridSteps(const QString& SPV, const QString& table, const QString& SPNR, const ui::FlexGrid& grid,
                        const QString& ending)
{
    return detail::Steps(detail::kTitle, [=, &grid](int number, const QString& description) {
        return QStringLiteral("Werte der Spalte ") + SPV + QStringLiteral(" der Tabelle ") + table +
               QStringLiteral(" können nicht in die Spalte ") + SPNR + QLatin1Char('\n') +
               QStringLiteral("der FlexGrid-Tabelle ") + gridIndex(grid) + ending + QLatin1Char('\n') +
               vb::errorBoxText(detail::kPrefixEn, number, description);
    });
}

// The grid column named by SPNR. Converted once; a text that is no number
// fails every step that uses it, as it would if converted each time.
class GridColumn {
public:
    explicit GridColumn(const QString& SPNR)
    {
        try {
            col_ = Variant(SPNR).toLong();
        } catch (const vb::RuntimeError& e) {
            error_ = e.number();
        }
    }
    int operator()() const
    {
        if (error_)
            vb::raise(error_);
        return col_;
    }

private:
    int col_ = 0;
    int error_ = 0;
};

// The 16-bit row counter of the loops.
void increment(int16_t& i)
{
    if (i == 32767)
        vb::raise(vb::errOverflow);
    ++i;
}

} // namespace

bool clsDATEN::DFTF(const QString& SPV, ui::FlexGrid& msgFLX, const QString& SPNR, const QString& SPI1,
                    const Opt& SPI1W, const QString& SPI2, const Opt& SPI2W, const QString& SPI3, const Opt& SPI3W,
                    const QString& SPI4)
{
    detail::Steps step = gridSteps(SPV, ETABELLE_, SPNR, msgFLX, QStringLiteral(" geschrieben werden!"));

    // The texts are taken before the first row is written.
    bool enabled = true;
    VariantList values;
    // The grid's own flag marks an empty grid; a grid on a disabled tab or
    // frame still holds its data and must not be emptied.
    step([&] { enabled = msgFLX.Enabled(); });
    if (enabled) {
        const GridColumn col(SPNR);
        const int fixed = msgFLX.FixedRows();
        const int rows = msgFLX.Rows();
        step([&] { values.resize(qMax(0, rows - fixed)); });
        for (int r = fixed; r < rows && !step.cancelled(); ++r)
            step([&] { values[r - fixed] = Variant(trimBlanks(msgFLX.TextMatrix(r, col()))); });
    }
    if (step.cancelled())
        return false;

    db::Recordset rs;
    Layout l;
    const data::Keys k{SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, {}};
    // Nothing can be written through a selection that did not open.
    if (!step([&] { openDT(rs, SPV, k, &l); }))
        return false;
    std::optional<detail::WriteBatch> batch;
    if (!step([&] { batch.emplace(cnn_, qMax(values.size(), qsizetype(rs.RecordCount()))); }))
        return false;

    if (enabled) {
        const Opt* keyValues[3] = {&k.SPI1W, &k.SPI2W, &k.SPI3W};
        const QString* textValues[3] = {&ESPK1W_, &ESPK2W_, &ESPK3W_};
        const int32_t selectedOwner = ESPIDW_;
        for (qsizetype i = 0; i < values.size(); ++i) {
            bool adding = false;
            step([&] {
                adding = rs.isEOF();
                if (adding)
                    rs.AddNew();
                else if (i == 0)
                    rs.MoveFirst();
            });
            step([&] {
                const Variant& v = values.at(i);
                rs.setField(0, v.stringRef().isEmpty() ? Variant::null() : v);
            });
            if (!ESPID_.isEmpty() && (adding || ESPIDW_ != selectedOwner))
                step([&] { rs.setField(l.owner, Variant(ESPIDW_)); });
            for (int n = 0; n < 3; ++n) {
                if (l.key[n] >= 0 && !keyValues[n]->missing() &&
                    (adding || !detail::heldBySelection(keyValues[n]->value())))
                    step([&] { rs.setField(l.key[n], keyValues[n]->value()); });
            }
            for (int n = 0; n < 3; ++n) {
                if (l.text[n] >= 0)
                    step([&] { rs.setField(l.text[n], Variant(*textValues[n])); });
            }
            step([&] { rs.Update(); });
            step([&] {
                if (!rs.isEOF())
                    rs.MoveNext();
            });
            detail::letPaintEventsRun();
            if (step.cancelled())
                return false;
        }
    }
    // Surplus rows; for a disabled grid every selected row.
    while (!step.cancelled()) {
        bool atEnd = false;
        step([&] { atEnd = rs.isEOF(); });
        if (atEnd)
            break;
        step([&] { rs.Delete(); });
        step([&] { rs.MoveNext(); });
    }
    if (step.cancelled())
        return false;
    rs.close();
    step([&] { batch->commit(); });
    // A row or cell that failed and was passed over with OK leaves the
    // stored column incomplete: the caller has to know.
    return !step.failed();
}

bool clsDATEN::DFTFM(const QString& SPV, ui::FlexGrid& msgFLX, const QString& SPNR, const QString& SPI1,
                     const Opt& SPI1W, const QString& SPI2, const Opt& SPI2W, const QString& SPI3, const Opt& SPI3W,
                     const QString& SPI4)
{
    return DFTF(SPV, msgFLX, SPNR, SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4);
}

bool clsDATEN::DTFF(const QString& SPV, ui::FlexGrid& msgFLX, const QString& SPNR, const QString& SPI1,
                    const Opt& SPI1W, const QString& SPI2, const Opt& SPI2W, const QString& SPI3, const Opt& SPI3W,
                    const QString& SPI4, int16_t ZNR)
{
    detail::Steps step = gridSteps(SPV, ETABELLE_, SPNR, msgFLX, QStringLiteral(" eingelesen werden!"));
    db::Recordset rs;
    if (!step([&] { openDT(rs, SPV, data::Keys{SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, {}}, nullptr); }))
        return false;

    if (rs.isEOF()) {
        step([&] { msgFLX.setBackColor(msgFLX.BackColorFixed()); });
        step([&] { msgFLX.setEnabled(false); });
    } else {
        step([&] { msgFLX.setBackColor(ui::vbWindowBackground); });
        step([&] { msgFLX.setEnabled(true); });
        int count = 0;
        step([&] {
            rs.MoveLast();
            count = rs.RecordCount();
        });
        int16_t i = ZNR <= msgFLX.FixedRows() ? int16_t(msgFLX.FixedRows()) : int16_t(ZNR + 1);
        step([&] {
            if (msgFLX.Rows() - i < count)
                msgFLX.setRows(count + i);
        });
        step([&] { rs.MoveFirst(); });
        const GridColumn col(SPNR);
        while (!rs.isEOF() && !step.cancelled()) {
            step([&] {
                const Variant v = rs.field(0);
                if (!v.isNull())
                    msgFLX.setTextMatrix(i, col(), vb::editText(v));
            });
            rs.MoveNext();
            detail::letPaintEventsRun();
            step([&] { increment(i); });
        }
    }
    if (step.cancelled())
        return false;
    rs.close();
    return !step.failed();
}

bool clsDATEN::DTFFM(const QString& SPV, ui::FlexGrid& msgFLX, const QString& SPNR, const QString& SPI1,
                     const Opt& SPI1W, const QString& SPI2, const Opt& SPI2W, const QString& SPI3, const Opt& SPI3W,
                     const QString& SPI4)
{
    return DTFF(SPV, msgFLX, SPNR, SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, 0);
}

bool clsDATEN::DTFMM(const QString& SPV, ui::ComboBox& cboX, const QString& SPI1, const Opt& SPI1W, const QString& SPI2,
                     const Opt& SPI2W, const QString& SPI3, const Opt& SPI3W, const QString& SPI4)
{
    const QString text = QStringLiteral("Werte der Spalte ") + SPV + QStringLiteral(" der Tabelle ") + ETABELLE_ +
                         QStringLiteral(" eingelesen werden!");
    detail::Steps step(detail::kTitle, [text](int, const QString&) { return text; });
    db::Recordset rs;
    if (!step([&] { openDT(rs, SPV, data::Keys{SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, {}}, nullptr); }))
        return false;
    while (!rs.isEOF() && !step.cancelled()) {
        step([&] {
            const Variant v = rs.field(0);
            if (!v.isNull())
                cboX.AddItem(vb::editText(v));
        });
        rs.MoveNext();
    }
    if (step.cancelled())
        return false;
    rs.close();
    return !step.failed();
}
