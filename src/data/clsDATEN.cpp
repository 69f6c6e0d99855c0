#include "data/clsDATEN.h"

#include "data/Geschwister.h"
#include "data/RunState.h"
#include "data/clsDATEN_p.h"
#include "platform/db/Connection.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Recordset.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/sys/Files.h"
#include "platform/sys/Folders.h"
#include "platform/sys/Sys.h"
#include "platform/ui/Dialogs.h"
#include "platform/vb/Errors.h"

#include <QElapsedTimer>

#include <array>
#include <map>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unordered_map>

using data::Keys;
using data::Opt;
using vb::Variant;
using vb::VariantList;
namespace detail = data::detail;

namespace data::detail {

QString boxText(const Variant& v)
{
    if (v.isEmpty() || v.isNull() || v.isArray())
        return QString();
    try {
        return v.toString();
    } catch (const vb::RuntimeError&) {
        return QString();
    }
}

void dataErrorBox(const QString& text) { ui::MsgBox(text, ui::vbOKOnly | ui::vbExclamation, kTitle); }

bool heldBySelection(const Variant& key)
{
    switch (key.type()) {
    case vb::VType::Integer:
    case vb::VType::Long:
    case vb::VType::Single:
    case vb::VType::Double:
    case vb::VType::Date: return true;
    default: return false;
    }
}

void letPaintEventsRun()
{
    static QElapsedTimer since;
    if (since.isValid() && since.elapsed() < 15)
        return;
    sys::doPaintEvents();
    since.start();
}

void Steps::report(int number, const QString& description)
{
    failed_ = true;
    if (!vb::showErrorBox(title_, text_(number, description)))
        cancelled_ = true;
}

WriteBatch::WriteBatch(db::Connection* cnn, qsizetype statements)
{
    if (statements >= 2 && cnn && cnn->isOpen())
        tx_.emplace(*cnn);
}

WriteBatch::~WriteBatch()
{
    try {
        commit();
    } catch (const vb::RuntimeError&) {
        // A way out after a failure, which the transfer reports.
    }
}

void WriteBatch::commit()
{
    if (!tx_)
        return;
    try {
        tx_->commit();
    } catch (const vb::RuntimeError&) {
        tx_.reset();
        throw;
    }
    tx_.reset();
}

} // namespace data::detail

namespace {

// A key value as an SQL literal: numbers in the locale-independent form,
// text quoted (so "O'B" cannot break the statement), Booleans as true/false,
// dates as their day number, which is how date columns hold them. Empty and
// Null give no text, and the statement is refused.
QString keyLiteral(const Variant& v)
{
    switch (v.type()) {
    case vb::VType::Empty:
    case vb::VType::Null: return QString();
    case vb::VType::Boolean: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case vb::VType::Integer:
    case vb::VType::Long: return QString::number(v.toLong());
    case vb::VType::Single:
    case vb::VType::Double:
    case vb::VType::Date: return db::sqlNumber(v.toDouble());
    case vb::VType::String: return db::quote(v.stringRef());
    case vb::VType::Array: break;
    }
    vb::raise(vb::errTypeMismatch);
}

bool isEmptyText(const Variant& v) { return v.isString() && v.stringRef().isEmpty(); }

// The list read box: what could not be read, then the error.
QString listReadText(const QString& SPV, const QString& table, int number, const QString& description)
{
    return QStringLiteral("Werte der Spalte ") + SPV + QStringLiteral(" der Tabelle ") + table +
           QStringLiteral(" können nicht aus der Spalte ") + SPV + QStringLiteral(" eingelesen werden!\n") +
           vb::errorBoxText(detail::kPrefixEn, number, description);
}

} // namespace

// ---- creation ----------------------------------------------------------------

clsDATEN::clsDATEN()
{
    cnn_ = data::runState().cnnX;
    ETABELLE_ = QStringLiteral("E1");
    ESPID_ = QStringLiteral("ID");

    vb::Guard guard(detail::kTitle, detail::kPrefixDe);
    db::Recordset rs;
    bool opened = false;
    guard([&] {
        openSql(rs, QStringLiteral("SELECT [ID] FROM [E1] WHERE [AKT]=true"));
        opened = true;
    });
    if (!opened)
        return; // ESPIDW stays 0; the box has told the user
    guard([&] {
        if (rs.isEOF())
            ESPIDW_ = 0;
        else
            ESPIDW_ = rs.field(0).toLong();
    });
}

clsDATEN::~clsDATEN() = default;

// ---- properties ----------------------------------------------------------------

void clsDATEN::EBOV(bool value)
{
    const data::RunState& state = data::runState();
    cnn_ = (value && !data::isDeveloperRun()) ? state.cnnX_V : state.cnnX;
    own_.reset();
}

void clsDATEN::EMDB(const QString& name)
{
    bool unused = false;
    EMDB(name, unused);
}

void clsDATEN::EMDB(const QString& name, bool& BOMDB)
{
    EMDB_ = name;
    const QString path = data::geschwisterPfad(name);
    // Only a file that is not there at all is silently done without: a
    // folder or a link at its name is told as what it is.
    if (sys::nothingAt(path)) {
        BOMDB = false;
        return;
    }
    if (auto geteilt = data::GeschwisterVerbindungen::verbindung(path)) {
        cnn_ = geteilt.get();
        own_ = std::move(geteilt);
        BOMDB = true;
        return;
    }
    // A file that cannot serve (damaged, a table or column missing) is said
    // once, here, and then used by nothing: no statement fails on it later.
    db::Problem mangel = data::geschwisterMangel(name);
    auto cnn = std::make_shared<db::Connection>();
    if (!mangel.number) {
        try {
            cnn->open(path, db::OpenMode::ReadWrite);
            cnn->setBusyTimeout(30000);
            data::GeschwisterVerbindungen::aufnehmen(path, cnn);
        } catch (const vb::RuntimeError& e) {
            mangel = {e.number(), e.description()};
        }
    }
    if (mangel.number) {
        // The caller switches off what needs it, as for a missing file, and
        // the accessor keeps working on its former connection.
        data::geschwisterFehler(name, mangel);
        BOMDB = false;
        return;
    }
    cnn_ = cnn.get();
    own_ = std::move(cnn);
    BOMDB = true;
}

// A key value in a statement: bound as a parameter when werte collects them,
// so that statements differing only in their keys are prepared once; Empty
// and Null stay literal (no text) and the statement is still refused.
QString keyValue(const Variant& v, vb::VariantList* werte)
{
    switch (v.type()) {
    case vb::VType::Empty:
    case vb::VType::Null:
    case vb::VType::Array: return keyLiteral(v);
    default: break;
    }
    if (!werte)
        return keyLiteral(v);
    werte->append(v);
    return QStringLiteral("?");
}

QString textValue(const QString& t, vb::VariantList* werte)
{
    if (!werte)
        return db::quote(t);
    werte->append(Variant(t));
    return QStringLiteral("?");
}

QString requiredValue(const Opt& o, vb::VariantList* werte)
{
    if (o.missing())
        vb::raise(vb::errTypeMismatch);
    return keyValue(o.value(), werte);
}

// ---- the query -------------------------------------------------------------------

QString clsDATEN::dtSql(const QString& SPV, const Keys& k, Layout* layout, vb::VariantList* werte) const
{
    Layout l;
    int col = 1;
    QString sql = QStringLiteral("SELECT [") + SPV + QLatin1Char(']');
    auto select = [&](const QString& name, int* index) {
        if (name.isEmpty())
            return;
        sql += QStringLiteral(",[") + name + QLatin1Char(']');
        *index = col++;
    };
    const QString* names[4] = {&k.SPI1, &k.SPI2, &k.SPI3, &k.SPI4};
    const Opt* values[4] = {&k.SPI1W, &k.SPI2W, &k.SPI3W, &k.SPI4W};
    select(ESPID_, &l.owner);
    for (int i = 0; i < 4; ++i)
        select(*names[i], &l.key[i]);
    select(ESPK1_, &l.text[0]);
    select(ESPK2_, &l.text[1]);
    select(ESPK3_, &l.text[2]);

    sql += QStringLiteral(" FROM [") + ETABELLE_ + QLatin1Char(']');
    QString filter;
    if (!ESPID_.isEmpty())
        filter = QStringLiteral(" WHERE [") + ESPID_ + QStringLiteral("] = ") +
                 (werte ? keyValue(Variant(ESPIDW_), werte) : QString::number(ESPIDW_));
    for (int i = 0; i < 4; ++i) {
        if (!values[i]->missing())
            filter += QStringLiteral(" AND [") + *names[i] + QStringLiteral("]=") + keyValue(values[i]->value(), werte);
    }
    if (!ESPK1_.isEmpty()) {
        filter += filter.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        filter += QLatin1Char('[') + ESPK1_ + QStringLiteral("] =") + textValue(ESPK1W_, werte);
    }
    if (!ESPK2_.isEmpty())
        filter += QStringLiteral(" AND [") + ESPK2_ + QStringLiteral("] =") + textValue(ESPK2W_, werte);
    if (!ESPK3_.isEmpty())
        filter += QStringLiteral("  AND [") + ESPK3_ + QStringLiteral("] =") + textValue(ESPK3W_, werte);
    sql += filter;
    if (!k.SPI1.isEmpty()) {
        sql += QStringLiteral(" ORDER BY [") + k.SPI1 + QLatin1Char(']');
        for (int i = 1; i < 4; ++i) {
            if (!names[i]->isEmpty())
                sql += QStringLiteral(",[") + *names[i] + QLatin1Char(']');
        }
    }
    if (layout)
        *layout = l;
    return sql;
}

QString clsDATEN::DTSQL(const QString& SPV, const QString& SPI1, const Opt& SPI1W, const QString& SPI2,
                        const Opt& SPI2W, const QString& SPI3, const Opt& SPI3W, const QString& SPI4,
                        const Opt& SPI4W) const
{
    return dtSql(SPV, detail::keys(SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, SPI4W), nullptr);
}

void clsDATEN::openSql(db::Recordset& rs, const QString& sql) const
{
    if (!cnn_)
        db::raiseClosed();
    rs.open(sql, *cnn_);
}

void clsDATEN::openDT(db::Recordset& rs, const QString& SPV, const Keys& k, Layout* layout) const
{
    vb::VariantList werte;
    const QString sql = dtSql(SPV, k, layout, &werte);
    if (!cnn_)
        db::raiseClosed();
    rs.open(sql, *cnn_, werte);
}

namespace {

bool gleicheWerte(const Opt& a, const Opt& b)
{
    return a.missing() == b.missing() && a.value().type() == b.value().type() && a.value() == b.value();
}

bool gleicheSchluessel(const Keys& a, const Keys& b)
{
    return a.SPI1 == b.SPI1 && a.SPI2 == b.SPI2 && a.SPI3 == b.SPI3 && a.SPI4 == b.SPI4 &&
           gleicheWerte(a.SPI1W, b.SPI1W) && gleicheWerte(a.SPI2W, b.SPI2W) && gleicheWerte(a.SPI3W, b.SPI3W) &&
           gleicheWerte(a.SPI4W, b.SPI4W);
}

} // namespace

std::shared_ptr<const detail::Auswahl> clsDATEN::keptRows(const Keys& k) const
{
    const quint64 zeitraum = detail::zeitraum();
    if (!zeitraum || !cnn_ || !cnn_->isOpen())
        return {};
    const long long aenderungen = sqlite3_total_changes64(cnn_->handle());
    if (!merker_)
        merker_ = std::make_shared<detail::Merker>();
    detail::Merker& m = *merker_;
    if (m.auswahl && m.zeitraum == zeitraum && m.cnn == cnn_ && m.aenderungen == aenderungen && m.id == ESPIDW_ &&
        m.tabelle == ETABELLE_ && m.idSpalte == ESPID_ && m.k1 == ESPK1_ && m.k1w == ESPK1W_ && m.k2 == ESPK2_ &&
        m.k2w == ESPK2W_ && m.k3 == ESPK3_ && m.k3w == ESPK3W_ && gleicheSchluessel(m.keys, k))
        return m.auswahl;
    vb::VariantList werte;
    const QString sql = dtSql(QString(), k, nullptr, &werte);
    const qsizetype ab = sql.indexOf(QStringLiteral(" FROM ["));
    auto a = ab > 0 ? detail::gemerkteAuswahl(*cnn_, sql.mid(ab), werte) : nullptr;
    m = detail::Merker{a,       zeitraum, cnn_,    aenderungen, ETABELLE_, ESPID_,  ESPK1_,
                       ESPK1W_, ESPK2_,   ESPK2W_, ESPK3_,      ESPK3W_,   ESPIDW_, k};
    return a;
}

void clsDATEN::openColumn(data::detail::Spalte& s, const QString& SPV, const Keys& k) const
{
    if (auto a = keptRows(k)) {
        const int c = a->spalte(SPV);
        if (c >= 0) {
            s.merken(std::move(a), c);
            return;
        }
    }
    vb::VariantList werte;
    const QString sql = dtSql(SPV, k, nullptr, &werte);
    if (!cnn_)
        db::raiseClosed();
    s.recordset().open(sql, *cnn_, werte);
}

void clsDATEN::DT(db::Recordset& rs, const QString& SPV, const QString& SPI1, const Opt& SPI1W, const QString& SPI2,
                  const Opt& SPI2W, const QString& SPI3, const Opt& SPI3W, const QString& SPI4, const Opt& SPI4W) const
{
    openDT(rs, SPV, detail::keys(SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, SPI4W), nullptr);
}

// ---- the column workers ------------------------------------------------------------

bool clsDATEN::SPALTESPEICHERN(const QString& SPV, const VariantList& values, const Keys& k)
{
    // Every written row carries the owner key; without one the surplus-row
    // step would delete across all owners.
    if (ESPID_.isEmpty())
        return false;
    // The row counter is 16-bit: longer lists never reach the table.
    const qsizetype upper = values.size() - 1;
    if (upper > 32767)
        return false;
    try {
        db::Recordset rs;
        Layout l;
        openDT(rs, SPV, k, &l);
        detail::WriteBatch batch(cnn_, qMax(values.size(), qsizetype(rs.RecordCount())));
        const int32_t selectedOwner = ESPIDW_;
        const Opt* keyValues[4] = {&k.SPI1W, &k.SPI2W, &k.SPI3W, &k.SPI4W};
        for (qsizetype i = 0; i <= upper; ++i) {
            const bool adding = rs.isEOF();
            if (adding)
                rs.AddNew();
            else if (i == 0)
                rs.MoveFirst();
            const Variant& v = values.at(i);
            rs.setField(0, isEmptyText(v) ? Variant::null() : v);
            if (adding || ESPIDW_ != selectedOwner)
                rs.setField(l.owner, Variant(ESPIDW_));
            for (int n = 0; n < 4; ++n) {
                if (!keyValues[n]->missing() && (adding || !detail::heldBySelection(keyValues[n]->value())))
                    rs.setField(l.key[n], keyValues[n]->value());
            }
            const QString* textValues[3] = {&ESPK1W_, &ESPK2W_, &ESPK3W_};
            for (int n = 0; n < 3; ++n) {
                if (l.text[n] >= 0 && !textValues[n]->isEmpty())
                    rs.setField(l.text[n], Variant(*textValues[n]));
            }
            rs.Update();
            if (!rs.isEOF())
                rs.MoveNext();
            detail::letPaintEventsRun();
        }
        if (upper == 32767)
            return false; // the counter overflows after the last row
        while (!rs.isEOF()) {
            rs.Delete();
            rs.MoveNext();
        }
        rs.close();
        batch.commit();
        return true;
    } catch (const vb::RuntimeError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

bool clsDATEN::SPALTEEINLESEN(const QString& SPV, VariantList& values, const Keys& k)
{
    try {
        detail::Spalte rs;
        openColumn(rs, SPV, k);
        if (!rs.isEOF()) {
            rs.MoveFirst();
            for (qsizetype i = 0; i < values.size(); ++i) {
                Variant v = rs.wert();
                if (!v.isNull())
                    values[i] = std::move(v);
                rs.MoveNext();
                if (rs.isEOF())
                    break;
            }
        }
        rs.close();
        return true;
    } catch (const vb::RuntimeError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- single values and lists: shared steps -------------------------------------------

bool clsDATEN::writeOne(const QString& SPV, const Variant& value, const Keys& k)
{
    if (SPALTESPEICHERN(SPV, VariantList{value}, k))
        return true;
    detail::dataErrorBox(QStringLiteral("Wert ") + detail::boxText(value) +
                         QStringLiteral(" kann nicht in die Spalte ") + SPV + QStringLiteral(" der Tabelle ") +
                         ETABELLE_ + QStringLiteral(" gespeichert werden!"));
    return false;
}

bool clsDATEN::writeList(const QString& SPV, const VariantList& values, const Keys& k)
{
    if (SPALTESPEICHERN(SPV, values, k))
        return true;
    detail::dataErrorBox(QStringLiteral("Werte können nicht in Spalte ") + SPV + QStringLiteral(" der Tabelle ") +
                         ETABELLE_ + QStringLiteral(" gespeichert werden!"));
    return false;
}

bool clsDATEN::readOne(const QString& SPV, Variant& value, const Keys& k)
{
    VariantList carrier{Variant()};
    if (SPALTEEINLESEN(SPV, carrier, k)) {
        value = carrier.at(0);
        return true;
    }
    detail::dataErrorBox(QStringLiteral("Wert ") + detail::boxText(carrier.at(0)) +
                         QStringLiteral(" kann nicht aus der Spalte ") + SPV + QStringLiteral(" der Tabelle ") +
                         ETABELLE_ + QStringLiteral(" eingelesen werden!"));
    return false;
}

template <class T, class Conv>
bool clsDATEN::readList(const QString& SPV, QList<T>& list, const Keys& k, Conv conv)
{
    const QString table = ETABELLE_;
    detail::Steps step(detail::kTitle, [&](int number, const QString& description) {
        return listReadText(SPV, table, number, description);
    });
    detail::Spalte rs;
    // A selection that does not open has nothing to walk: one box, and the
    // caller learns that nothing was read.
    if (!step([&] { openColumn(rs, SPV, k); }))
        return false;
    if (!rs.isEOF()) {
        rs.MoveFirst();
        int16_t i = 0;
        while (!rs.isEOF()) {
            const Variant v = rs.wert();
            if (!v.isNull()) {
                step([&] {
                    if (i < 0 || i >= list.size())
                        vb::raise(vb::errSubscript);
                    list[i] = conv(v);
                });
            }
            rs.MoveNext();
            step([&] {
                if (i == 32767)
                    vb::raise(vb::errOverflow);
                ++i;
            });
            if (step.cancelled())
                return false;
        }
    }
    rs.close();
    // An error answered with OK still leaves the list incomplete.
    return !step.failed();
}

// ---- variable to table ------------------------------------------------------------------

bool clsDATEN::DVTA(const QString& SPV, double DTM, KEYS_PARAMS)
{
    return writeOne(SPV, Variant::date(DTM), KEYS_ARGS);
}
bool clsDATEN::DVTB(const QString& SPV, bool BO, KEYS_PARAMS) { return writeOne(SPV, Variant(BO), KEYS_ARGS); }
bool clsDATEN::DVTT(const QString& SPV, const QString& TXT, KEYS_PARAMS)
{
    return writeOne(SPV, Variant(TXT), KEYS_ARGS);
}
bool clsDATEN::DVTI(const QString& SPV, int16_t I, KEYS_PARAMS) { return writeOne(SPV, Variant(I), KEYS_ARGS); }
bool clsDATEN::DVTL(const QString& SPV, int32_t L, KEYS_PARAMS) { return writeOne(SPV, Variant(L), KEYS_ARGS); }
bool clsDATEN::DVTS(const QString& SPV, float ZAHL, KEYS_PARAMS) { return writeOne(SPV, Variant(ZAHL), KEYS_ARGS); }
bool clsDATEN::DVTD(const QString& SPV, double ZAHL, KEYS_PARAMS) { return writeOne(SPV, Variant(ZAHL), KEYS_ARGS); }
bool clsDATEN::DVTV(const QString& SPV, const Variant& WERT, KEYS_PARAMS) { return writeOne(SPV, WERT, KEYS_ARGS); }

namespace {
template <class T>
VariantList toVariants(const QList<T>& list)
{
    VariantList out;
    out.reserve(list.size());
    for (const T& v : list)
        out.append(Variant(v));
    return out;
}
} // namespace

bool clsDATEN::DVTBF(const QString& SPV, const QList<bool>& BO, KEYS_PARAMS)
{
    return writeList(SPV, toVariants(BO), KEYS_ARGS);
}
bool clsDATEN::DVTTF(const QString& SPV, const QList<QString>& TXT, KEYS_PARAMS)
{
    return writeList(SPV, toVariants(TXT), KEYS_ARGS);
}
bool clsDATEN::DVTIF(const QString& SPV, const QList<int16_t>& ZAHLEN, KEYS_PARAMS)
{
    return writeList(SPV, toVariants(ZAHLEN), KEYS_ARGS);
}
bool clsDATEN::DVTSF(const QString& SPV, const QList<float>& ZAHLEN, KEYS_PARAMS)
{
    return writeList(SPV, toVariants(ZAHLEN), KEYS_ARGS);
}

// ---- table to variable ---------------------------------------------------------------------

// A conversion that fails throws to the caller before the variable is touched.
template <class T>
bool clsDATEN::readAs(const QString& SPV, T& out, T (Variant::*convert)() const, const Keys& k)
{
    Variant v;
    if (!readOne(SPV, v, k))
        return false;
    out = (v.*convert)();
    return true;
}

bool clsDATEN::DTVA(const QString& SPV, double& DATUM, KEYS_PARAMS)
{
    return readAs(SPV, DATUM, &Variant::toDate, KEYS_ARGS);
}
bool clsDATEN::DTVB(const QString& SPV, bool& BO, KEYS_PARAMS) { return readAs(SPV, BO, &Variant::toBool, KEYS_ARGS); }
bool clsDATEN::DTVT(const QString& SPV, QString& TXT, KEYS_PARAMS)
{
    return readAs(SPV, TXT, &Variant::toString, KEYS_ARGS);
}
bool clsDATEN::DTVI(const QString& SPV, int16_t& I, KEYS_PARAMS)
{
    return readAs(SPV, I, &Variant::toInteger, KEYS_ARGS);
}
bool clsDATEN::DTVL(const QString& SPV, int32_t& L, KEYS_PARAMS) { return readAs(SPV, L, &Variant::toLong, KEYS_ARGS); }
bool clsDATEN::DTVS(const QString& SPV, float& ZAHL, KEYS_PARAMS)
{
    return readAs(SPV, ZAHL, &Variant::toSingle, KEYS_ARGS);
}
bool clsDATEN::DTVD(const QString& SPV, double& ZAHL, KEYS_PARAMS)
{
    return readAs(SPV, ZAHL, &Variant::toDouble, KEYS_ARGS);
}
bool clsDATEN::DTVV(const QString& SPV, Variant& WERT, KEYS_PARAMS) { return readOne(SPV, WERT, KEYS_ARGS); }

bool clsDATEN::DTVAF(const QString& SPV, QList<double>& DATUM, KEYS_PARAMS)
{
    return readList(SPV, DATUM, KEYS_ARGS, [](const Variant& v) { return v.toDate(); });
}
bool clsDATEN::DTVBF(const QString& SPV, QList<bool>& BO, KEYS_PARAMS)
{
    return readList(SPV, BO, KEYS_ARGS, [](const Variant& v) { return v.toBool(); });
}
bool clsDATEN::DTVTF(const QString& SPV, QList<QString>& ZAHLEN, KEYS_PARAMS)
{
    return readList(SPV, ZAHLEN, KEYS_ARGS, [](const Variant& v) { return v.toString(); });
}
bool clsDATEN::DTVIF(const QString& SPV, QList<int16_t>& ZAHLEN, KEYS_PARAMS)
{
    return readList(SPV, ZAHLEN, KEYS_ARGS, [](const Variant& v) { return v.toInteger(); });
}
bool clsDATEN::DTVSF(const QString& SPV, QList<float>& ZAHLEN, KEYS_PARAMS)
{
    return readList(SPV, ZAHLEN, KEYS_ARGS, [](const Variant& v) { return v.toSingle(); });
}
bool clsDATEN::DTVVF(const QString& SPV, VariantList& ZAHLEN, KEYS_PARAMS)
{
    return readList(SPV, ZAHLEN, KEYS_ARGS, [](const Variant& v) { return v; });
}

bool clsDATEN::DTVCOL(const QString& SPV, VariantList& X, KEYS_PARAMS)
{
    try {
        db::Recordset rs;
        openDT(rs, SPV, KEYS_ARGS, nullptr);
        if (!rs.isEOF()) {
            rs.MoveFirst();
            X = VariantList();
            while (!rs.isEOF()) {
                Variant v = rs.field(0);
                if (!v.isNull())
                    X.append(std::move(v));
                rs.MoveNext();
            }
        }
        rs.close();
        return true;
    } catch (const vb::RuntimeError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- counting -------------------------------------------------------------------------------

QString clsDATEN::INDEXSQL(const QString& SPI1, const Opt& SPI1W, const QString& SPI2, const Opt& SPI2W,
                           const QString& SPI3, const Opt& SPI3W, const QString& SPI4) const
{
    return indexSql(Keys{SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, {}}, nullptr);
}

QString clsDATEN::indexSql(const Keys& k, vb::VariantList* werte) const
{
    const QString &SPI1 = k.SPI1, &SPI2 = k.SPI2, &SPI3 = k.SPI3, &SPI4 = k.SPI4;
    const Opt &SPI1W = k.SPI1W, &SPI2W = k.SPI2W, &SPI3W = k.SPI3W;
    QString column;
    QString filter;
    // One value at a time, so that the bound ones follow the text's order.
    const auto gleich = [&](const QString& name, const Opt& wert) {
        filter +=
            (filter.isEmpty() ? QStringLiteral(" WHERE [") : QStringLiteral(" AND [")) + name + QStringLiteral("]=");
        filter += requiredValue(wert, werte);
    };
    if (!SPI4.isEmpty()) {
        column = SPI4;
        gleich(SPI1, SPI1W);
        gleich(SPI2, SPI2W);
        gleich(SPI3, SPI3W);
    } else if (!SPI3.isEmpty()) {
        column = SPI3;
        gleich(SPI1, SPI1W);
        gleich(SPI2, SPI2W);
    } else if (!SPI2.isEmpty()) {
        column = SPI2;
        gleich(SPI1, SPI1W);
    } else {
        column = SPI1;
    }
    if (!ESPK1_.isEmpty()) {
        filter += filter.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        filter += QLatin1Char('[') + ESPK1_ + QStringLiteral("] =") + textValue(ESPK1W_, werte);
        if (!ESPK2_.isEmpty())
            filter += QStringLiteral(" AND [") + ESPK2_ + QStringLiteral("]=") + textValue(ESPK2W_, werte);
        if (!ESPK3_.isEmpty())
            filter += QStringLiteral(" AND [") + ESPK3_ + QStringLiteral("]=") + textValue(ESPK3W_, werte);
    }
    if (!ESPID_.isEmpty()) {
        filter += filter.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
        filter += QLatin1Char('[') + ESPID_ + QStringLiteral("] = ") +
                  (werte ? keyValue(Variant(ESPIDW_), werte) : QString::number(ESPIDW_));
    }
    return QStringLiteral("SELECT [") + column + QStringLiteral("] FROM ") + ETABELLE_ + filter +
           QStringLiteral(" ORDER BY [") + column + QLatin1Char(']');
}

template <class T, class Conv>
void clsDATEN::count(const QString& title, T& MINI, T& MAXI, int16_t* AN16, int32_t* AN32, const Keys& k, Conv conv)
{
    vb::Guard guard(title, detail::kPrefixDe);
    // The numbering column's first and last value and the number of rows.
    int n = 0;
    Variant erster, letzter;
    // Numbering by the first key alone selects what the column reads select:
    // a drawing's kept rows answer it.
    std::shared_ptr<const detail::Auswahl> a;
    int c = -1;
    if (cnn_ && !k.SPI1.isEmpty() && k.SPI2.isEmpty() && k.SPI3.isEmpty() && k.SPI4.isEmpty() && ESPK1_.isEmpty()) {
        a = keptRows(Keys{k.SPI1, {}, {}, {}, {}, {}, {}, {}});
        c = a ? a->spalte(k.SPI1) : -1;
    }
    if (c >= 0) {
        n = int(a->zeilen.size());
        if (n > 0) {
            erster = a->zeilen.front().at(c);
            letzter = a->zeilen.back().at(c);
        }
    } else {
        db::Recordset rs;
        guard([&] {
            vb::VariantList werte;
            const QString sql = indexSql(k, &werte);
            if (!cnn_)
                db::raiseClosed();
            rs.open(sql, *cnn_, werte);
            // No selection counts as an empty one.
            if (!rs.isEOF()) {
                rs.MoveFirst();
                erster = rs.field(0);
                rs.MoveLast();
                letzter = rs.field(0);
                n = rs.RecordCount();
            }
        });
        if (guard.cancelled())
            return;
    }
    if (n == 0) {
        if (AN16)
            *AN16 = 0;
        if (AN32)
            *AN32 = 0;
        MINI = T(int16_t(0));
        MAXI = T(int16_t(0));
        return;
    }
    guard([&] { MINI = conv(erster); });
    guard([&] { MAXI = conv(letzter); });
    guard([&] {
        if (AN16)
            *AN16 = Variant(int32_t(n)).toInteger();
        if (AN32)
            *AN32 = n;
    });
}

void clsDATEN::INDEX(int16_t& MINI, int16_t& MAXI, int16_t& AN, const QString& SPI1, const Opt& SPI1W,
                     const QString& SPI2, const Opt& SPI2W, const QString& SPI3, const Opt& SPI3W, const QString& SPI4)
{
    count(QStringLiteral("Index"), MINI, MAXI, &AN, nullptr, Keys{SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, {}},
          [](const Variant& v) { return v.toInteger(); });
}

void clsDATEN::INDEXL(int32_t& MINI, int32_t& MAXI, int32_t& AN, const QString& SPI1, const Opt& SPI1W,
                      const QString& SPI2, const Opt& SPI2W, const QString& SPI3, const Opt& SPI3W, const QString& SPI4)
{
    count(detail::kTitle, MINI, MAXI, nullptr, &AN, Keys{SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, {}},
          [](const Variant& v) { return v.toLong(); });
}

void clsDATEN::INDEXV(Variant& MINI, Variant& MAXI, int16_t& AN, const QString& SPI1, const Opt& SPI1W,
                      const QString& SPI2, const Opt& SPI2W, const QString& SPI3, const Opt& SPI3W, const QString& SPI4)
{
    count(QStringLiteral("Index"), MINI, MAXI, &AN, nullptr, Keys{SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, SPI4, {}},
          [](const Variant& v) { return v; });
}

// ---- label lists ---------------------------------------------------------------------------

void clsDATEN::LID(QList<int32_t>& ID, bool AKT)
{
    db::Recordset rs;
    openSql(rs, AKT ? QStringLiteral("SELECT [ID] FROM [E1] WHERE [AKT]=true and [ID]>1 ORDER BY [KEN]")
                    : QStringLiteral("SELECT [ID] FROM [E1] WHERE [ID]<>0 ORDER BY [KEN]"));
    if (!rs.isEOF()) {
        QList<int32_t> list;
        list.reserve(rs.RecordCount());
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
            list.append(rs.field(0).toLong());
        ID = std::move(list);
    }
    rs.close();
}

void clsDATEN::LKEN(QList<QString>& KEN, bool AKT)
{
    db::Recordset rs;
    openSql(rs, AKT ? QStringLiteral("SELECT [KEN] FROM [E1] WHERE [AKT]=true and [ID]>1 ORDER BY [KEN]")
                    : QStringLiteral("SELECT [KEN] FROM [E1] WHERE [ID]<>0 ORDER BY [KEN]"));
    if (!rs.isEOF()) {
        QList<QString> list;
        list.reserve(rs.RecordCount());
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext())
            list.append(rs.field(0).toString());
        KEN = std::move(list);
    }
    rs.close();
}

// ---- deletion ------------------------------------------------------------------------------

bool clsDATEN::LOESCHEN(KEYS_PARAMS)
{
    vb::Guard guard(detail::kTitle, detail::kPrefixDe);
    db::Recordset rs;
    if (!guard([&] { openDT(rs, ESPID_, Keys{SPI1, SPI1W, SPI2, SPI2W, SPI3, SPI3W, {}, {}}, nullptr); }).failed()) {
        std::optional<detail::WriteBatch> batch;
        guard([&] { batch.emplace(cnn_, rs.RecordCount()); });
        while (!rs.isEOF() && !guard.cancelled()) {
            guard([&] { rs.Delete(); });
            guard([&] { rs.MoveNext(); });
        }
        guard([&] {
            if (batch)
                batch->commit();
        });
    }
    // A row that could not be deleted makes the deletion incomplete, even
    // when the user went on with OK.
    return !guard.failed();
}

// ---- shared sibling connections --------------------------------------------------

namespace data {

namespace {

// The WAL index's header (SQLite's wal-index header, 48 bytes): it counts
// every commit into the -wal and sums its frames, which the main file does
// not show until a checkpoint. All zeros for a file on a rollback journal.
using WalKopf = std::array<unsigned char, 48>;

// What identifies the state of a database file: every committed write counts
// up the change counter in its header (the files keep a rollback journal)
// and sets its time; a file put in its place has another inode. In WAL mode
// the commits stand in the -wal, told by the WAL index's header.
struct Dateistand {
    quint32 zaehler = 0;
    qint64 groesse = -1;
    qint64 zeit = 0;
    quint64 inode = 0;
    WalKopf wal{};
    bool operator==(const Dateistand&) const = default;
};

sqlite3_file* hauptdatei(db::Connection& cnn)
{
    sqlite3_file* datei = nullptr;
    if (sqlite3_file_control(cnn.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &datei) != SQLITE_OK || !datei ||
        !datei->pMethods)
        return nullptr;
    return datei;
}

// The header of the WAL index as the connection's own mapping of the -shm
// holds it: its first copy, which a writer writes last. None when the
// mapping is not there or the index not built. A look caught between a
// writer's two copies, or within one, needs no second copy to tell it: the
// state counts as a read's only where the look before the read began and
// the look under it agree, SQLite's read between them takes its header
// from two equal copies, and no header comes back once another followed
// it, so two looks that agree show the header that read took.
std::optional<WalKopf> walIndexKopf(sqlite3_file* datei)
{
    const sqlite3_io_methods* m = datei->pMethods;
    volatile void* region = nullptr;
    if (m->iVersion < 2 || !m->xShmMap || m->xShmMap(datei, 0, 32768, 0, &region) != SQLITE_OK || !region)
        return std::nullopt;
    const volatile unsigned char* b = static_cast<const volatile unsigned char*>(region);
    WalKopf kopf{};
    for (std::size_t i = 0; i < kopf.size(); ++i)
        kopf[i] = b[i];
    // byte 12: set once the index is built
    if (kopf[12] == 0)
        return std::nullopt;
    return kopf;
}

// The file's WAL state: zeros on a rollback journal (byte 19, the read
// version, is 2 in WAL mode), none where the index could not be read.
std::optional<WalKopf> walStand(sqlite3_file* datei, unsigned char leseversion)
{
    if (leseversion != 2)
        return WalKopf{};
    return walIndexKopf(datei);
}

std::optional<WalKopf> walStand(db::Connection& cnn)
{
    sqlite3_file* datei = hauptdatei(cnn);
    unsigned char version = 0;
    if (!datei || datei->pMethods->xRead(datei, &version, 1, 19) != SQLITE_OK)
        return std::nullopt;
    return walStand(datei, version);
}

// Read through the connection's own file: a descriptor of our own, once
// closed, would drop the locks the engine holds on the file.
std::optional<Dateistand> dateistand(db::Connection& cnn)
{
    const char* name = sqlite3_db_filename(cnn.handle(), "main");
    sqlite3_file* datei = hauptdatei(cnn);
    // bytes 18..27: the versions, then the change counter
    unsigned char b[10] = {};
    if (!name || !*name || !datei || datei->pMethods->xRead(datei, b, sizeof b, 18) != SQLITE_OK)
        return std::nullopt;
    const std::optional<WalKopf> wal = walStand(datei, b[1]);
    struct stat st {};
    if (!wal || sys::statChecked(name, &st, true) != 0)
        return std::nullopt;
    Dateistand d;
    d.zaehler = quint32(b[6]) << 24 | quint32(b[7]) << 16 | quint32(b[8]) << 8 | quint32(b[9]);
    d.groesse = qint64(st.st_size);
    d.zeit = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
    d.inode = quint64(st.st_ino);
    d.wal = *wal;
    return d;
}

struct GemerkteAuswahl {
    std::shared_ptr<const detail::Auswahl> auswahl;
    quint64 zeitraum = 0; // the drawing that read it
    const db::Connection* cnn = nullptr;
    long long aenderungen = 0; // the connection's change count then
    Dateistand stand;
    // The file held it, unchanged, from the read to the end of that drawing:
    // good for later drawings while the file stays as it was.
    bool bestaetigt = false;
    std::size_t zellen = 0;
};

// Selections kept from drawing to drawing, by file, text and values.
std::unordered_map<QString, GemerkteAuswahl> g_auswahlen;
std::size_t g_zellen = 0;
// Beyond this the kept rows are let go at the start of a drawing.
constexpr std::size_t kHoechstensZellen = 1000000;

} // namespace

struct GeschwisterVerbindungen::Daten {
    struct Eintrag {
        std::shared_ptr<db::Connection> cnn;
        std::unique_ptr<db::Transaction> lesen;
    };
    std::map<QString, Eintrag> verbindungen;
    std::unique_ptr<db::Transaction> projekt;
    // Connections whose read began here with nothing open before it: what
    // they read is what the file holds.
    std::set<const db::Connection*> eigeneLesung;
    struct Stand {
        long long beginn = 0;
        bool angesehen = false;
        QString pfad;                    // the file; empty for a database in memory
        std::optional<Dateistand> datei; // only where what is read can outlast the drawing
        // The WAL state before the read began: in WAL mode a writer may
        // commit between its start and the look at the file.
        std::optional<WalKopf> walVorher;
    };
    std::map<const db::Connection*, Stand> staende;
    std::vector<QString> gelesen;
};

namespace {
GeschwisterVerbindungen::Daten* g_aktiv = nullptr;
quint64 g_zeitraum = 0, g_zeitraeume = 0;

// Before the active drawing begins its read on cnn.
void lesungBeginnt(db::Connection& cnn)
{
    GeschwisterVerbindungen::Daten::Stand& stand = g_aktiv->staende[&cnn];
    stand.beginn = sqlite3_total_changes64(cnn.handle());
    if (sqlite3_get_autocommit(cnn.handle())) {
        g_aktiv->eigeneLesung.insert(&cnn);
        const db::Connection::Calling calling(cnn);
        stand.walVorher = walStand(cnn);
    }
}
} // namespace

GeschwisterVerbindungen::GeschwisterVerbindungen()
{
    if (!g_aktiv) {
        d_ = std::make_unique<Daten>();
        g_aktiv = d_.get();
        g_zeitraum = ++g_zeitraeume;
        if (g_zellen > kHoechstensZellen) {
            g_auswahlen.clear();
            g_zellen = 0;
        }
        db::Connection* cnn = runState().cnnX;
        if (cnn && cnn->isOpen()) {
            lesungBeginnt(*cnn);
            d_->projekt = std::make_unique<db::Transaction>(*cnn, db::Transaction::Kind::Read);
        }
    }
}

GeschwisterVerbindungen::~GeschwisterVerbindungen()
{
    if (!d_)
        return;
    // Still under the read locks: what a connection read without writing
    // anything is what its file holds, and stays good while the file does.
    for (const QString& schluessel : d_->gelesen) {
        const auto it = g_auswahlen.find(schluessel);
        if (it == g_auswahlen.end() || it->second.zeitraum != g_zeitraum || it->second.bestaetigt)
            continue;
        GemerkteAuswahl& e = it->second;
        // Only connections this drawing began to read have a file state, and
        // those live until it ends (the project's, and the shared ones).
        const auto st = d_->staende.find(e.cnn);
        const bool gut = st != d_->staende.end() && st->second.datei && e.aenderungen == st->second.beginn &&
                         sqlite3_total_changes64(e.cnn->handle()) == st->second.beginn;
        if (gut) {
            e.bestaetigt = true;
        } else {
            g_zellen -= std::min(g_zellen, e.zellen);
            g_auswahlen.erase(it);
        }
    }
    g_aktiv = nullptr;
    g_zeitraum = 0;
    // Nothing was written: ending the read gives the files back to writers.
    for (auto& [pfad, e] : d_->verbindungen) {
        try {
            if (e.lesen)
                e.lesen->commit();
        } catch (const vb::RuntimeError&) {
        }
    }
    try {
        if (d_->projekt)
            d_->projekt->commit();
    } catch (const vb::RuntimeError&) {
    }
}

std::shared_ptr<db::Connection> GeschwisterVerbindungen::verbindung(const QString& pfad)
{
    if (!g_aktiv)
        return {};
    const auto it = g_aktiv->verbindungen.find(pfad);
    return it == g_aktiv->verbindungen.end() ? nullptr : it->second.cnn;
}

void GeschwisterVerbindungen::aufnehmen(const QString& pfad, const std::shared_ptr<db::Connection>& cnn)
{
    if (!g_aktiv || !cnn)
        return;
    Daten::Eintrag e;
    e.cnn = cnn;
    lesungBeginnt(*cnn);
    e.lesen = std::make_unique<db::Transaction>(*cnn, db::Transaction::Kind::Read);
    g_aktiv->verbindungen[pfad] = std::move(e);
}

namespace detail {

quint64 zeitraum() { return g_zeitraum; }

int Auswahl::spalte(const QString& name) const
{
    // Names mostly come as the table spells them: that look is the cheap one.
    for (int i = 0; i < namen.size(); ++i)
        if (namen[i] == name)
            return i;
    for (int i = 0; i < namen.size(); ++i)
        if (namen[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::shared_ptr<const Auswahl> gemerkteAuswahl(db::Connection& cnn, const QString& ab, const vb::VariantList& werte)
{
    if (!g_aktiv || !cnn.isOpen())
        return {};
    // What the connection has written shows in its change count: rows kept
    // in this drawing are only good while it stands still.
    const long long aenderungen = sqlite3_total_changes64(cnn.handle());
    // The change count at the drawing's start for the connections it began
    // to read; others keep nothing beyond the drawing.
    auto [st, neu] = g_aktiv->staende.try_emplace(&cnn);
    GeschwisterVerbindungen::Daten::Stand& stand = st->second;
    if (neu)
        stand.beginn = aenderungen;
    if (!stand.angesehen) {
        stand.angesehen = true;
        const char* datei = sqlite3_db_filename(cnn.handle(), "main");
        stand.pfad = datei ? QString::fromUtf8(datei) : QString();
        if (!neu && g_aktiv->eigeneLesung.count(&cnn) && !sqlite3_get_autocommit(cnn.handle())) {
            // The read lock first, so that no one writes between the look
            // at the file and the rows.
            const db::Connection::Calling calling(cnn);
            if (sqlite3_exec(cnn.handle(), "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr) ==
                SQLITE_OK)
                stand.datei = dateistand(cnn);
            // The -wal's commits are not locked out by the read: the state
            // is the read's only where none came since before it began.
            if (stand.datei && stand.datei->wal != stand.walVorher)
                stand.datei.reset();
        }
    }
    if (stand.pfad.isEmpty())
        return {};
    QString schluessel = stand.pfad + QLatin1Char('|') + ab;
    for (const Variant& w : werte) {
        schluessel += QLatin1Char('\x1f') + QString::number(int(w.type())) + QLatin1Char(':');
        schluessel += w.type() == vb::VType::Double || w.type() == vb::VType::Single || w.type() == vb::VType::Date
                          ? QString::number(w.toDouble(), 'g', 17)
                          : w.toString();
    }
    const auto it = g_auswahlen.find(schluessel);
    if (it != g_auswahlen.end()) {
        const GemerkteAuswahl& e = it->second;
        const bool gut = e.bestaetigt ? stand.datei && e.stand == *stand.datei && aenderungen == stand.beginn
                                      : e.zeitraum == g_zeitraum && e.cnn == &cnn && e.aenderungen == aenderungen;
        if (gut)
            return e.auswahl;
    }
    auto a = std::make_shared<Auswahl>();
    try {
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT *") + ab, cnn, werte);
        const int n = rs.fieldCount();
        for (int i = 0; i < n; ++i)
            a->namen.append(rs.fieldName(i));
        const int zeilen = rs.RecordCount();
        a->zeilen.reserve(std::size_t(std::max(zeilen, 0)));
        if (!rs.isEOF())
            rs.MoveFirst();
        while (!rs.isEOF()) {
            vb::VariantList z;
            z.reserve(n);
            for (int i = 0; i < n; ++i)
                z.append(rs.field(i));
            a->zeilen.push_back(std::move(z));
            rs.MoveNext();
        }
    } catch (const vb::RuntimeError&) {
        return {};
    }
    GemerkteAuswahl e;
    e.auswahl = a;
    e.zeitraum = g_zeitraum;
    e.cnn = &cnn;
    e.aenderungen = aenderungen;
    if (stand.datei)
        e.stand = *stand.datei;
    e.zellen = a->zeilen.size() * std::size_t(std::max<qsizetype>(a->namen.size(), 1));
    if (it != g_auswahlen.end()) {
        g_zellen -= std::min(g_zellen, it->second.zellen);
        it->second = std::move(e);
    } else {
        g_auswahlen.emplace(schluessel, std::move(e));
    }
    g_zellen += a->zeilen.size() * std::size_t(std::max<qsizetype>(a->namen.size(), 1));
    g_aktiv->gelesen.push_back(std::move(schluessel));
    return a;
}

} // namespace detail

} // namespace data

namespace data {

QString datensatzKennung(const clsDATEN& d)
{
    try {
        if (d.connection()) {
            db::Recordset rs;
            rs.open(QStringLiteral("SELECT [KEN] FROM [E1] WHERE [ID]=") + QString::number(d.ESPIDW()),
                    *d.connection());
            if (!rs.isEOF() && !rs.field(0).toString().trimmed().isEmpty())
                return rs.field(0).toString().trimmed();
        }
    } catch (const vb::RuntimeError&) {
        // the number says it as well
    }
    return QString::number(d.ESPIDW());
}

void tabellenOeffnen(std::initializer_list<Tabelle> tabellen)
{
    for (const auto& [zeiger, name] : tabellen) {
        *zeiger = std::make_unique<clsDATEN>();
        (*zeiger)->ETABELLE(QString::fromLatin1(name));
    }
}

} // namespace data
