/*
 * Turns compact column lists into the table definitions of seven databases, and those into SQL and
 * new database files. Each list goes through table(), which splits it and maps type letters to
 * declared names. tables() builds all definitions once, ddl() writes them as statements, and
 * createDatabase() runs these in one transaction on a new file. Existing files are checked against
 * the same definitions, so a column added here is at once demanded of files already in use.
 */
#include "data/Schema.h"

#include "platform/db/Collation.h"
#include "platform/db/DbErrors.h"
#include "platform/vb/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace data {
namespace {

// Text lengths. The record label is limited by the input to 8 characters and
// comments to 50; other labels and names get room to spare, free texts the
// most a text column may hold.
constexpr int kRecordLabel = 8;
constexpr int kComment = 50;
constexpr int kName = 50;
constexpr int kLongText = 255;

// Columns are written as "NAME:T" with the type letter of the transfer
// members: I 16-bit, L 32-bit, S 32-bit float, D 64-bit float, B Boolean,
// A date, V variant, T<n> text of n characters.
QString declaredType(const QString& code)
{
    const QChar c = code.at(0);
    if (c == u'I')
        return QStringLiteral("INT16");
    if (c == u'L')
        return QStringLiteral("INT32");
    if (c == u'S')
        return QStringLiteral("REAL32");
    if (c == u'D')
        return QStringLiteral("REAL64");
    if (c == u'B')
        return QStringLiteral("BOOLEAN");
    if (c == u'A')
        return QStringLiteral("DATETIME");
    if (c == u'V')
        return QStringLiteral("VARIANT");
    // mid(1) cuts off the T, so T255 becomes VARCHAR(255). The assertion acts in debug builds
    // only: a new type letter needs its own branch above, or a release build would turn it into a
    // VARCHAR.
    Q_ASSERT(c == u'T' && code.size() > 1);
    return QStringLiteral("VARCHAR(%1)").arg(code.mid(1));
}

TableDef table(const QString& name, const QString& columns, const QString& keys)
{
    TableDef t;
    t.name = name;
    const QStringList parts = columns.split(u' ', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const qsizetype colon = part.indexOf(u':');
        t.columns.append({part.left(colon), declaredType(part.mid(colon + 1))});
    }
    // Keys are not compared with the columns here; a misspelt one comes to light when SQLite
    // refuses the CREATE INDEX.
    t.keys = keys.split(u' ', Qt::SkipEmptyParts);
    return t;
}

// The type code of a text column, text(50) being "T50", ready to be set into a column list by
// arg().
QString text(int n) { return QStringLiteral("T%1").arg(n); }

// Each table here has ID as its first column and first key: recordTables() picks tables by that
// column, and clsDATEN selects a record's rows by it. E1 must stay first in the list. The same
// column name can have different types: KEN is text in E1 but INT16 in E8 and G1.
QList<TableDef> projectTables()
{
    const QString ken = text(kName);
    const QString kom = text(kComment);
    // Shared by E4, E5, E6 and E10. E6 appends ITYP with a leading blank, which keeps it apart
    // from H:S.
    const QString placed = QStringLiteral("ID:L I1:I KEN:%1 KOM:%2 RW:S HW:S H:S").arg(ken, kom);
    return {
        table("E1", QStringLiteral("ID:L KEN:%1 KOM:%2 AKT:B").arg(text(kRecordLabel), kom), "ID"),
        table("E2",
              "ID:L RWMIN:S RWMAX:S HWMIN:S HWMAX:S BOS:I BOP:I BOKENP:I BOR:I BOKENR:I BOINC:I "
              "BOKENINC:I BOSCHNR:I BOSNR:I BOPKTNR:I BOALVINC:I BOALHINC:I BOG:I BOKENG:I",
              "ID"),
        table("E3", QStringLiteral("ID:L I1:I I2:I KEN:%1 RW:S HW:S H:S").arg(ken), "ID I1 I2"),
        table("E4", placed, "ID I1"),
        table("E5", placed, "ID I1"),
        table("E6", placed + " ITYP:I", "ID I1"),
        table("E7",
              QStringLiteral("ID:L I1:I KEN:%1 KENMG:%1 GTYP:I KOM:%2 RW:S HW:S KOTEP:S KOTEFO:S "
                             "KOTEFU:S")
                  .arg(ken, kom),
              "ID I1"),
        table("E8", "ID:L I3:I I1:I I2:I KEN:I NR:I", "ID I3"),
        table("E9_1",
              "ID:L BOKEN:I VV:I GWV:I PROV:I STSV:I TPV:I KVV:I BILDV:I FDV:I PRV:I SYMBOLE:I "
              "FARBEN:I",
              "ID"),
        table("E9_2", "ID:L BOKEN:I BODAT:I SM:S", "ID"),
        table("E9_3", "ID:L BOKEN:I BODAT:I BOHINC:I BOVINC:I BOV:I VMH:S VMV:S", "ID"),
        table("E9_4", "ID:L BOKEN:I BODAT:I BOHH:I BOWM:I", "ID"),
        table("E9_5", "ID:L BODAT:I BOMS:I BOMG:I", "ID"),
        table("E10", placed, "ID I1"),
        table("A1", "ID:L BONEU:B SAKT:I BOSNR:I BOPKTNR:I", "ID"),
        table("A2", QStringLiteral("ID:L I3:I I1:I I2:I KENEL:I KENM:%1 VTH:S VTV:S VP:S").arg(text(kLongText)),
              "ID I3"),
        table("A3", QStringLiteral("ID:L I4:I I3:I I1:I I2:I KEN:%1 KENMG:%1 GTYP:I ZM:S QM:S").arg(ken), "ID I4"),
        table("G0",
              "ID:L IDOBJEKT:I XMIN:S XMAX:S YMIN:S YMAX:S ZMIN:S ZMAX:S MX:S MY:S MYMX:S RL:S "
              "RR:S RO:S RU:S OX:I OY:I MSP:S",
              "ID IDOBJEKT"),
        table("G1",
              QStringLiteral("ID:L IDOBJEKT:I KEN:I LFDNR:I XP:S YP:S TXT:%1 SA:%2 SG:I SF:B SK:B "
                             "SU:B FB:L WI:I ARX:I ARY:I")
                  .arg(text(kLongText), ken),
              "ID IDOBJEKT KEN LFDNR"),
        table("G2_1",
              QStringLiteral("ID:L IDOBJEKT:I KEN:I LFDNR:I TXT:%1 LA:I LB:S FB:L PTYP:I PSTYP:I "
                             "PSIT:I PNR:I LAGETEXT:I LAGEPFEIL:I")
                  .arg(text(kLongText)),
              "ID IDOBJEKT KEN LFDNR"),
        table("G2_2", QStringLiteral("ID:L IDOBJEKT:I LFDNR:I PKTNR:I KEN:%1 PX:S PY:S").arg(ken),
              "ID IDOBJEKT LFDNR PKTNR"),
        table("G3",
              "ID:L IDOBJEKT:I KEN:I LFDNR:I MPX:S MPY:S R:S AL1:S AL2:S LB:S LA:I LAGEPFEIL:I "
              "FB:L",
              "ID IDOBJEKT KEN LFDNR"),
    };
}

// ADMIN has no ID column. Its index is the only one in these schemas over a text column, so
// building it needs the text collation.
QList<TableDef> archivTables()
{
    return {table("ADMIN",
                  QStringLiteral("BENUTZER:%1 PROG:%1 PROJEKTSPFAD:%2 PROJEKT:%2 BEARBEITER:%1")
                      .arg(text(kName), text(kLongText)),
                  "BENUTZER")};
}

QList<TableDef> vorgabeTables()
{
    const QString t = text(kName);
    return {
        table("VELDRANO_VE1",
              QStringLiteral("IDK:L AKVK:%1 ZL:I DATUM:%1 UHRZEIT:%1 KENZ1NR:%1 KENZ1KZ:%1 TZS:%1 "
                             "TZZ:%1")
                  .arg(t),
              "IDK"),
        table("VELDRANO_VE2",
              QStringLiteral("IDK:L MNR:I SPALTE:%1 PRAEFIX:%1 SUFFIX:%1 FORMAT:%1 POSITION:V "
                             "FAKTOR:S")
                  .arg(t),
              "IDK MNR"),
    };
}

// Sibling databases: what this program reads, plus the coordinate-system flag
// that the log legend reads from a borehole's row.
QList<TableDef> teskaroTables()
{
    // RW, HW and H are REAL64 here and in vunoTables(), but REAL32 in projectTables(). A value
    // such as 4512345.67 would be held there as 4512345.5.
    const QString t = text(kName);
    return {
        table("E1", QStringLiteral("ID:L KEN:%1 RW:D HW:D H:D ROK:S OPTK:B").arg(t), "ID"),
        table("E2",
              QStringLiteral("ID:L I1:I TUKS:S HPTB1:%1 HPTB2:%1 NEBB:%1 RUND:%1 ZUST:%1 FARBE:%1 "
                             "BEMS:%2 BS:I")
                  .arg(t, text(kLongText)),
              "ID I1"),
        table("E3", "ID:L I1:I GTYP:I TGW:S GWDATUM:A", "ID I1"),
        table("E4",
              QStringLiteral("ID:L I1:I GUETE:%1 BEZ:%1 TUKP:S HPK:S ENTVERF:I PF:S PS:S PG:S PPX:S "
                             "PPY:S D04:S")
                  .arg(t),
              "ID I1"),
        table("E5", "ID:L I1:I VTT:S MX:S SX:S", "ID I1"),
        table("E6", "ID:L I1:I STYP:I VTS:S N15:S N30:S", "ID I1"),
        table("E7", QStringLiteral("ID:L I1:I VTV:S DPR:S VTYP:%1 MAT:%1").arg(t), "ID I1"),
        table("E9", "ID:L I1:I VTBI:S W:S WP:S WL:S", "ID I1"),
        table("E10", "ID:L I1:I VTP:S EP:S PL:S", "ID I1"),
        table("E11", "ID:L I1:I VTF:S IND:S KD:S ED:S", "ID I1"),
    };
}

// A sibling file may have further tables and columns and still pass the check; only what is listed
// is demanded.
QList<TableDef> vunoTables()
{
    return {
        table("E1", QStringLiteral("ID:L KEN:%1 RW:D HW:D H:D RSTYP:%1 UF:S").arg(text(kName)), "ID"),
        table("E2", "ID:L I1:I Z:S N10:S", "ID I1"),
    };
}

QList<TableDef> zepTables()
{
    const QString t = text(kName);
    return {
        table("E1", QStringLiteral("ID:L KEN:%1").arg(t), "ID"),
        table("E2", QStringLiteral("ID:L ITYP:%1 BEZPKT:%1").arg(t), "ID"),
        table("E3", "ID:L MNR:I DATUM:A ABSCHNITT:I AL:S KONA:D KOOB:D KOV:D", "ID MNR"),
        table("E5", "ID:L LFDMNR:I MNR:I", "ID LFDMNR"),
        table("A2", "ID:L MNR:I LFDNR:I Z:S R:S U:S ALHV:S", "ID MNR LFDNR"),
    };
}

QList<TableDef> milvaneTables()
{
    const QString t = text(kName);
    return {
        table("E1", QStringLiteral("ID:L KEN:%1").arg(t), "ID"),
        table("E9", QStringLiteral("ID:L I2:I KENMG:%1").arg(t), "ID I2"),
        // Value numbers are 32-bit: a logger series of a few years outgrows 16 bits.
        table("E3", "ID:L I2:I I3:L DATUM:A WERT:S", "ID I2 I3"),
    };
}

// Writes the columns in declared order, with names in brackets. Text columns carry their collation
// in the declaration, so comparisons and indexes on them use it without each statement naming it.
QString createTable(const TableDef& t)
{
    QStringList cols;
    for (const ColumnDef& c : t.columns) {
        QString col = QStringLiteral("[%1] %2").arg(c.name, c.type);
        if (c.type.startsWith(QLatin1String("VARCHAR")))
            col += QStringLiteral(" COLLATE ") + QLatin1String(db::kTextCollation);
        else if (c.type == QLatin1String("BOOLEAN"))
            col += QStringLiteral(" DEFAULT 0"); // Yes/No columns are never Null: [AKT]=false must find new rows
        cols << col;
    }
    return QStringLiteral("CREATE TABLE [%1] (%2)").arg(t.name, cols.join(QStringLiteral(", ")));
}

// For the project's E3 this gives CREATE INDEX [IX_E3] ON [E3] ([ID], [I1], [I2]). The key order
// matters: with ID in front, the index also serves a search by ID alone.
QString createIndex(const TableDef& t)
{
    QStringList keys;
    for (const QString& k : t.keys)
        keys << QStringLiteral("[%1]").arg(k);
    return QStringLiteral("CREATE INDEX [IX_%1] ON [%1] (%2)").arg(t.name, keys.join(QStringLiteral(", ")));
}

// Ends a failed createDatabase(): closes the handle, deletes the file and its journal, then
// throws. It deletes whatever stands at path, so it may be called only once the file is known to
// be new.
[[noreturn]] void fail(sqlite3* h, const QString& path, const QString& what)
{
    QString description = what;
    if (h) {
        // The message belongs to the handle and must be copied before the close.
        description += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(h));
        sqlite3_close(h);
    }
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    throw vb::RuntimeError(db::errDbFileOp, description + QStringLiteral(" (") + path + u')');
}

} // namespace

// Besides naming new files, these names decide which schema a sibling database is checked against,
// as art() in Geschwister.cpp compares with them.
QString fileName(DbKind kind)
{
    switch (kind) {
    case DbKind::Project: return QStringLiteral("VELDRANO.mdb");
    case DbKind::Archiv: return QStringLiteral("ARCHIV.mdb");
    case DbKind::Vorgabe: return QStringLiteral("VORGABE.mdb");
    case DbKind::Teskaro: return QStringLiteral("TESKARO.mdb");
    case DbKind::Vuno: return QStringLiteral("VUNO.mdb");
    case DbKind::Zep: return QStringLiteral("ZEP.mdb");
    case DbKind::Milvane: return QStringLiteral("MILVANE.mdb");
    }
    return {};
}

// All seven lists are built at the first call and live until the program ends, so callers may keep
// the reference.
const QList<TableDef>& tables(DbKind kind)
{
    static const QList<TableDef> project = projectTables();
    static const QList<TableDef> archiv = archivTables();
    static const QList<TableDef> vorgabe = vorgabeTables();
    static const QList<TableDef> teskaro = teskaroTables();
    static const QList<TableDef> vuno = vunoTables();
    static const QList<TableDef> zep = zepTables();
    static const QList<TableDef> milvane = milvaneTables();
    switch (kind) {
    case DbKind::Project: return project;
    case DbKind::Archiv: return archiv;
    case DbKind::Vorgabe: return vorgabe;
    case DbKind::Teskaro: return teskaro;
    case DbKind::Vuno: return vuno;
    case DbKind::Zep: return zep;
    case DbKind::Milvane: return milvane;
    }
    return project;
}

QStringList recordTables()
{
    QStringList out;
    // A project table whose first column is not ID would be left out here without notice. The
    // order is that of projectTables().
    for (const TableDef& t : tables(DbKind::Project))
        if (!t.columns.isEmpty() && t.columns.first().name == QLatin1String("ID"))
            out << t.name;
    return out;
}

QStringList ddl(DbKind kind)
{
    QStringList out;
    for (const TableDef& t : tables(kind)) {
        // The table comes before its index, which cannot be created without it. Vuno's two tables
        // thus give four statements.
        out << createTable(t);
        out << createIndex(t);
    }
    return out;
}

void createDatabase(const QString& path, DbKind kind)
{
    // Must come before anything that can reach fail(), which would otherwise delete the existing
    // file.
    if (QFileInfo::exists(path))
        throw vb::RuntimeError(db::errDbFileOp, QStringLiteral("File already exists (%1)").arg(path));
    // SQLite creates the file but no folders. A missing folder gets its own error number, and
    // nothing has been written yet that would need removing.
    if (!QFileInfo(path).absoluteDir().exists())
        throw vb::RuntimeError(vb::errPathNotFound, QStringLiteral("Path not found (%1)").arg(path));

    sqlite3* h = nullptr;
    const QByteArray file = QFile::encodeName(path);
    // SQLite usually hands back a handle even when the open fails; fail() reads the message from
    // it and closes it.
    if (sqlite3_open_v2(file.constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        fail(h, path, QStringLiteral("Cannot write the database"));
    // Needed before the statements run: SQLite refuses an index on a text column whose collation
    // the connection does not know, as with ADMIN's BENUTZER.
    db::registerCollations(h);

    // One transaction around the whole schema: the tables and indexes appear together at the
    // COMMIT, with one commit instead of one for each statement. An error on the way ends in
    // fail(), which does not return, so no later statement runs.
    QStringList statements = ddl(kind);
    statements.prepend(QStringLiteral("BEGIN IMMEDIATE"));
    statements.append(QStringLiteral("COMMIT"));
    for (const QString& sql : statements) {
        if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(h, path, QStringLiteral("Cannot write the database"));
    }
    // A failed close counts as a failed creation, and the file is removed. fail() gets no handle
    // here, so its message has no SQLite text.
    if (sqlite3_close(h) != SQLITE_OK)
        fail(nullptr, path, QStringLiteral("Cannot write the database"));
}

} // namespace data
