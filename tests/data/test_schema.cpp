// The database schema, the template writer and the sample builder, read back
// with raw SQLite.

#include "data/Datenbankpruefung.h"
#include "data/Schema.h"
#include "fixtures/SampleBuilder.h"
#include "platform/db/Collation.h"
#include "platform/db/Connection.h"
#include "platform/db/DbErrors.h"
#include "platform/db/Recordset.h"
#include "platform/vb/Errors.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <ostream>
#include <sqlite3.h>
#include <tuple>

// Readable failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// This overload stays outside the unnamed namespace below, because GoogleTest finds PrintTo by
// argument-dependent lookup, which searches the namespace of the printed type and ignores an
// unnamed namespace inside it.
static void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {

using data::DbKind;

// A raw connection for reading back what was written.
class Sql {
public:
    // SQLITE_OPEN_CREATE is left out on purpose in effect: a path that does not exist fails the
    // open instead of yielding a new, empty database. The check is an EXPECT because ASSERT macros
    // return from the function and cannot be used in a constructor.
    explicit Sql(const QString& path)
    {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK)
            << path.toStdString();
        // Collations belong to one connection, not to the file. The text columns name VBTEXT, and
        // without this call SQLite would reject a statement that compares or sorts them.
        db::registerCollations(h_);
    }
    // sqlite3_close refuses to close a connection that still has unfinalized statements, so each
    // method that prepares a statement finalizes it before returning.
    ~Sql() { sqlite3_close(h_); }
    // The object owns the raw handle; a copy would close the same connection a second time.
    Sql(const Sql&) = delete;
    Sql& operator=(const Sql&) = delete;

    // Runs one query to its end and returns its rows. A statement that does not compile is
    // recorded as a test failure and gives an empty list, so a check that expects a count of 0
    // cannot pass unnoticed on a mistyped query.
    QList<QVariantList> rows(const QString& sql)
    {
        QList<QVariantList> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(h_);
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // The switch goes by the storage class of the single value, not by the declared
                // column type. A Boolean therefore arrives as the integer 1 or 0, and two rows of
                // one column may yield different QVariant types.
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER: row << QVariant(qlonglong(sqlite3_column_int64(st, i))); break;
                case SQLITE_FLOAT: row << QVariant(sqlite3_column_double(st, i)); break;
                case SQLITE_NULL: row << QVariant(); break;
                default: row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                }
            }
            out << row;
        }
        sqlite3_finalize(st);
        return out;
    }
    // Gives the first column of the first row. No row and a NULL both end as an invalid QVariant,
    // which toInt() turns into 0 and toString() into an empty text, so callers that must tell
    // these cases apart need rows() or an SQL count.
    QVariant value(const QString& sql)
    {
        const QList<QVariantList> r = rows(sql);
        return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
    }
    int count(const QString& sql) { return value(sql).toInt(); }
    // Compiles the statement without running it and reports the outcome as a value, not as a test
    // failure, so a refusal can itself be the thing tested. After a failed prepare st is still
    // null, which sqlite3_finalize accepts.
    bool prepares(const QString& sql)
    {
        sqlite3_stmt* st = nullptr;
        const bool ok = sqlite3_prepare_v2(h_, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK;
        sqlite3_finalize(st);
        return ok;
    }
    // SQLite sorts the names byte by byte, so E10 comes before E2. Expected lists have to be
    // sorted the same way before they are compared.
    QStringList tableNames()
    {
        QStringList names;
        for (const QVariantList& r : rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))
            names << r.at(0).toString();
        return names;
    }
    // Column name -> declared type, in declared order.
    QList<QPair<QString, QString>> columns(const QString& table)
    {
        QList<QPair<QString, QString>> out;
        for (const QVariantList& r : rows(QStringLiteral("PRAGMA table_info([%1])").arg(table)))
            out << qMakePair(r.at(1).toString(), r.at(2).toString());
        return out;
    }
    QString collation(const QString& table, const QString& column)
    {
        // SQLite keeps ownership of the returned name, so it is copied into a QString and not
        // freed. A column declared without a collation reports BINARY, which makes a forgotten
        // COLLATE clause visible to the caller.
        const char* coll = nullptr;
        sqlite3_table_column_metadata(h_, nullptr, table.toUtf8().constData(), column.toUtf8().constData(), nullptr,
                                      &coll, nullptr, nullptr, nullptr);
        return coll ? QString::fromUtf8(coll) : QString();
    }
    void exec(const QString& sql)
    {
        // SQLite allocates the message only on failure and it has to go back through sqlite3_free,
        // which also accepts the null pointer left by a successful run.
        char* err = nullptr;
        if (sqlite3_exec(h_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK)
            ADD_FAILURE() << sql.toStdString() << ": " << err;
        sqlite3_free(err);
    }

private:
    sqlite3* h_ = nullptr;
};

// Looks a name up in the result of columns(), respecting case. A missing column yields an empty
// text, which fails the callers' prefix checks, so one check covers both a missing column and a
// wrong type.
QString typeOf(QList<QPair<QString, QString>> cols, const QString& name)
{
    for (const auto& c : cols)
        if (c.first == name)
            return c.second;
    return {};
}

// The returned path lives only as long as dir. Tests declare the QTemporaryDir before the Sql
// object, so the connection is closed first and the folder is removed after it.
QString created(const QTemporaryDir& dir, DbKind kind)
{
    const QString path = dir.filePath(data::fileName(kind));
    data::createDatabase(path, kind);
    return path;
}

// Every table and column of the project database.
const QList<QPair<QString, QString>> kProjectTables = {
    {"E1", "ID KEN KOM AKT"},
    {"E2", "ID RWMIN RWMAX HWMIN HWMAX BOS BOP BOKENP BOR BOKENR BOINC BOKENINC BOSCHNR BOSNR "
           "BOPKTNR BOALVINC BOALHINC BOG BOKENG"},
    {"E3", "ID I1 I2 KEN RW HW H"},
    {"E4", "ID I1 KEN KOM RW HW H"},
    {"E5", "ID I1 KEN KOM RW HW H"},
    {"E6", "ID I1 KEN KOM RW HW H ITYP"},
    {"E7", "ID I1 KEN KENMG GTYP KOM RW HW KOTEP KOTEFO KOTEFU"},
    {"E8", "ID I3 I1 I2 KEN NR"},
    {"E9_1", "ID BOKEN VV GWV PROV STSV TPV KVV BILDV FDV PRV SYMBOLE FARBEN"},
    {"E9_2", "ID BOKEN BODAT SM"},
    {"E9_3", "ID BOKEN BODAT BOHINC BOVINC BOV VMH VMV"},
    {"E9_4", "ID BOKEN BODAT BOHH BOWM"},
    {"E9_5", "ID BODAT BOMS BOMG"},
    {"E10", "ID I1 KEN KOM RW HW H"},
    {"A1", "ID BONEU SAKT BOSNR BOPKTNR"},
    {"A2", "ID I3 I1 I2 KENEL KENM VTH VTV VP"},
    {"A3", "ID I4 I3 I1 I2 KEN KENMG GTYP ZM QM"},
    {"G0", "ID IDOBJEKT XMIN XMAX YMIN YMAX ZMIN ZMAX MX MY MYMX RL RR RO RU OX OY MSP"},
    {"G1", "ID IDOBJEKT KEN LFDNR XP YP TXT SA SG SF SK SU FB WI ARX ARY"},
    {"G2_1", "ID IDOBJEKT KEN LFDNR TXT LA LB FB PTYP PSTYP PSIT PNR LAGETEXT LAGEPFEIL"},
    {"G2_2", "ID IDOBJEKT LFDNR PKTNR KEN PX PY"},
    {"G3", "ID IDOBJEKT KEN LFDNR MPX MPY R AL1 AL2 LB LA LAGEPFEIL FB"},
};

// A set drops order and repetition, so comparing two of them asks only whether the same column
// names are there. The list is held in a named variable because both iterators must come from the
// same object.
QSet<QString> words(const QString& s)
{
    const QStringList l = s.split(u' ', Qt::SkipEmptyParts);
    return {l.begin(), l.end()};
}

TEST(Schema, TemplateHoldsEveryProjectTableAndColumn)
{
    QTemporaryDir dir;
    Sql sql(created(dir, DbKind::Project));

    QStringList expectedTables;
    for (const auto& t : kProjectTables)
        expectedTables << t.first;
    // QStringList::sort compares by character code, which for these plain ASCII names matches the
    // ORDER BY in tableNames(). The equality check works both ways: a missing table fails it and
    // so does an additional one.
    expectedTables.sort();
    EXPECT_EQ(sql.tableNames(), expectedTables);

    for (const auto& t : kProjectTables) {
        QSet<QString> actual;
        for (const auto& c : sql.columns(t.first))
            actual << c.first;
        EXPECT_EQ(actual, words(t.second)) << t.first.toStdString();
    }
    // The record list keeps this order (whole rows are copied between projects).
    QStringList e1;
    // Unlike the set comparison above, this joins name and type of each column in declared order,
    // for example "KEN VARCHAR(8)", so moving a column or changing a length in E1 breaks the test.
    for (const auto& c : sql.columns("E1"))
        e1 << c.first + u' ' + c.second;
    EXPECT_EQ(e1, QStringList({"ID INT32", "KEN VARCHAR(8)", "KOM VARCHAR(50)", "AKT BOOLEAN"}));
}

TEST(Schema, ProjectColumnsDeclareTheTypesTheSystemWritesAndReads)
{
    QTemporaryDir dir;
    Sql sql(created(dir, DbKind::Project));

    struct Case {
        const char* table;
        const char* column;
        const char* type;
    };
    const Case cases[] = {
        {"E2", "RWMIN", "REAL32"},  {"E2", "BOS", "INT16"},      {"E3", "I2", "INT16"},
        {"E3", "H", "REAL32"},      {"E4", "KEN", "VARCHAR"},    {"E6", "ITYP", "INT16"},
        {"E7", "KENMG", "VARCHAR"}, {"E7", "GTYP", "INT16"},     {"E7", "KOTEFU", "REAL32"},
        {"E8", "KEN", "INT16"},     {"E8", "NR", "INT16"},       {"E9_1", "SYMBOLE", "INT16"},
        {"E9_2", "SM", "REAL32"},   {"E9_3", "VMV", "REAL32"},   {"A1", "BONEU", "BOOLEAN"},
        {"A1", "SAKT", "INT16"},    {"A2", "KENM", "VARCHAR"},   {"A2", "VP", "REAL32"},
        {"A3", "QM", "REAL32"},     {"G0", "IDOBJEKT", "INT16"}, {"G0", "OY", "INT16"},
        {"G0", "MYMX", "REAL32"},   {"G1", "SF", "BOOLEAN"},     {"G1", "SU", "BOOLEAN"},
        {"G1", "FB", "INT32"},      {"G1", "WI", "INT16"},       {"G1", "SG", "INT16"},
        {"G2_1", "LB", "REAL32"},   {"G2_1", "FB", "INT32"},     {"G2_2", "KEN", "VARCHAR"},
        {"G2_2", "PKTNR", "INT16"}, {"G3", "AL2", "REAL32"},     {"G3", "LAGEPFEIL", "INT16"},
    };
    // The prefix comparison lets a text column match with whatever length it declares: VARCHAR(50)
    // starts with VARCHAR. The number types in the list have to be spelled as declared.
    for (const Case& c : cases)
        EXPECT_TRUE(typeOf(sql.columns(c.table), c.column).startsWith(c.type))
            << c.table << "." << c.column << " is " << typeOf(sql.columns(c.table), c.column).toStdString();

    // The texts the tools ask for fit.
    for (const auto& [table, column, least] : {std::tuple{"G1", "TXT", 100}, std::tuple{"G2_1", "TXT", 15}}) {
        // The length is cut out of the declared type. "VARCHAR(" has 8 characters, so for
        // VARCHAR(50) mid(8) leaves "50)" and chopped(1) leaves "50". This works only on a type
        // written with a length in brackets, so columns added to the list need one.
        const QString t = typeOf(sql.columns(table), column);
        EXPECT_GE(t.mid(8).chopped(1).toInt(), least) << table << "." << column;
    }

    // Rules over every column: owner keys are 32-bit, display flags are
    // 16-bit except the Boolean BONEU, texts compare with the text collation.
    for (const auto& t : kProjectTables) {
        // These rules run over what the database really holds, so a new BO column or text column
        // in a listed table is checked without being entered anywhere. IDOBJEKT is not touched by
        // the first rule, which asks for the exact name ID.
        for (const auto& [name, type] : sql.columns(t.first)) {
            const std::string where = (t.first + u'.' + name).toStdString();
            if (name == QLatin1String("ID")) {
                EXPECT_EQ(type, "INT32") << where;
            }
            if (name.startsWith(QLatin1String("BO"))) {
                EXPECT_EQ(type, name == QLatin1String("BONEU") ? "BOOLEAN" : "INT16") << where;
            }
            if (type.startsWith(QLatin1String("VARCHAR"))) {
                EXPECT_EQ(sql.collation(t.first, name), "VBTEXT") << where;
            }
        }
    }
}

TEST(Schema, FrameDefaultsAndSiblingDatabasesHoldWhatTheProgramReads)
{
    // A letter per type: L INT32, I INT16, S REAL32, D REAL64, T text, B Boolean, A date, V
    // variant.
    const QHash<QChar, QString> typeName = {
        {u'L', "INT32"},   {u'I', "INT16"},   {u'S', "REAL32"},   {u'D', "REAL64"},
        {u'T', "VARCHAR"}, {u'B', "BOOLEAN"}, {u'A', "DATETIME"}, {u'V', "VARIANT"},
    };
    struct Expect {
        DbKind kind;
        const char* table;
        const char* columns;
    };
    // Each entry names the columns that must exist, as NAME:letter pairs separated by single
    // blanks. Further columns in a table are allowed here, in contrast to the project database,
    // whose column sets must match exactly.
    const Expect expected[] = {
        {DbKind::Archiv, "ADMIN", "BENUTZER:T PROG:T PROJEKTSPFAD:T PROJEKT:T BEARBEITER:T"},
        {DbKind::Vorgabe, "VELDRANO_VE1", "IDK:L AKVK:T ZL:I DATUM:T UHRZEIT:T KENZ1NR:T KENZ1KZ:T TZS:T TZZ:T"},
        {DbKind::Vorgabe, "VELDRANO_VE2", "IDK:L MNR:I SPALTE:T PRAEFIX:T SUFFIX:T FORMAT:T POSITION:V FAKTOR:S"},
        {DbKind::Teskaro, "E1", "ID:L KEN:T RW:D HW:D H:D ROK:S OPTK:B"},
        {DbKind::Teskaro, "E2", "ID:L I1:I TUKS:S HPTB1:T HPTB2:T NEBB:T RUND:T ZUST:T FARBE:T BEMS:T BS:I"},
        {DbKind::Teskaro, "E3", "ID:L I1:I GTYP:I TGW:S GWDATUM:A"},
        {DbKind::Teskaro, "E4", "ID:L I1:I GUETE:T BEZ:T TUKP:S HPK:S ENTVERF:I PF:S PS:S PG:S PPX:S PPY:S D04:S"},
        {DbKind::Teskaro, "E5", "ID:L I1:I VTT:S MX:S SX:S"},
        {DbKind::Teskaro, "E6", "ID:L I1:I STYP:I VTS:S N15:S N30:S"},
        {DbKind::Teskaro, "E7", "ID:L I1:I VTV:S DPR:S VTYP:T MAT:T"},
        {DbKind::Teskaro, "E9", "ID:L I1:I VTBI:S W:S WP:S WL:S"},
        {DbKind::Teskaro, "E10", "ID:L I1:I VTP:S EP:S PL:S"},
        {DbKind::Teskaro, "E11", "ID:L I1:I VTF:S IND:S KD:S ED:S"},
        {DbKind::Vuno, "E1", "ID:L KEN:T RW:D HW:D H:D RSTYP:T UF:S"},
        {DbKind::Vuno, "E2", "ID:L I1:I Z:S N10:S"},
        {DbKind::Zep, "E1", "ID:L KEN:T"},
        {DbKind::Zep, "E2", "ID:L ITYP:T BEZPKT:T"},
        {DbKind::Zep, "E3", "ID:L MNR:I DATUM:A ABSCHNITT:I AL:S KONA:D KOOB:D KOV:D"},
        {DbKind::Zep, "E5", "ID:L LFDMNR:I MNR:I"},
        {DbKind::Zep, "A2", "ID:L MNR:I LFDNR:I Z:S R:S U:S ALHV:S"},
        {DbKind::Milvane, "E1", "ID:L KEN:T"},
        {DbKind::Milvane, "E9", "ID:L I2:I KENMG:T"},
        {DbKind::Milvane, "E3", "ID:L I2:I DATUM:A WERT:S"},
    };
    QTemporaryDir dir;
    // Each file is created once before the checks, because createDatabase refuses a path that
    // already exists and several entries below read the same database.
    for (DbKind kind : {DbKind::Archiv, DbKind::Vorgabe, DbKind::Teskaro, DbKind::Vuno, DbKind::Zep, DbKind::Milvane})
        created(dir, kind);
    for (const Expect& e : expected) {
        Sql sql(dir.filePath(data::fileName(e.kind)));
        const auto cols = sql.columns(e.table);
        // One entry such as KENZ1NR:T is split at the colon: section 0 is the column name and the
        // first character of section 1 picks the type, here VARCHAR. The type is compared as a
        // prefix because text columns carry a length.
        for (const QString& spec : QString(e.columns).split(u' ')) {
            const QString name = spec.section(u':', 0, 0);
            EXPECT_TRUE(typeOf(cols, name).startsWith(typeName.value(spec.section(u':', 1).at(0))))
                << data::fileName(e.kind).toStdString() << " " << e.table << "." << name.toStdString() << " is '"
                << typeOf(cols, name).toStdString() << "'";
        }
    }
}

TEST(Schema, EveryTableKeepsItsRowidAndHasAnIndex)
{
    QTemporaryDir dir;
    for (DbKind kind : {DbKind::Project, DbKind::Archiv, DbKind::Vorgabe, DbKind::Teskaro, DbKind::Vuno, DbKind::Zep,
                        DbKind::Milvane}) {
        Sql sql(created(dir, kind));
        const QStringList tables = sql.tableNames();
        // Without this stop an empty database would skip the loop below and pass without a single
        // check.
        ASSERT_FALSE(tables.isEmpty());
        for (const QString& t : tables) {
            const std::string where = (data::fileName(kind) + u' ' + t).toStdString();
            // A WITHOUT ROWID table refuses the rowid; a key column declared
            // INTEGER PRIMARY KEY would become the rowid itself.
            EXPECT_TRUE(sql.prepares(QStringLiteral("SELECT rowid FROM [%1]").arg(t))) << where;
            // Index 5 of table_info is the column's place in the primary key, counted from 1, and
            // 0 for a column outside it. Asking for 0 throughout means that no table declares a
            // primary key of any kind.
            for (const QVariantList& c : sql.rows(QStringLiteral("PRAGMA table_info([%1])").arg(t)))
                EXPECT_EQ(c.at(5).toInt(), 0) << where << " primary key " << c.at(1).toString().toStdString();
            // An index is listed in sqlite_master with the table it belongs to in tbl_name. Since
            // the loop above rules out primary keys, an index found here cannot be one that SQLite
            // made for such a key.
            EXPECT_GE(sql.count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE "
                                               "type='index' AND tbl_name='%1'")
                                    .arg(t)),
                      1)
                << where;
        }
    }
}

TEST(Schema, TextColumnsIgnoreCaseAndUmlautCaseAndBooleansAreOneOrZero)
{
    QTemporaryDir dir;
    Sql sql(created(dir, DbKind::Project));
    sql.exec("INSERT INTO E1 (ID, KEN, AKT) VALUES (1, 'süd', 1), (2, 'Nord', 0), (3, 'MITTE', 0)");
    // SQLite's built-in NOCASE folds only the ASCII letters and would keep 'ü' and 'Ü' apart. The
    // match therefore shows that the column's own collation was used, and not merely some
    // comparison without case.
    EXPECT_EQ(sql.value("SELECT ID FROM [E1] WHERE [KEN]='SÜD'").toInt(), 1);
    // SQLite reads the word true as the integer 1. A flag stored as -1, the value of True in
    // Visual Basic, would not be found by this query.
    EXPECT_EQ(sql.value("SELECT ID FROM [E1] WHERE [AKT]=true").toInt(), 1);
    QStringList order;
    for (const QVariantList& r : sql.rows("SELECT KEN FROM E1 ORDER BY KEN"))
        order << r.at(0).toString();
    EXPECT_EQ(order, QStringList({"MITTE", "Nord", "süd"}));
}

TEST(Schema, CreateDatabaseRefusesAnExistingFileAndAMissingFolder)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("VELDRANO.mdb");
    {
        // The inner block closes the file before createDatabase runs, so the text has reached the
        // disk and no open handle plays a part in the refusal.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    EXPECT_THROW(data::createDatabase(existing, DbKind::Project), vb::RuntimeError);
    // The exception alone would not show that the file was spared, so its content is read back:
    // the refusal must come before anything is truncated or written.
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");

    const QString missing = dir.filePath("nowhere/VELDRANO.mdb");
    EXPECT_THROW(data::createDatabase(missing, DbKind::Project), vb::RuntimeError);
    // The failed call must not leave a file behind, nor create the missing folder to hold one.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(Schema, MktemplateReplacesAnExistingTemplateWhole)
{
    const QString exe = QStringLiteral(VELDRANO_BIN_DIR "/mktemplate");
    // The tool is a separate program that need not have been built along with the tests, so its
    // absence skips the test instead of failing it.
    if (!QFileInfo::exists(exe))
        GTEST_SKIP() << "mktemplate is not built";
    QTemporaryDir dir;
    const QString target = dir.filePath("VELDRANO.mdb");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an old, broken template");
    }
    // QProcess::execute waits for the program and returns its exit code, or a negative number if
    // it cannot be started or crashes. The files can be examined as soon as the call returns.
    EXPECT_EQ(QProcess::execute(exe, {target}), 0);
    Sql sql(target);
    EXPECT_EQ(sql.tableNames().size(), kProjectTables.size());
    // The template must be the only file in the folder, so a temporary file or a journal left over
    // from the replacement fails the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"VELDRANO.mdb"}));

    // Called without a target the tool has to report failure. The successful run above has already
    // shown that the program starts, so the result here speaks about the missing argument.
    EXPECT_NE(QProcess::execute(exe, {}), 0);
}

// ---------------------------------------------------------------------------

fixtures::SampleLayout build(const QTemporaryDir& dir, fixtures::SampleOptions options = {})
{
    // The user name is set here whatever the caller passed in, since the tests look for MUELLER in
    // the ADMIN table and in the path of the working copy. The folder name is fixed too, so a
    // second call with the same dir builds over the first sample.
    options.user = QStringLiteral("MUELLER");
    return fixtures::buildSample(dir.filePath("sample"), options);
}

TEST(SampleBuilder, LaysOutFrameProgramAndProjectFolders)
{
    QTemporaryDir dir;
    const fixtures::SampleLayout l = build(dir);

    for (const QString& file : {l.archivDb, l.vorgabeDb, l.templatePath, l.projectDb, l.sibling("TESKARO"),
                                l.sibling("VUNO"), l.sibling("ZEP"), l.sibling("MILVANE")})
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    EXPECT_EQ(QFileInfo(l.archivDb).path(), l.frameDir);
    EXPECT_EQ(QFileInfo(l.templatePath).path(), l.programDir);
    EXPECT_EQ(l.projectDir, l.projectsDir + "/" + l.project);
    // A program folder with SOURCE in its path, in whatever case, stands for a developer run, as
    // the tests of the options below show. A normal sample must therefore avoid the word.
    EXPECT_FALSE(l.programDir.contains("SOURCE", Qt::CaseInsensitive));
    // Beside the program folder, as the program derives them.
    const QString parent = QFileInfo(l.programDir).path();
    EXPECT_EQ(l.workingCopy, parent + "/BENUTZER/MUELLER/VELDRANO.mdb");
    EXPECT_EQ(l.frameProgram, parent + "/KELSTOR");
    // The builder only names the working copy and does not create it, so a test starts as a user
    // without one.
    EXPECT_FALSE(QFileInfo::exists(l.workingCopy));

    Sql archiv(l.archivDb);
    const QList<QVariantList> row =
        archiv.rows("SELECT PROG, PROJEKTSPFAD, PROJEKT, BEARBEITER FROM ADMIN WHERE BENUTZER='MUELLER'");
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0], QVariantList({"KELSTOR", l.projectsDir, l.project, l.editor}));
    // A second user's row is part of the sample. Code that reads ADMIN without filtering by
    // BENUTZER would meet two rows and show its mistake.
    EXPECT_EQ(archiv.count("SELECT COUNT(*) FROM ADMIN WHERE BENUTZER<>'MUELLER'"), 1);

    Sql templ(l.templatePath);
    EXPECT_EQ(templ.tableNames().size(), kProjectTables.size());
    EXPECT_EQ(templ.count("SELECT COUNT(*) FROM E1"), 0);

    Sql vorgabe(l.vorgabeDb);
    EXPECT_EQ(vorgabe.count("SELECT COUNT(*) FROM VELDRANO_VE1"), 1);
    // GROUP_CONCAT joins values in the order in which it receives them, so the sorting is done in
    // the inner query. The result checks number, values and absence of gaps in one comparison.
    EXPECT_EQ(vorgabe
                  .value("SELECT GROUP_CONCAT(MNR) FROM (SELECT MNR FROM VELDRANO_VE2 "
                         "WHERE IDK=1 ORDER BY MNR)")
                  .toString(),
              "0,1,2");
}

TEST(SampleBuilder, OptionsLeaveOutZepAndTheAdminRowOrLayOutADeveloperRun)
{
    QTemporaryDir dir;
    fixtures::SampleOptions noZep;
    noZep.withZep = false;
    noZep.withAdminRow = false;
    const fixtures::SampleLayout a = build(dir, {});
    // An empty file is put where the working copy belongs, with its folder made first, because the
    // builder does not supply one. Without it the later check that the working copy is gone would
    // hold from the start and prove nothing.
    QFile(a.workingCopy).remove();
    QDir().mkpath(QFileInfo(a.workingCopy).path());
    QFile stale(a.workingCopy);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    // Built again over the first sample: ZEP.mdb and the working copy go.
    const fixtures::SampleLayout l = build(dir, noZep);
    EXPECT_FALSE(QFileInfo::exists(l.sibling("ZEP")));
    EXPECT_FALSE(QFileInfo::exists(l.workingCopy));
    for (const char* name : {"TESKARO", "VUNO", "MILVANE"})
        EXPECT_TRUE(QFileInfo::exists(l.sibling(name))) << name;
    Sql archiv(l.archivDb);
    // The name is in lower case here although the builder was given MUELLER. BENUTZER compares
    // without regard to case, so the query still finds the row if it was written.
    EXPECT_EQ(archiv.count("SELECT COUNT(*) FROM ADMIN WHERE BENUTZER='mueller'"), 0);
    // Only the other user's row remains: withAdminRow drops the current user's entry and does not
    // empty the table.
    EXPECT_EQ(archiv.count("SELECT COUNT(*) FROM ADMIN"), 1);

    // The developer layout differs in where things lie: the projects folder is the parent of the
    // program folder, and the project has a fixed name. It gets a temporary folder of its own so
    // that nothing from the samples above can satisfy the checks.
    fixtures::SampleOptions dev;
    dev.developerRun = true;
    QTemporaryDir devDir;
    const fixtures::SampleLayout d = build(devDir, dev);
    EXPECT_TRUE(d.programDir.contains("SOURCE"));
    EXPECT_EQ(d.project, "TE0000.00");
    EXPECT_EQ(d.projectsDir, QFileInfo(d.programDir).path());
    EXPECT_TRUE(QFileInfo(d.projectDb).isFile());
    EXPECT_TRUE(QFileInfo(d.templatePath).isFile());

    // A normal sample under a folder named like the developer's would start as one.
    QTemporaryDir src;
    // The folder is spelled Source and the word stands above the sample, not in a name the builder
    // chose. The refusal must therefore look at the whole path and ignore case.
    EXPECT_THROW(fixtures::buildSample(src.filePath("Source/x"), {}), vb::RuntimeError);
}

TEST(SampleBuilder, SiblingDatabasesHoldACompleteInvestigation)
{
    QTemporaryDir dir;
    const fixtures::SampleLayout l = build(dir);

    Sql tes(l.sibling("TESKARO"));
    EXPECT_EQ(tes.count("SELECT COUNT(*) FROM E1 WHERE ID<>0"), 6);
    EXPECT_EQ(tes.value("SELECT GROUP_CONCAT(KEN) FROM (SELECT KEN FROM E1 WHERE ID<>0 ORDER BY KEN)").toString(),
              "B1,B2,B3,B4,B5,B6");
    for (const char* t : {"E2", "E3", "E4", "E6", "E7"})
        EXPECT_EQ(tes.count(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM %1").arg(t)), 6) << t;
    // These tables hold tests that not every borehole has, so at least two records with rows are
    // enough, where the tables above must cover all six.
    for (const char* t : {"E5", "E9", "E10", "E11"})
        EXPECT_GE(tes.count(QStringLiteral("SELECT COUNT(DISTINCT ID) FROM %1").arg(t)), 2) << t;
    // Rows are numbered from 0 without gaps; layers go deeper with each row.
    for (const char* t : {"E2", "E3", "E4", "E5", "E6", "E7", "E9", "E10", "E11"})
        EXPECT_EQ(tes.count(QStringLiteral("SELECT COUNT(*) FROM (SELECT ID FROM %1 GROUP BY ID "
                                           "HAVING MIN(I1)<>0 OR MAX(I1)<>COUNT(*)-1)")
                                .arg(t)),
                  0)
            << t;
    // The self-join pairs each layer with the one numbered directly after it and counts the pairs
    // whose second depth is not greater. The expected 0 demands strictly growing depths; two
    // layers ending at the same depth would be counted.
    EXPECT_EQ(tes.count("SELECT COUNT(*) FROM E2 a JOIN E2 b ON a.ID=b.ID AND b.I1=a.I1+1 "
                        "WHERE b.TUKS<=a.TUKS"),
              0);
    // The five shares of each grain size row have to add up to 100. The margin of 0.01 absorbs the
    // rounding of fractional numbers.
    EXPECT_EQ(tes.count("SELECT COUNT(*) FROM E4 WHERE ABS(PF+PS+PG+PPX+PPY-100)>0.01"), 0);
    // Dates are days since 30 Dec 1899 with the time of day as the fraction.
    EXPECT_EQ(tes.value("SELECT GWDATUM FROM E3 WHERE ID=1 AND I1=0").toDouble(),
              QDate(1899, 12, 30).daysTo(QDate(2023, 3, 6)));

    // Probings: blow counts every 0.1 m down to 6 m.
    Sql vuno(l.sibling("VUNO"));
    EXPECT_EQ(vuno.count("SELECT COUNT(*) FROM E1 WHERE ID<>0"), 3);
    for (const QVariantList& p : vuno.rows("SELECT ID FROM E1 WHERE ID<>0")) {
        const QList<QVariantList> z =
            vuno.rows(QStringLiteral("SELECT I1, Z, N10 FROM E2 WHERE ID=%1 ORDER BY I1").arg(p.at(0).toInt()));
        // 6 m in steps of 0.1 m make 60 rows. The row with index 0 lies at 0.1 m and the one with
        // index 59 at 6.0 m, hence i + 1 in the depth below. The small tolerance there allows for
        // depths rounded to single precision.
        ASSERT_EQ(z.size(), 60);
        for (int i = 0; i < z.size(); ++i) {
            EXPECT_EQ(z[i].at(0).toInt(), i);
            EXPECT_NEAR(z[i].at(1).toDouble(), 0.1 * (i + 1), 1e-5);
            EXPECT_GE(z[i].at(2).toDouble(), 1.0);
        }
    }

    // Inclinometers: one of each kind, measurements and readings from 0.
    Sql zep(l.sibling("ZEP"));
    EXPECT_EQ(zep.value("SELECT GROUP_CONCAT(ITYP) FROM (SELECT ITYP FROM E2 ORDER BY ID)").toString(),
              "Vertikalinklinometer,Horizontalinklinometer");
    EXPECT_EQ(zep.count("SELECT COUNT(*) FROM E3 WHERE MNR=0"), 2);
    // 12 April 2023 is day 45028, and 10.5 / 24 adds 0.4375 for half past ten in the morning, so
    // the stored value is 45028.4375.
    EXPECT_DOUBLE_EQ(zep.value("SELECT DATUM FROM E3 WHERE ID=1 AND MNR=0").toDouble(),
                     QDate(1899, 12, 30).daysTo(QDate(2023, 4, 12)) + 10.5 / 24);
    // The outer join keeps each E5 row even when no measurement matches; its E3 columns are then
    // NULL. Counting those rows finds references to measurements that do not exist.
    EXPECT_EQ(zep.count("SELECT COUNT(*) FROM E5 LEFT JOIN E3 ON E3.ID=E5.ID AND E3.MNR=E5.MNR "
                        "WHERE E3.ID IS NULL"),
              0);
    // Gap-free numbering from 0 means that the highest number is one less than the row count. The
    // numbers 0, 1, 3 would be reported, since their maximum 3 differs from 3 - 1.
    EXPECT_EQ(zep.count("SELECT COUNT(*) FROM (SELECT ID FROM E5 GROUP BY ID "
                        "HAVING MIN(LFDMNR)<>0 OR MAX(LFDMNR)<>COUNT(*)-1)"),
              0);
    EXPECT_EQ(zep.count("SELECT COUNT(*) FROM (SELECT ID, MNR FROM A2 GROUP BY ID, MNR "
                        "HAVING MIN(LFDNR)<>0)"),
              0);
    // Readings are grouped by record and measurement, and the number of groups must equal the
    // number of measurements. A measurement without readings would make the left side smaller.
    EXPECT_EQ(zep.count("SELECT COUNT(*) FROM (SELECT ID, MNR FROM A2 GROUP BY ID, MNR)"),
              zep.count("SELECT COUNT(*) FROM E3"));

    // Hydrographs: a year of daily values per series, numbered from 0.
    Sql mil(l.sibling("MILVANE"));
    EXPECT_EQ(mil.count("SELECT COUNT(*) FROM E9"), 3);
    // A series passes only with 365 rows, positions from 0 to 364 and first and last date 364 days
    // apart. The outer count asks for three such series, the same number as E9 holds.
    EXPECT_EQ(mil.count("SELECT COUNT(*) FROM (SELECT ID, I2 FROM E3 GROUP BY ID, I2 HAVING "
                        "COUNT(*)=365 AND MIN(I3)=0 AND MAX(I3)=364 AND MAX(DATUM)-MIN(DATUM)=364)"),
              3);
}

TEST(SampleBuilder, ProjectRecordsReferToExistingSectionsObjectsAndSiblingRecords)
{
    QTemporaryDir dir;
    const fixtures::SampleLayout l = build(dir);
    Sql p(l.projectDb);
    // All four files are attached to the one connection, so its registered collation serves them
    // too. An unqualified E1 still means the project's own table, because SQLite searches the main
    // database before attached ones; sibling tables need their prefix.
    p.exec(QStringLiteral("ATTACH '%1' AS tes").arg(l.sibling("TESKARO")));
    p.exec(QStringLiteral("ATTACH '%1' AS vuno").arg(l.sibling("VUNO")));
    p.exec(QStringLiteral("ATTACH '%1' AS zep").arg(l.sibling("ZEP")));
    p.exec(QStringLiteral("ATTACH '%1' AS mil").arg(l.sibling("MILVANE")));

    EXPECT_EQ(p.count("SELECT COUNT(*) FROM E1"), 3);
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM E1 WHERE AKT=true"), 1);
    // SQLite does not enforce the length in VARCHAR(8) and would store a longer text unchanged.
    // The limit has to be checked on the data.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM E1 WHERE LENGTH(KEN)>8"), 0);
    // For each record of E1 the inner query counts the rows with the same ID. Comparing with <>1
    // catches a missing row as well as a duplicate, and the outer count must then be 0.
    for (const char* t : {"E2", "E9_1", "E9_2", "E9_3", "E9_4", "E9_5"})
        EXPECT_EQ(p.count(QStringLiteral("SELECT COUNT(*) FROM E1 WHERE (SELECT COUNT(*) FROM %1 "
                                         "WHERE %1.ID=E1.ID)<>1")
                              .arg(t)),
                  0)
            << t;

    // Placed objects carry their sibling record's label and position.
    EXPECT_GT(p.count("SELECT COUNT(*) FROM E4"), 0);
    // Label and all three coordinates stand in the join condition, so a record that differs in
    // only one of them finds no partner and is counted. The comparison is exact: both databases
    // must have received the same numbers, without separate rounding.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM E4 LEFT JOIN tes.E1 s ON s.KEN=E4.KEN AND s.RW=E4.RW "
                      "AND s.HW=E4.HW AND s.H=E4.H WHERE s.ID IS NULL"),
              0);
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM E5 LEFT JOIN vuno.E1 s ON s.KEN=E5.KEN AND s.RW=E5.RW "
                      "AND s.HW=E5.HW AND s.H=E5.H WHERE s.ID IS NULL"),
              0);
    // An inclinometer takes its position from its measurement number 0: KONA, KOOB and KOV must
    // equal RW, HW and H. ITYP is 1 for the vertical kind and 0 otherwise. If the label, the
    // record or the measurement is missing, m.ID is NULL and the row is counted.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM E6 LEFT JOIN zep.E1 s ON s.KEN=E6.KEN "
                      "LEFT JOIN zep.E2 t ON t.ID=s.ID LEFT JOIN zep.E3 m ON m.ID=s.ID AND m.MNR=0 "
                      "WHERE m.ID IS NULL OR m.KONA<>E6.RW OR m.KOOB<>E6.HW OR m.KOV<>E6.H "
                      "OR E6.ITYP<>(CASE t.ITYP WHEN 'Vertikalinklinometer' THEN 1 ELSE 0 END)"),
              0);
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM E7 LEFT JOIN mil.E1 s ON s.KEN=E7.KEN "
                      "LEFT JOIN mil.E9 r ON r.ID=s.ID AND r.KENMG=E7.KENMG WHERE r.ID IS NULL"),
              0);
    EXPECT_EQ(p.count("SELECT COUNT(DISTINCT GTYP) FROM E7"), 3);

    // Projections name a side of an existing section and an existing object.
    EXPECT_GT(p.count("SELECT COUNT(*) FROM E8"), 0);
    // A section with n points in E3 has n - 1 sides, numbered from 0: four points allow I2 values
    // 0, 1 and 2. If the section has no points, the limit becomes -1 and the projection is counted
    // as wrong, so this also finds references to missing sections.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM E8 WHERE E8.I2 < 0 OR E8.I2 >= "
                      "(SELECT COUNT(*) - 1 FROM E3 WHERE E3.ID=E8.ID AND E3.I1=E8.I1)"),
              0);
    // KEN selects the object table: 0 is E4, 1 is E5, 2 is E6, 3 is E7 and 4 is E10. NR must match
    // the object's I1 within the same record. The union gives the five tables a common shape, so
    // that one lookup covers them.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM E8 WHERE NOT EXISTS (SELECT 1 FROM "
                      "(SELECT 0 K, ID, I1 FROM E4 UNION ALL SELECT 1, ID, I1 FROM E5 UNION ALL "
                      "SELECT 2, ID, I1 FROM E6 UNION ALL SELECT 3, ID, I1 FROM E7 UNION ALL "
                      "SELECT 4, ID, I1 FROM E10) o WHERE o.K=E8.KEN AND o.ID=E8.ID AND o.I1=E8.NR)"),
              0);
    // Record 1 uses all five object kinds, so each branch of the union above is really exercised.
    EXPECT_EQ(p.count("SELECT COUNT(DISTINCT KEN) FROM E8 WHERE ID=1"), 5);

    // Record 1 is evaluated: its derived projections follow its projections.
    EXPECT_EQ(p.value("SELECT BONEU FROM A1 WHERE ID=1").toInt(), 0);
    // Starting from E8, each projection of record 1 needs a partner in A2 with the same I3 that
    // repeats section, side and object kind. A projection left out of A2 shows up as a NULL
    // partner.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM E8 LEFT JOIN A2 ON A2.ID=E8.ID AND A2.I3=E8.I3 "
                      "WHERE E8.ID=1 AND (A2.ID IS NULL OR A2.I1<>E8.I1 OR A2.I2<>E8.I2 "
                      "OR A2.KENEL<>E8.KEN)"),
              0);
    // For kind 3 the derived label is put together from the object's label and that of its series,
    // with a comma and a blank between them. The next check applies the same rule to the rows of
    // A3.
    EXPECT_EQ(p.value("SELECT KENM FROM A2 WHERE ID=1 AND KENEL=3 ORDER BY I3 LIMIT 1").toString(),
              "GWM1, Wasserstand");
    // IS NOT is needed here instead of <>. An A3 row without a partner has a NULL KENEL, and NULL
    // <> 3 is NULL, which WHERE treats as no match; NULL IS NOT 3 is true, so the orphan is
    // counted.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM A3 LEFT JOIN A2 ON A2.ID=A3.ID AND A2.I3=A3.I3 "
                      "WHERE A2.KENEL IS NOT 3 OR A2.KENM<>A3.KEN || ', ' || A3.KENMG"),
              0);
    // The check before this one would also hold for an empty table, so the presence of two rows is
    // asked for separately.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM A3 WHERE ID=1"), 2);

    // Pictures and annotations of the current record.
    EXPECT_EQ(p.value("SELECT GROUP_CONCAT(IDOBJEKT) FROM (SELECT IDOBJEKT FROM G0 WHERE ID=1 "
                      "ORDER BY IDOBJEKT)")
                  .toString(),
              "11,21");
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM G1 WHERE ID=1 AND KEN=0 AND LFDNR=1"), 2);
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM G2_2 WHERE KEN='W' AND IDOBJEKT=21 AND LFDNR=1"), 4);
    // Together with the line above this shows that the points in G2_2 all belong to the one kind
    // W, so no other kind can slip into the sample unseen.
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM G2_2 WHERE KEN<>'W'"), 0);
}

} // namespace

TEST(Schema, BooleanColumnsAreNeverNull)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VELDRANO.mdb"));
    data::createDatabase(path, DbKind::Project);
    db::Connection c;
    c.open(path);
    // AKT is left out of the insert on purpose in effect, so its value comes from the schema's
    // default alone.
    c.execute(QStringLiteral("INSERT INTO [E1] ([ID],[KEN]) VALUES (1,'B1')"));
    db::Recordset rs;
    // A NULL flag would be missed by this query, since NULL = false is NULL and not true. Finding
    // the row shows that the column received a real false; the recordset then has to hand it on as
    // a Boolean.
    rs.open(QStringLiteral("SELECT * FROM [E1] WHERE [AKT]=false"), c);
    ASSERT_EQ(rs.RecordCount(), 1) << "a new record counts as not selected";
    EXPECT_EQ(rs.field(QStringLiteral("AKT")), vb::Variant(false));
}

// What replaces a database is read back from the written file's own
// descriptor and checked as a start checks it: a file that is no sound
// project database (empty, cut short, no SQLite file, a damaged page, an
// index apart from its table, lacking a table or a column) is told by number
// and name; what stands at the name by then plays no part.
TEST(Datenbankpruefung, AWrittenFileIsReadBackFromItsDescriptor)
{
    QTemporaryDir dir;
    const QString sound = dir.filePath(QStringLiteral("GESUND.mdb"));
    data::createDatabase(sound, data::DbKind::Project);
    QFile soundFile(sound);
    ASSERT_TRUE(soundFile.open(QIODevice::ReadOnly));
    const QByteArray whole = soundFile.readAll();
    ASSERT_GT(whole.size(), 8192);
    // Makes a variant of the sound database with one statement applied and returns its bytes. The
    // old copy is removed first because QFile::copy does not overwrite, and the connection is
    // closed before reading so that the change is in the file. A failed open gives an empty array.
    const auto without = [&](const char* statement) {
        const QString path = dir.filePath(QStringLiteral("OHNE.mdb"));
        QFile::remove(path);
        QFile::copy(sound, path);
        db::Connection c;
        c.open(path);
        c.execute(QString::fromLatin1(statement));
        c.close();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Damage that lets the file open and its schema be read: only a check of
    // its pages finds the first, only the start's full check the second.
    const auto rootPage = [&](const QByteArray& content, const char* name) {
        // The bytes are written to a file of their own and opened read-only, so looking up the
        // page number cannot alter the content under test. The result counts pages from 1.
        const QString path = dir.filePath(QStringLiteral("LESEN.mdb"));
        QFile::remove(path);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
        f.close();
        db::Connection c;
        c.open(path, db::OpenMode::ReadOnly);
        db::Recordset rs;
        rs.open(QStringLiteral("SELECT [rootpage] FROM [sqlite_master] WHERE [name]='%1'").arg(QLatin1String(name)), c);
        return rs.field(0).toLong();
    };
    // The page size is stored high byte first: 0x10 and 0x00 give 4096. The casts keep a byte
    // above 127 from being read as a negative number where char is signed.
    const int kPage = (uchar(whole[16]) << 8) | uchar(whole[17]); // the header's page size
    QByteArray pageDamaged = whole;
    // This is a page index counted from 0. With pages of 4096 bytes and a file of 40960 bytes it
    // is 5, so bytes 20480 to 24575 are overwritten. A value above 1 keeps the damage away from
    // the first page, which holds the file header and the start of sqlite_master.
    const int middle = int(whole.size() / kPage / 2);
    ASSERT_GT(middle, 1);
    // As many bytes go in as come out, so the file size stays right and only the content of this
    // page is wrong.
    pageDamaged.replace(qsizetype(middle) * kPage, kPage, QByteArray(kPage, 'x'));
    // One key byte of the index changed: record 2 of E1 is ID 20 in its table
    // and 21 in IX_E1, in order still.
    QByteArray indexApart = without("INSERT INTO [E1] ([ID],[KEN]) VALUES (10,'B10'),(20,'B20'),(30,'B30')");
    {
        // Root pages are numbered from 1 and file offsets start at 0, hence the subtraction: page
        // 5 begins at 4 times the page size.
        const qsizetype page = qsizetype(rootPage(indexApart, "IX_E1") - 1) * kPage;
        const qsizetype key = indexApart.indexOf(QByteArray("\x03\x01\x01\x14\x02", 5), page);
        // indexOf gives -1 when the bytes are not found and may also hit a later page. The bounds
        // make sure that the byte changed below lies in the root page of IX_E1 and not in the
        // table.
        ASSERT_TRUE(key > page && key < page + kPage);
        // The fourth byte of the match is the key: 0x14 is 20 and becomes 0x15, which is 21. The
        // keys then read 10, 21, 30 and are still ascending, so the order within the index gives
        // no hint of the damage.
        indexApart[key + 3] = 0x15;
    }
    // This guards the two cases themselves: if the damage already kept the file from opening, they
    // would no longer test the deeper checks. Page 1 belongs to sqlite_master, so the root page of
    // a table is 2 or higher.
    for (const QByteArray* damaged : {&pageDamaged, &indexApart}) {
        // both open and read sqlite_master without error
        EXPECT_GE(rootPage(*damaged, "E1"), 2);
    }
    // Nothing exists at this path. It serves only as the name for the messages, and seeing it in
    // the expected texts shows that they use the name passed in and not the path of the file being
    // read.
    const QString shown = QStringLiteral("/irgendwo/VELDRANO.mdb");
    const QString damaged =
        QStringLiteral("Die Datei '/irgendwo/VELDRANO.mdb' ist keine Datenbank oder ist beschädigt.");
    // Number 0 with an empty text stands for a check that passes without an exception. Damage in
    // the structure shares one number and message, while a missing table or column has its own and
    // is named.
    const struct {
        const char* name;
        QByteArray content;
        int number;
        QString text;
    } cases[] = {
        {"sound", whole, 0, {}},
        {"empty", {}, db::errDbNotDatabase, damaged},
        {"cut short", whole.left(whole.size() / 2), db::errDbNotDatabase, damaged},
        {"no SQLite file", QByteArray(whole.size(), 'x'), db::errDbNotDatabase, damaged},
        {"a page damaged in the middle", pageDamaged, db::errDbNotDatabase, damaged},
        {"an index apart from its table", indexApart, db::errDbNotDatabase, damaged},
        {"a table less", without("DROP TABLE [E7]"), db::errDbNoTable,
         QStringLiteral("In der Datenbank '/irgendwo/VELDRANO.mdb' fehlt die Tabelle E7.")},
        {"a column less", without("ALTER TABLE [E1] DROP COLUMN [KOM]"), db::errDbItemNotFound,
         QStringLiteral("In der Datenbank '/irgendwo/VELDRANO.mdb' fehlt die Spalte KOM der Tabelle E1.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("GESCHRIEBEN.mdb"));
        QFile::remove(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(c.content), c.content.size());
        // QFile buffers what it writes. The check works on the bare descriptor and sees only what
        // has reached the operating system, so the buffer must be emptied first.
        ASSERT_TRUE(f.flush());
        // the name now leads to a sound database, the descriptor to the written file
        ASSERT_TRUE(QFile::remove(path));
        // The written file now has no name and is reachable only through f. A check that opened
        // the path again would find a sound database here and miss each of the damaged cases.
        ASSERT_TRUE(QFile::copy(sound, path));
        // Written from a source at hand: one as damaged names the source as
        // the file without one does; a sound one is said to be sound.
        const QString same = dir.filePath(QStringLiteral("QUELLE.mdb"));
        QFile::remove(same);
        QFile sameFile(same), soundFile(sound);
        ASSERT_TRUE(sameFile.open(QIODevice::ReadWrite) && sameFile.write(c.content) == c.content.size() &&
                    sameFile.flush());
        // This object hides the outer one of the same name, which was already read to its end.
        // Opening the file anew for each case gives every round a fresh descriptor.
        ASSERT_TRUE(soundFile.open(QIODevice::ReadOnly));
        const QString copyDamaged =
            QStringLiteral("Die aus '/irgendwo/VELDRANO.mdb' geschriebene Kopie ist keine Datenbank oder ist "
                           "beschädigt; '/irgendwo/VELDRANO.mdb' selbst ist unversehrt.");
        // The source decides only the wording. The expected number stays that of the case: a copy
        // lacking E7 reports errDbNoTable even beside a sound source, but with the text that the
        // copy is damaged and the source intact. A source of -1 means that there is none.
        const struct {
            const char* what;
            int source;
            QString text;
        } sources[] = {
            {"no source at hand", -1, c.text},
            {"from a source as damaged", sameFile.handle(), c.text},
            {"from a sound source", soundFile.handle(), c.number ? copyDamaged : QString()},
        };
        for (const auto& s : sources) {
            SCOPED_TRACE(s.what);
            // Both values are reset for each source, so a call that does not throw leaves 0 and an
            // empty text, exactly what the sound case expects.
            int number = 0;
            QString text;
            try {
                // The same descriptor is checked three times in a row and stands at the end of the
                // file after writing. The check can therefore not rely on reading from the current
                // position.
                data::geschriebenPruefen(f.handle(), s.source, data::DbKind::Project, shown);
            } catch (const vb::RuntimeError& e) {
                number = e.number();
                text = e.description();
            }
            EXPECT_EQ(number, c.number);
            EXPECT_EQ(text.toStdString(), s.text.toStdString());
        }
    }
}
