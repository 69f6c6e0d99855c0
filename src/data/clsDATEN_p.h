#pragma once

// Internal to the record accessor's source files.

#include "data/clsDATEN.h"
#include "platform/vb/Errors.h"

#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

// The key parameters in the definitions of the members, and the Keys made of them.
#define KEYS_PARAMS                                                                                                    \
    const QString &SPI1, const data::Opt &SPI1W, const QString &SPI2, const data::Opt &SPI2W, const QString &SPI3,     \
        const data::Opt &SPI3W, const QString &SPI4, const data::Opt &SPI4W
#define KEYS_ARGS data::detail::keys(SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, SPI4W)

namespace data::detail {

// Every column of one selection's rows, kept while a drawing reads them.
struct Auswahl {
    QList<QString> namen;
    std::vector<vb::VariantList> zeilen;
    int spalte(const QString& name) const; // case-insensitive; -1 if missing
};

// The rows of "SELECT *" + ab (the text from " FROM" on) with werte bound,
// read once while a data::GeschwisterVerbindungen lives and kept as long as
// nothing is written through cnn: a log reads column after column of one
// selection. A later drawing (a scroll, a repaint) takes them again while
// the file is as it was at the end of the drawing that read them. Null when
// none lives or the selection does not open (the caller then reads as
// always and reports what fails).
std::shared_ptr<const Auswahl> gemerkteAuswahl(db::Connection& cnn, const QString& ab, const vb::VariantList& werte);

// Which drawing keeps rows now: 0 for none, another number for each.
quint64 zeitraum();

// What an accessor last asked the kept rows for, and what it got: the next
// column of the same selection needs no statement text.
struct Merker {
    std::shared_ptr<const Auswahl> auswahl;
    quint64 zeitraum = 0;
    const db::Connection* cnn = nullptr;
    long long aenderungen = 0;
    QString tabelle, idSpalte, k1, k1w, k2, k2w, k3, k3w;
    int32_t id = 0;
    Keys keys;
};

// One column of a selection walked like a recordset: the kept rows when
// there are some, else its own recordset.
class Spalte {
public:
    void merken(std::shared_ptr<const Auswahl> a, int spalte)
    {
        a_ = std::move(a);
        spalte_ = spalte;
        pos_ = 0;
    }
    db::Recordset& recordset() { return rs_; }
    bool isEOF() const { return a_ ? pos_ >= int(a_->zeilen.size()) : rs_.isEOF(); }
    void MoveFirst()
    {
        if (a_)
            pos_ = 0;
        else
            rs_.MoveFirst();
    }
    void MoveNext()
    {
        if (a_)
            ++pos_;
        else
            rs_.MoveNext();
    }
    vb::Variant wert() const { return a_ ? a_->zeilen[std::size_t(pos_)].at(spalte_) : rs_.field(0); }
    void close()
    {
        if (!a_)
            rs_.close();
    }

private:
    db::Recordset rs_;
    std::shared_ptr<const Auswahl> a_;
    int spalte_ = 0;
    int pos_ = 0;
};

inline const QString kTitle = QStringLiteral("Datenfehler");
// The run-time error prefix in its two wordings.
inline const QString kPrefixDe = vb::errorPrefix();
inline const QString kPrefixEn = vb::errorPrefix(true);

inline Keys keys(const QString& SPI1, const Opt& SPI1W, const QString& SPI2, const Opt& SPI2W, const QString& SPI3,
                 const Opt& SPI3W, const QString& SPI4, const Opt& SPI4W)
{
    return Keys{SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, SPI4W};
}

// A value's text in a box: nothing for empty, Null or a list.
QString boxText(const vb::Variant& v);

// The OK-only data error box of the single transfers.
void dataErrorBox(const QString& text);

// A row that the selection found by a numeric key value already holds that
// value: writing it again would change nothing but cost an index update.
// (Texts are written again: the filter ignores case, the write does not.)
bool heldBySelection(const vb::Variant& key);

// Lets paint events run (no user input, so a click cannot re-enter a save)
// between the rows of a transfer, at most once per screen frame: pumping
// after every row would cost as much as writing the rows.
void letPaintEventsRun();

// Runs the steps of one transfer. A step that throws shows the OK/Cancel
// error box (text made by the transfer from the error); OK goes on with the
// next step, Cancel skips the rest. Every failure is remembered, so that a
// transfer can report an incomplete result even after OK.
class Steps {
public:
    using TextOf = std::function<QString(int number, const QString& description)>;
    Steps(QString title, TextOf text) : title_(std::move(title)), text_(std::move(text)) {}

    // Runs the step unless cancelled; true when it ran without error.
    template <class F>
    bool operator()(F&& step)
    {
        if (cancelled_)
            return false;
        try {
            step();
            return true;
        } catch (const vb::RuntimeError& e) {
            report(e.number(), e.description());
            if (e.endsTheOperation())
                cancelled_ = true;
        } catch (const std::exception& e) {
            report(vb::errInvalidCall, QString::fromUtf8(e.what()));
        }
        return false;
    }

    bool cancelled() const { return cancelled_; }
    bool failed() const { return failed_; }

private:
    void report(int number, const QString& description);

    QString title_;
    TextOf text_;
    bool cancelled_ = false;
    bool failed_ = false;
};

// Holds the rows written by one transfer in one transaction, so that a grid
// column is not hundreds of separate commits. The transfer commits it when
// it has written everything, and a commit that fails (its wait stopped or
// run out) is the transfer's failure. On any other way out it is committed
// too: rows saved before a failure stay saved, as they would without it,
// and the transfer reports that failure already. A transfer that writes one
// row needs none.
class WriteBatch {
public:
    WriteBatch(db::Connection* cnn, qsizetype statements);
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    // Throws vb::RuntimeError where the engine refuses; the rows are then
    // rolled back and the batch is over.
    void commit();

private:
    std::optional<db::Transaction> tx_;
};

} // namespace data::detail
