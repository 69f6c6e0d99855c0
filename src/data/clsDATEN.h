#pragma once

#include "data/Geschwister.h"
#include "platform/vb/Variant.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>

namespace db {
class Connection;
class Recordset;
} // namespace db

namespace ui {
class CheckBox;
class ComboBox;
class FlexGrid;
class Label;
class ListBox;
class OptionButton;
class TextBox;
} // namespace ui

namespace data {

namespace detail {
class Spalte;
struct Auswahl;
struct Merker;
} // namespace detail

// An optional argument: left out it is "missing", which is not the same as
// an empty value. Anything a vb::Variant is made from converts to it.
class Opt {
public:
    Opt() = default;
    template <class T, class = std::enable_if_t<std::is_constructible_v<vb::Variant, T&&> &&
                                                !std::is_same_v<std::decay_t<T>, Opt>>>
    Opt(T&& value) : given_(true), value_(std::forward<T>(value))
    {
    }

    bool missing() const { return !given_; }
    const vb::Variant& value() const { return value_; }

private:
    bool given_ = false;
    vb::Variant value_;
};

// The key arguments of one call: SPI1/SPI1W .. SPI4/SPI4W. A key column with
// a value filters the selection, one without a value only orders it.
struct Keys {
    QString SPI1{};
    Opt SPI1W{};
    QString SPI2{};
    Opt SPI2W{};
    QString SPI3{};
    Opt SPI3W{};
    QString SPI4{};
    Opt SPI4W{};
};

} // namespace data

// The optional key arguments as every transfer takes them.
#define DATEN_KEYS                                                                                                     \
    const QString &SPI1 = {}, const data::Opt &SPI1W = {}, const QString &SPI2 = {}, const data::Opt &SPI2W = {},      \
                  const QString &SPI3 = {}, const data::Opt &SPI3W = {}, const QString &SPI4 = {},                     \
                  const data::Opt &SPI4W = {}
// The grid and combo-list transfers: the fourth key only orders.
#define DATEN_KEYS3                                                                                                    \
    const QString &SPI1 = {}, const data::Opt &SPI1W = {}, const QString &SPI2 = {}, const data::Opt &SPI2W = {},      \
                  const QString &SPI3 = {}, const data::Opt &SPI3W = {}, const QString &SPI4 = {}

// The record accessor: every window, page and drawing reads and writes its
// table through one of these. It is bound to a table and to the rows of one
// owner (the current record by default) and moves one column at a time
// between the table and values, lists, controls and grid columns. Each call
// opens one selection and closes it again; nothing is kept between calls.
class clsDATEN {
public:
    // Bound to the project connection, table "E1", owner key "ID" = the ID of
    // the current record (E1.AKT true; 0 when there is none).
    clsDATEN();
    ~clsDATEN();
    clsDATEN(const clsDATEN&) = delete;
    clsDATEN& operator=(const clsDATEN&) = delete;

    // ---- properties ----------------------------------------------------------

    // True: the defaults connection (not in a developer run); False: the
    // project connection.
    void EBOV(bool value);
    // Opens <project folder>/<name>.mdb as this accessor's own connection;
    // BOMDB tells whether it could be opened. A missing file or a failed open
    // keeps the former connection.
    void EMDB(const QString& name, bool& BOMDB);
    void EMDB(const QString& name);
    QString EMDB() const { return EMDB_; }

    QString ETABELLE() const { return ETABELLE_; }
    void ETABELLE(const QString& v) { ETABELLE_ = v; }
    QString ESPID() const { return ESPID_; }
    void ESPID(const QString& v) { ESPID_ = v; }
    int32_t ESPIDW() const { return ESPIDW_; }
    void ESPIDW(int32_t v) { ESPIDW_ = v; }
    QString ESPK1() const { return ESPK1_; }
    void ESPK1(const QString& v) { ESPK1_ = v; }
    QString ESPK1W() const { return ESPK1W_; }
    void ESPK1W(const QString& v) { ESPK1W_ = v; }
    QString ESPK2() const { return ESPK2_; }
    void ESPK2(const QString& v) { ESPK2_ = v; }
    QString ESPK2W() const { return ESPK2W_; }
    void ESPK2W(const QString& v) { ESPK2W_ = v; }
    QString ESPK3() const { return ESPK3_; }
    void ESPK3(const QString& v) { ESPK3_ = v; }
    QString ESPK3W() const { return ESPK3W_; }
    void ESPK3W(const QString& v) { ESPK3W_ = v; }

    // The connection every query of this accessor uses (may be null).
    db::Connection* connection() const { return cnn_; }

    // ---- the query -----------------------------------------------------------

    // Opens the selection of column SPV with the key arguments into rs.
    void DT(db::Recordset& rs, const QString& SPV, DATEN_KEYS) const;
    // The statement DT opens, and the one the counting members open.
    QString DTSQL(const QString& SPV, DATEN_KEYS) const;
    QString INDEXSQL(DATEN_KEYS3) const;

    // ---- control transfers: control to table ---------------------------------

    bool DFTC(const QString& SPV, const ui::CheckBox& chkX, DATEN_KEYS);
    bool DFTCC(const QString& SPV, const ui::CheckBox& chkX, DATEN_KEYS);
    bool DFTCV(const QString& SPV, const ui::CheckBox& chkX, DATEN_KEYS);
    bool DFTF(const QString& SPV, ui::FlexGrid& msgFLX, const QString& SPNR, DATEN_KEYS3);
    bool DFTFM(const QString& SPV, ui::FlexGrid& msgFLX, const QString& SPNR, DATEN_KEYS3);
    bool DFTI(const QString& SPV, const ui::ListBox& lstX, DATEN_KEYS);
    bool DFTIL(const QString& SPV, const ui::ListBox& lstX, DATEN_KEYS);
    bool DFTIS(const QString& SPV, const ui::ListBox& lstX, DATEN_KEYS);
    bool DFTL(const QString& SPV, const ui::Label& lblX, DATEN_KEYS);
    bool DFTLC(const QString& SPV, const ui::Label& lblX, DATEN_KEYS);
    bool DFTLI(const QString& SPV, const ui::Label& lblX, DATEN_KEYS);
    bool DFTM(const QString& SPV, const ui::ComboBox& cboX, DATEN_KEYS);
    bool DFTML(const QString& SPV, const ui::ComboBox& cboX, DATEN_KEYS);
    bool DFTMS(const QString& SPV, const ui::ComboBox& cboX, DATEN_KEYS);
    bool DFTMT(const QString& SPV, const ui::ComboBox& cboX, DATEN_KEYS);
    bool DFTO(const QString& SPV, const ui::OptionButton& optX, DATEN_KEYS);
    bool DFTOC(const QString& SPV, const ui::OptionButton& optX, DATEN_KEYS);
    bool DFTOV(const QString& SPV, const ui::OptionButton& optX, DATEN_KEYS);
    bool DFTT(const QString& SPV, const ui::TextBox& txtX, DATEN_KEYS);
    bool DFTTT(const QString& SPV, const ui::TextBox& txtX, DATEN_KEYS);

    // ---- control transfers: table to control ---------------------------------

    bool DTFC(const QString& SPV, ui::CheckBox& chkX, DATEN_KEYS);
    bool DTFCC(const QString& SPV, ui::CheckBox& chkX, DATEN_KEYS);
    bool DTFCV(const QString& SPV, ui::CheckBox& chkX, DATEN_KEYS);
    bool DTFF(const QString& SPV, ui::FlexGrid& msgFLX, const QString& SPNR, DATEN_KEYS3, int16_t ZNR = 0);
    bool DTFFM(const QString& SPV, ui::FlexGrid& msgFLX, const QString& SPNR, DATEN_KEYS3);
    bool DTFI(const QString& SPV, ui::ListBox& lstX, DATEN_KEYS);
    bool DTFIL(const QString& SPV, ui::ListBox& lstX, DATEN_KEYS);
    bool DTFIS(const QString& SPV, ui::ListBox& lstX, DATEN_KEYS);
    bool DTFL(const QString& SPV, ui::Label& lblX, DATEN_KEYS);
    bool DTFLC(const QString& SPV, ui::Label& lblX, DATEN_KEYS);
    bool DTFM(const QString& SPV, ui::ComboBox& cboX, DATEN_KEYS);
    bool DTFML(const QString& SPV, ui::ComboBox& cboX, DATEN_KEYS);
    bool DTFMM(const QString& SPV, ui::ComboBox& cboX, DATEN_KEYS3);
    bool DTFMS(const QString& SPV, ui::ComboBox& cboX, DATEN_KEYS);
    bool DTFMT(const QString& SPV, ui::ComboBox& cboX, DATEN_KEYS);
    bool DTFO(const QString& SPV, ui::OptionButton& optX, DATEN_KEYS);
    bool DTFOC(const QString& SPV, ui::OptionButton& optX, DATEN_KEYS);
    bool DTFOV(const QString& SPV, ui::OptionButton& optX, DATEN_KEYS);
    bool DTFT(const QString& SPV, ui::TextBox& txtX, DATEN_KEYS);
    bool DTFTT(const QString& SPV, ui::TextBox& txtX, DATEN_KEYS);

    // ---- variable transfers: variable to table -------------------------------
    // Dates are days since 30 December 1899.

    bool DVTA(const QString& SPV, double DTM, DATEN_KEYS);
    bool DVTB(const QString& SPV, bool BO, DATEN_KEYS);
    bool DVTBF(const QString& SPV, const QList<bool>& BO, DATEN_KEYS);
    bool DVTT(const QString& SPV, const QString& TXT, DATEN_KEYS);
    bool DVTTF(const QString& SPV, const QList<QString>& TXT, DATEN_KEYS);
    bool DVTI(const QString& SPV, int16_t I, DATEN_KEYS);
    bool DVTIF(const QString& SPV, const QList<int16_t>& ZAHLEN, DATEN_KEYS);
    bool DVTL(const QString& SPV, int32_t L, DATEN_KEYS);
    bool DVTS(const QString& SPV, float ZAHL, DATEN_KEYS);
    bool DVTSF(const QString& SPV, const QList<float>& ZAHLEN, DATEN_KEYS);
    bool DVTD(const QString& SPV, double ZAHL, DATEN_KEYS);
    bool DVTV(const QString& SPV, const vb::Variant& WERT, DATEN_KEYS);

    // ---- variable transfers: table to variable -------------------------------
    // Single readers: a conversion that fails throws vb::RuntimeError to the
    // caller and leaves the variable as it was. List readers fill element k
    // from row k and never resize the list.

    bool DTVA(const QString& SPV, double& DATUM, DATEN_KEYS);
    bool DTVAF(const QString& SPV, QList<double>& DATUM, DATEN_KEYS);
    bool DTVB(const QString& SPV, bool& BO, DATEN_KEYS);
    bool DTVBF(const QString& SPV, QList<bool>& BO, DATEN_KEYS);
    bool DTVT(const QString& SPV, QString& TXT, DATEN_KEYS);
    bool DTVTF(const QString& SPV, QList<QString>& ZAHLEN, DATEN_KEYS);
    bool DTVI(const QString& SPV, int16_t& I, DATEN_KEYS);
    bool DTVIF(const QString& SPV, QList<int16_t>& ZAHLEN, DATEN_KEYS);
    bool DTVL(const QString& SPV, int32_t& L, DATEN_KEYS);
    bool DTVS(const QString& SPV, float& ZAHL, DATEN_KEYS);
    bool DTVSF(const QString& SPV, QList<float>& ZAHLEN, DATEN_KEYS);
    bool DTVD(const QString& SPV, double& ZAHL, DATEN_KEYS);
    bool DTVV(const QString& SPV, vb::Variant& WERT, DATEN_KEYS);
    bool DTVVF(const QString& SPV, vb::VariantList& ZAHLEN, DATEN_KEYS);
    // All non-Null values in sort order; an empty selection leaves X alone.
    bool DTVCOL(const QString& SPV, vb::VariantList& X, DATEN_KEYS);

    // ---- counting, label lists, deletion -------------------------------------

    // Lowest and highest value of the numbering column (the last key named)
    // and the number of rows; the keys before it come with their values.
    void INDEX(int16_t& MINI, int16_t& MAXI, int16_t& AN, DATEN_KEYS3);
    void INDEXL(int32_t& MINI, int32_t& MAXI, int32_t& AN, DATEN_KEYS3);
    void INDEXV(vb::Variant& MINI, vb::Variant& MAXI, int16_t& AN, DATEN_KEYS3);
    // IDs and labels of E1 (ID 0 left out) in label order; errors reach the caller.
    void LID(QList<int32_t>& ID, bool AKT = false);
    void LKEN(QList<QString>& KEN, bool AKT = false);
    // Deletes every row of the selection (SPI4/SPI4W take no part).
    bool LOESCHEN(DATEN_KEYS);

private:
    // Where the columns of a DT selection stand: SPV first, then the owner
    // key, the key columns and the text keys that are named (-1: not there).
    struct Layout {
        int owner = -1;
        int key[4] = {-1, -1, -1, -1};
        int text[3] = {-1, -1, -1};
    };

    bool SPALTESPEICHERN(const QString& SPV, const vb::VariantList& values, const data::Keys& k);
    bool SPALTEEINLESEN(const QString& SPV, vb::VariantList& values, const data::Keys& k);

    // With werte, the key values are bound: the text has a ? for each and
    // werte gets the values in order.
    QString dtSql(const QString& SPV, const data::Keys& k, Layout* layout, vb::VariantList* werte = nullptr) const;
    QString indexSql(const data::Keys& k, vb::VariantList* werte) const;
    void openDT(db::Recordset& rs, const QString& SPV, const data::Keys& k, Layout* layout) const;
    // The column SPV of the selection, from the rows a drawing keeps when it can.
    void openColumn(data::detail::Spalte& s, const QString& SPV, const data::Keys& k) const;
    // The rows a drawing keeps of the selection by k; null outside a drawing.
    std::shared_ptr<const data::detail::Auswahl> keptRows(const data::Keys& k) const;
    void openSql(db::Recordset& rs, const QString& sql) const;

    bool writeOne(const QString& SPV, const vb::Variant& value, const data::Keys& k);
    bool writeList(const QString& SPV, const vb::VariantList& values, const data::Keys& k);
    bool readOne(const QString& SPV, vb::Variant& value, const data::Keys& k);
    template <class T>
    bool readAs(const QString& SPV, T& out, T (vb::Variant::*convert)() const, const data::Keys& k);
    template <class T, class Conv>
    bool readList(const QString& SPV, QList<T>& list, const data::Keys& k, Conv conv);
    template <class T, class Conv>
    void count(const QString& title, T& MINI, T& MAXI, int16_t* AN16, int32_t* AN32, const data::Keys& k, Conv conv);

    db::Connection* cnn_ = nullptr;
    std::shared_ptr<db::Connection> own_; // opened by EMDB, or shared through data::GeschwisterVerbindungen
    mutable std::shared_ptr<data::detail::Merker> merker_; // the selection kept rows were last taken for
    QString EMDB_;
    QString ESPID_;
    int32_t ESPIDW_ = 0;
    QString ESPK1_, ESPK1W_, ESPK2_, ESPK2W_, ESPK3_, ESPK3W_;
    QString ETABELLE_;
};

namespace data {

// While one lives, accessors bound by EMDB share one connection per database
// file, and each of those connections reads in one transaction until it
// goes: a drawing that reads the sibling databases for object after object
// opens each file once and takes its lock once, not once per accessor and
// statement. Only for reading: the sibling databases are never written.
// The project database's connection reads in one transaction too; what the
// drawing writes there (the picture's window) is committed when it goes.
// While one lives, column reads take the rows of their selection once and
// keep them for the columns that follow and for later drawings, for as long
// as the file stays unchanged.
// Nested ones share the outermost.
class GeschwisterVerbindungen {
public:
    GeschwisterVerbindungen();
    ~GeschwisterVerbindungen();
    GeschwisterVerbindungen(const GeschwisterVerbindungen&) = delete;
    GeschwisterVerbindungen& operator=(const GeschwisterVerbindungen&) = delete;

    // The connection of the file at pfad in the active one; null when none
    // is active or the file has not been opened in it yet.
    static std::shared_ptr<db::Connection> verbindung(const QString& pfad);
    // Takes the newly opened connection of the file at pfad into the active
    // one and begins its read; nothing when none is active.
    static void aufnehmen(const QString& pfad, const std::shared_ptr<db::Connection>& cnn);

    struct Daten;

private:
    GeschwisterHinweise hinweise_; // what is wrong with a file is told once a drawing
    std::unique_ptr<Daten> d_;
};

// The record an accessor is bound to as the user knows it: its label, its
// number when it has none or the label cannot be read.
QString datensatzKennung(const clsDATEN& d);

// One accessor per table: each pointer gets a new accessor on the table of
// that name, bound to the active record.
using Tabelle = std::pair<std::unique_ptr<clsDATEN>*, const char*>;
void tabellenOeffnen(std::initializer_list<Tabelle> tabellen);

} // namespace data
