// The record input window itself: tabs, siblings, choice lists, completion,
// the output-kind rule, keys, the label check and the layout.

#include "InputFixture.h"

#include "platform/sys/Clipboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Format.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace {

// Turns a list held in a Variant into strings the tests can compare. An Empty or Null entry
// becomes a null QString, which equals "" in Qt, so expected lists write "" for it. A Variant that
// is not an array gives an empty list, so a list that was not built and one without entries look
// the same here.
QStringList choices(const vb::Variant& list)
{
    QStringList out;
    if (list.isArray())
        for (const vb::Variant& v : list.list())
            out << (v.isEmpty() || v.isNull() ? QString() : v.toString());
    return out;
}

// The labels of a sibling's E1 in label order, read independently.
QStringList siblingLabels(const QString& path)
{
    db::Connection c;
    c.open(path, db::OpenMode::ReadOnly);
    db::Recordset rs;
    // The record with ID 0 is left out, so a comparison with this list also checks that the window
    // does not offer that record.
    rs.open(QStringLiteral("SELECT [KEN] FROM [E1] WHERE [ID]<>0 ORDER BY [KEN]"), c);
    QStringList out;
    for (; !rs.isEOF(); rs.MoveNext())
        out << rs.field(0).toString();
    return out;
}

using WindowTest = InputTest;

TEST_F(WindowTest, LoadingBuildsTabsGridsAndListsFromAllFourSiblings)
{
    mdiEINGABE& w = window();
    ASSERT_EQ(w.SSTab->Tabs(), 8);
    const QStringList de = {"Allgemeine Daten",
                            "Schnitte",
                            "TESKARO",
                            "VUNO",
                            "ZEP",
                            "Projektionen",
                            "MILVANE",
                            "Zusätzliche Punktmarkierungen"};
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(w.SSTab->TabCaption(t), de.at(t));
        EXPECT_TRUE(w.SSTab->TabEnabled(t)) << t;
    }
    EXPECT_EQ(w.SSTab->Tab(), 0);
    EXPECT_EQ(w.artListe(), (QStringList{"Keine", "TESKARO", "VUNO", "ZEP", "MILVANE", "Punktmarken"}));
    // The kind column of the projections grid offers the same list that artListe returns, so a
    // kind that drops out there drops out of the grid too.
    EXPECT_EQ(choices(w.engine(4).ELCBO(3)), w.artListe());
    EXPECT_EQ(choices(w.engine(1).ELCBO(1)), siblingLabels(L.sibling("TESKARO")));
    EXPECT_EQ(choices(w.engine(2).ELCBO(1)), siblingLabels(L.sibling("VUNO")));
    EXPECT_EQ(choices(w.engine(3).ELCBO(1)), siblingLabels(L.sibling("ZEP")));
    EXPECT_EQ(choices(w.engine(5).ELCBO(1)), (QStringList{"GWM1", "GWM2"}));
    EXPECT_EQ(choices(w.engine(5).ELCBO(3)), (QStringList{"0", "1", "2"}));
    // Column tables: titles, types and the grids' sizes.
    const int cols[7] = {6, 6, 6, 7, 5, 10, 6};
    // Grid i lies on tab i + 1: msgFLX[4] belongs to tab 5 and msgFLX[6] to tab 7. Two rows mean
    // the heading row 0 and one data row, so the tests address data from row 1.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(w.msgFLX[i]->Cols(), cols[i]) << i;
        EXPECT_EQ(w.msgFLX[i]->Rows(), 2) << i;
        EXPECT_TRUE(w.msgFLX[i]->Enabled()) << "a new record's grids take input";
        EXPECT_EQ(w.msgFLX[i]->objectName(), QStringLiteral("msgFLX(%1)").arg(i));
    }
    EXPECT_EQ(choices(w.engine(5).ELST2()).at(2), QStringLiteral("Meßgröße"));
    EXPECT_EQ(choices(w.engine(3).ELSTTT()).at(2), QStringLiteral("0= Horizontalinklinometer, 1=Vertikalinklinometer"));
    EXPECT_EQ(choices(w.engine(2).ELSTTT()).at(0), QStringLiteral("Laufende Nummer der ausgewählten Rammsondierung"));
    // One type per column of the five-column grid. Column 2, the one with type 0, is the column
    // ERGAENZEN numbers itself.
    EXPECT_EQ(choices(w.engine(4).ELSTYP()), (QStringList{"7", "7", "0", "7", "7"}));
    // No output kind is chosen yet, which is why all tabs could be enabled above; choosing one
    // switches them.
    EXPECT_EQ(w.cboBOS->ListIndex(), -1);
    EXPECT_EQ(w.cboBOS->List(1), QStringLiteral("Grundriß und Schnitt"));
    EXPECT_EQ(w.txtKEN->MaxLength(), 8);
    EXPECT_EQ(w.txtKOM->MaxLength(), 50);
}

TEST_F(WindowTest, EnglishCaptionsOnlyOnTheTabs)
{
    // The language has to be set before window(), which builds the window with its captions. 1
    // gives English tabs, while the label's caption and the grid's column titles stay German.
    data::runState().SPRACHE = 1;
    mdiEINGABE& w = window();
    const QStringList en = {"General Data", "Sections",    "TESKARO", "VUNO",
                            "ZEP",          "Projections", "MILVANE", "Point Marks"};
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(w.SSTab->TabCaption(t), en.at(t));
    EXPECT_EQ(w.lblKEN->Caption(), QStringLiteral("Datensatz"));
    EXPECT_EQ(choices(w.engine(0).ELST1()).at(0), QStringLiteral("Schnitt"));
}

TEST_F(WindowTest, AMissingSiblingSwitchesOffItsTabKindAndCompletion)
{
    // The sibling set has to be in place before window(), because the window finds out which
    // siblings it can use while it is being built.
    build(ohneZep());
    mdiEINGABE& w = window();
    EXPECT_FALSE(w.verfuegbar(mdiEINGABE::ZEP));
    EXPECT_FALSE(w.SSTab->TabEnabled(4));
    EXPECT_EQ(w.artListe(), (QStringList{"Keine", "TESKARO", "VUNO", "MILVANE", "Punktmarken"}));
    EXPECT_TRUE(choices(w.engine(3).ELCBO(1)).isEmpty());
    // The other siblings still complete their rows; ZEP's rows stay as typed.
    fill(w, 1, {"\tB2\t\t\t\t"});
    fill(w, 2, {"\tDPH3\t\t\t\t"});
    fill(w, 3, {"\tINK1\t\t\t\t\t"});
    w.ERGAENZEN();
    EXPECT_EQ(w.msgFLX[1]->TextMatrix(1, 3), QStringLiteral("4512352,000"));
    EXPECT_EQ(w.msgFLX[1]->TextMatrix(1, 0), QStringLiteral("0"));
    EXPECT_FALSE(w.msgFLX[2]->TextMatrix(1, 3).isEmpty());
    EXPECT_EQ(column(*w.msgFLX[3], 4), QStringList{""});
    EXPECT_EQ(column(*w.msgFLX[3], 0), QStringList{""}) << "no renumbering without ZEP";
    // The output kind switches the tab on again; completion still skips it.
    w.cboBOS->setListIndex(1);
    EXPECT_TRUE(w.SSTab->TabEnabled(4));
}

TEST_F(WindowTest, ASiblingThatCannotBeReadCountsAsMissingAndIsReportedOnce)
{
    // VUNO.mdb without its E1, MILVANE.mdb not a database at all, ZEP.mdb empty.
    {
        // The braces matter: the connection's lifetime ends with the block, before window() opens
        // the same file.
        db::Connection c;
        c.open(L.sibling("VUNO"));
        c.execute("DROP TABLE [E1]");
    }
    {
        // QFile writes out its buffer and closes when the block ends, so the window really meets
        // 4096 bytes that form no database.
        QFile f(L.sibling("MILVANE"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    {
        QFile f(L.sibling("ZEP"));
        // Opening with Truncate and writing nothing leaves a file of zero bytes: it exists, but
        // holds no tables.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    // The replies are queued before window() because the messages appear while the window is being
    // built. There is one for each broken sibling, and the count of three below proves that none
    // is reported twice.
    Responder::get()
        .message("Datenzugriff - Datenbank VUNO", "", ui::vbOK)
        .message("Datenzugriff - Datenbank ZEP", "", ui::vbOK)
        .message("Datenzugriff - Datenbank MILVANE", "", ui::vbOK);
    mdiEINGABE& w = window();
    EXPECT_EQ(Responder::get().shown().size(), 3);
    EXPECT_FALSE(w.verfuegbar(mdiEINGABE::VUNO));
    EXPECT_FALSE(w.verfuegbar(mdiEINGABE::MILVANE));
    EXPECT_FALSE(w.SSTab->TabEnabled(3));
    EXPECT_FALSE(w.SSTab->TabEnabled(6));
    EXPECT_FALSE(w.SSTab->TabEnabled(4));
    EXPECT_TRUE(w.SSTab->TabEnabled(2));
    // "Keine" and "Punktmarken" depend on no sibling, so they stay beside the one sibling that is
    // still readable.
    EXPECT_EQ(w.artListe(), (QStringList{"Keine", "TESKARO", "Punktmarken"}));
    // Nothing breaks later: completion and the series list do nothing.
    fill(w, 2, {"\tDPH1\t\t\t\t"});
    fill(w, 5, {"\tGWM1\t\t0\t\t\t\t\t\t"});
    // AUSWAHLLISTEN works on the grid's current cell, so row and column have to be set before the
    // call.
    w.msgFLX[5]->setRow(1);
    w.msgFLX[5]->setCol(2);
    w.AUSWAHLLISTEN(5);
    w.ERGAENZEN();
    EXPECT_EQ(w.msgFLX[2]->TextMatrix(1, 3), QString());
}

TEST_F(WindowTest, CompletionFromEverySibling)
{
    mdiEINGABE& w = window();
    // Three rows for three outcomes: B4 is found, b4 differs only in case and is not found, and B9
    // does not exist. The numbering in column 0 still runs through all three as 0, 1, 2.
    fill(w, 1, {"\tB4\t\t\t\t", "\tb4\t\t\t\t", "\tB9\t\t\t\t"});
    fill(w, 2, {"\tDPH2\t\t\t\t"});
    fill(w, 3, {"\tINK2\t\t\t\t\t", "\tINK1\t0\t\t1\t2\t3"});
    w.ERGAENZEN();
    // Labels are compared exactly; an unknown label stays as typed.
    EXPECT_EQ(column(*w.msgFLX[1], 3), (QStringList{"4512322,000", "", ""}));
    EXPECT_EQ(column(*w.msgFLX[1], 4), (QStringList{"5345781,500", "", ""}));
    EXPECT_EQ(column(*w.msgFLX[1], 5), (QStringList{"310,500", "", ""}));
    EXPECT_EQ(column(*w.msgFLX[1], 0), (QStringList{"0", "1", "2"}));
    // The expected place is read straight from the sibling and formatted with three decimals, so
    // the check does not lean on the window's own lookup.
    db::Connection vuno;
    vuno.open(L.sibling("VUNO"), db::OpenMode::ReadOnly);
    db::Recordset rs;
    rs.open("SELECT [RW],[HW] FROM [E1] WHERE [KEN]='DPH2'", vuno);
    EXPECT_EQ(w.msgFLX[2]->TextMatrix(1, 3), vb::Format(rs.field(0).toDouble(), "0.000"));
    EXPECT_EQ(w.msgFLX[2]->TextMatrix(1, 4), vb::Format(rs.field(1).toDouble(), "0.000"));
    // ZEP: the type from its E2 text and the place of the zero reading; a
    // row with RW keeps what was typed.
    db::Connection zep;
    zep.open(L.sibling("ZEP"), db::OpenMode::ReadOnly);
    db::Recordset z;
    // The place comes from the E3 row with MNR 0 that shares its ID with INK2's E1 row. The grid
    // of ZEP has the type in column 2, which moves the coordinates to columns 4 to 6, where the
    // other sibling grids use 3 to 5.
    z.open("SELECT [KONA],[KOOB],[KOV] FROM [E3] WHERE [MNR]=0 AND [ID]=(SELECT [ID] FROM [E1] WHERE [KEN]='INK2')",
           zep);
    EXPECT_EQ(w.msgFLX[3]->TextMatrix(1, 2), QStringLiteral("0"));
    EXPECT_EQ(w.msgFLX[3]->TextMatrix(1, 4), vb::Format(z.field(0).toDouble(), "0.000"));
    EXPECT_EQ(w.msgFLX[3]->TextMatrix(1, 6), vb::Format(z.field(2).toDouble(), "0.000"));
    EXPECT_EQ(w.msgFLX[3]->TextMatrix(2, 2), QStringLiteral("0"));
    // Keeping a typed value means keeping the number, not its spelling: the typed 1 reads 1,000
    // after completion.
    EXPECT_EQ(w.msgFLX[3]->TextMatrix(2, 4), QStringLiteral("1,000"));

    // Clearing RW makes the next completion read the new label's place.
    w.msgFLX[1]->setTextMatrix(1, 1, QStringLiteral("B1"));
    w.ERGAENZEN();
    EXPECT_EQ(w.msgFLX[1]->TextMatrix(1, 3), QStringLiteral("4512322,000"));
    w.msgFLX[1]->setTextMatrix(1, 3, QString());
    w.ERGAENZEN();
    EXPECT_EQ(w.msgFLX[1]->TextMatrix(1, 3), QStringLiteral("4512310,500"));
    EXPECT_EQ(w.msgFLX[1]->TextMatrix(1, 5), QStringLiteral("312,250"));
}

TEST_F(WindowTest, SectionsAreNumberedFromTwoRowsOnAndProjectionsFromZero)
{
    mdiEINGABE& w = window();
    // The empty grid shows 0 and 0.
    w.ERGAENZEN();
    EXPECT_EQ(w.msgFLX[0]->TextMatrix(1, 0), QStringLiteral("0"));
    EXPECT_EQ(w.msgFLX[0]->TextMatrix(1, 2), QStringLiteral("0"));

    // One case gives the first two cells of each row and the expected columns 0, 1 and 2 after
    // completion.
    struct Case {
        QStringList typed; // section number \t label per row
        QStringList numbers, labels, points;
    };
    // The first row gets section 0 whatever was typed: 5 and 7 become 0 and 7. A row without a
    // number continues the section above it, and the point number restarts with each new section.
    // The label of the section's first labelled row wins over later ones, so 0 A, 0 X ends as A,
    // A. A section with no label at all stays unlabelled and borrows nothing from its neighbours.
    const Case cases[] = {
        {{"\tA", "\t"}, {"0", "0"}, {"A", "A"}, {"0", "1"}},
        {{"5\tA", "7\tB"}, {"0", "7"}, {"A", "B"}, {"0", "0"}},
        {{"0\tA", "\t", "\t", "1\tB", "\t"},
         {"0", "0", "0", "1", "1"},
         {"A", "A", "A", "B", "B"},
         {"0", "1", "2", "0", "1"}},
        {{"0\tA", "0\tX"}, {"0", "0"}, {"A", "A"}, {"0", "1"}},
        // A section's first row without a label takes the section's label
        // from its first labelled row, never the other way round.
        {{"\t", "0\tA", "0\tA"}, {"0", "0", "0"}, {"A", "A", "A"}, {"0", "1", "2"}},
        {{"0\tA", "1\t", "\tB", "1\tC"}, {"0", "1", "1", "1"}, {"A", "B", "B", "B"}, {"0", "0", "1", "2"}},
        {{"0\tA", "1\t", "\t", "2\tC"}, {"0", "1", "1", "2"}, {"A", "", "", "C"}, {"0", "0", "1", "0"}},
    };
    for (const Case& c : cases) {
        QStringList rows;
        // Every row gets the coordinates 1, 1, 1, because a row without coordinates would not
        // normally receive a point number and the expected columns would not hold.
        for (const QString& t : c.typed)
            rows << t + QStringLiteral("\t\t1\t1\t1");
        fill(w, 0, rows);
        w.ERGAENZEN();
        EXPECT_EQ(column(*w.msgFLX[0], 0), c.numbers) << c.typed.join('|').toStdString();
        EXPECT_EQ(column(*w.msgFLX[0], 1), c.labels) << c.typed.join('|').toStdString();
        EXPECT_EQ(column(*w.msgFLX[0], 2), c.points) << c.typed.join('|').toStdString();
    }
    // The typed 9 is overwritten: column 2 of the projections is renumbered from the row's
    // position, not from its content.
    fill(w, 4, {"\t\t9\t\t", "\t\t\t\t", "\t\t\t\t"});
    w.ERGAENZEN();
    EXPECT_EQ(column(*w.msgFLX[4], 2), (QStringList{"0", "1", "2"}));
}

// Only the rows stored as points are numbered, and the side list offers
// the sides between them, as they are stored.
TEST_F(WindowTest, SectionRowsWithoutCoordinatesHaveNoPointNumberAndStartNoSide)
{
    // An empty sidesOfB means that the case has no section B; the loop then skips the second
    // lookup.
    struct Case {
        const char* what;
        QStringList grid;
        QStringList points;
        QStringList sidesOfA, sidesOfB;
    };
    // Sides lie between neighbouring points, so n numbered points give the sides 0 to n - 2. In
    // the first case four rows give three points and the sides 0 and 1. In the second, a single
    // coordinate is enough to make a row a point, which gives two points and side 0. A section
    // with only one point still offers 0.
    const Case cases[] = {
        {"an empty row between the first two points",
         {"0\tA\t\t1\t1\t1", "\t\t\t\t\t", "\t\t\t2\t2\t2", "\t\t\t3\t3\t3"},
         {"0", "", "1", "2"},
         {"0", "1"},
         {}},
        {"empty rows first and last, some coordinates make a point",
         {"0\tA\t\t\t\t", "\t\t\t1\t1\t1", "\t\t\t\t\t2", "\t\t\t\t\t"},
         {"", "0", "1", ""},
         {"0"},
         {}},
        {"the second section starts at 0 after its own empty rows",
         {"0\tA\t\t1\t1\t1", "\t\t\t2\t2\t2", "1\tB\t\t\t\t", "\t\t\t\t\t", "\t\t\t5\t5\t5",
          "\t\t\t6\t6\t6", "\t\t\t7\t7\t7"},
         {"0", "1", "", "", "0", "1", "2"},
         {"0"},
         {"0", "1"}},
        {"a section of a label only is its point 0",
         {"0\tA\t\t\t\t", "\t\t\t\t\t", "1\tB\t\t1\t1\t1", "\t\t\t2\t2\t2"},
         {"0", "", "0", "1"},
         {"0"},
         {"0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mdiEINGABE& w = window();
        fill(w, 0, c.grid);
        // A projection row names its section by label in column 0; the sides offered in column 1
        // are those of the section in the current row.
        fill(w, 4, {"A\t\t\tKeine\t", "B\t\t\tKeine\t"});
        w.ERGAENZEN();
        EXPECT_EQ(column(*w.msgFLX[0], 2), c.points);
        ui::FlexGrid& p = *w.msgFLX[4];
        p.setCol(1);
        p.setRow(1);
        w.AUSWAHLLISTEN(4);
        EXPECT_EQ(choices(w.engine(4).ELCBO(1)), c.sidesOfA);
        if (c.sidesOfB.isEmpty())
            continue;
        p.setRow(2);
        w.AUSWAHLLISTEN(4);
        EXPECT_EQ(choices(w.engine(4).ELCBO(1)), c.sidesOfB);
    }
}

TEST_F(WindowTest, ChoiceListsOfTheProjectionAndHydrographGrids)
{
    mdiEINGABE& w = window();
    // A-A gets four points and B-B only one, for the side lists further down. The second row of
    // the next grid stays without a label on purpose, to show how the record list treats it.
    fill(w, 0, {"0\tA-A\t\t1\t1\t1", "\t\t\t2\t2\t2", "\t\t\t3\t3\t3", "\t\t\t4\t4\t4", "1\tB-B\t\t1\t1\t1"});
    fill(w, 1, {"\tB1\t\t1\t1\t1", "\t\t\t\t\t"});
    fill(w, 5, {"\tGWM2\tx\t0\t\t\t\t\t\t", "\tGWM1\t\t0\t\t\t\t\t\t", "\t\t\t0\t\t\t\t\t\t"});
    fill(w, 4, {"A-A\t\t\tTESKARO\t", "B-B\t\t\tMILVANE\t", "\t\t\t\t", "A-A\t\t\tKeine\t"});
    w.ERGAENZEN();
    ui::FlexGrid& p = *w.msgFLX[4];
    auto at = [&](ui::FlexGrid& g, int r, int c) {
        g.setRow(r);
        g.setCol(c);
    };
    at(p, 1, 4);
    w.AUSWAHLLISTEN(4);
    // The kind in column 3 decides which grid the record list is taken from. It holds the rows
    // entered in this window, not the sibling's labels, and a row without a label keeps its place
    // as an empty entry.
    EXPECT_EQ(choices(w.engine(4).ELCBO(4)), (QStringList{"B1", ""}));
    at(p, 2, 4);
    w.AUSWAHLLISTEN(4);
    // For MILVANE an entry joins label and series with a comma and a blank. Missing parts stay
    // empty but the separator remains, so the third row appears as ", ".
    EXPECT_EQ(choices(w.engine(4).ELCBO(4)), (QStringList{"GWM2, x", "GWM1, ", ", "}));
    at(p, 4, 4);
    w.AUSWAHLLISTEN(4); // "Keine": nothing changes, no box
    EXPECT_EQ(choices(w.engine(4).ELCBO(4)), (QStringList{"GWM2, x", "GWM1, ", ", "}));
    at(p, 3, 4);
    // Row 3 has no kind, so no list can be chosen and a message comes instead. The reply has to be
    // queued before the call that raises it.
    Responder::get().message("HINWEIS", "Treffen Sie zuerst in der Spalte KEN eine Auswahl,\nerst dann", ui::vbOK,
                             ui::vbOKOnly);
    w.AUSWAHLLISTEN(4);
    // Sides: a section with points 0..3 offers 0..2; one point or none offers 0.
    at(p, 1, 1);
    w.AUSWAHLLISTEN(4);
    EXPECT_EQ(choices(w.engine(4).ELCBO(1)), (QStringList{"0", "1", "2"}));
    at(p, 2, 1);
    w.AUSWAHLLISTEN(4);
    EXPECT_EQ(choices(w.engine(4).ELCBO(1)), QStringList{"0"});
    at(p, 3, 1);
    Responder::get().message("HINWEIS", "Wählen Sie zuerst eine Schnittnummer,", ui::vbOK);
    w.AUSWAHLLISTEN(4);
    at(p, 3, 0);
    w.AUSWAHLLISTEN(4);
    // Each section label is offered once, although A-A covers four rows of the section grid.
    EXPECT_EQ(choices(w.engine(4).ELCBO(0)), (QStringList{"A-A", "B-B"}));

    // Series of the MILVANE record chosen in the row.
    ui::FlexGrid& h = *w.msgFLX[5];
    at(h, 1, 2);
    w.AUSWAHLLISTEN(5);
    // The series come from the sibling's record, not from the grid: the x typed beside GWM2 is not
    // among them.
    EXPECT_EQ(choices(w.engine(5).ELCBO(2)), (QStringList{"Porenwasserdruck", "Wassermenge"}));
    at(h, 2, 2);
    w.AUSWAHLLISTEN(5);
    EXPECT_EQ(choices(w.engine(5).ELCBO(2)), QStringList{"Wasserstand"});
    at(h, 3, 2);
    Responder::get().message("HINWEIS", "Wählen Sie zuerst einen Datensatz in der Spalte Kennzeichnung,", ui::vbOK);
    w.AUSWAHLLISTEN(5);
    // A double click builds the list before the editor opens with it.
    at(h, 1, 2);
    w.msgFLX_DblClick(5);
    ASSERT_FALSE(w.cboFLX[5]->isHidden());
    EXPECT_EQ(w.cboFLX[5]->count(), 2);
    EXPECT_EQ(w.cboFLX[5]->itemText(1), QStringLiteral("Wassermenge"));
}

TEST_F(WindowTest, TheOutputKindSwitchesTheSectionTabs)
{
    build(ohneZep());
    mdiEINGABE& w = window();
    // Index 0 leaves only the first and the last tab enabled.
    w.cboBOS->setListIndex(0);
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(w.SSTab->TabEnabled(t), t == 0 || t == 7) << t;
    // Index 1 enables every tab, including ZEP's, whose sibling is missing in this setup.
    w.cboBOS->setListIndex(1);
    for (int t = 0; t < 8; ++t)
        EXPECT_TRUE(w.SSTab->TabEnabled(t)) << t;
    // A stored plan-only record switches them off when it opens.
    mdiEINGABE& w3 = window();
    w3.OEFFNEN(3);
    EXPECT_EQ(w3.cboBOS->ListIndex(), 0);
    for (int t = 1; t <= 6; ++t)
        EXPECT_FALSE(w3.SSTab->TabEnabled(t)) << t;
    EXPECT_TRUE(w3.SSTab->TabEnabled(7));
}

TEST_F(WindowTest, TheLabelCheckKeepsTheFocusInAnEmptyLabel)
{
    struct Case {
        int16_t sprache;
        const char* title;
        const char* text;
    };
    for (const Case& c :
         {Case{3, "Datenfehler", "Datensatzkennzeichnung fehlt!"}, Case{1, "Data error", "File name is missing!"}}) {
        data::runState().SPRACHE = c.sprache;
        mdiEINGABE& w = window();
        // Blanks alone count as an empty label. The check only judges the text and does not trim
        // it, as the unchanged two blanks below show.
        w.txtKEN->setText(QStringLiteral("  "));
        Responder::get().message(c.title, c.text, ui::vbOK, ui::vbOKOnly | ui::vbExclamation);
        bool cancel = false;
        w.txtKEN_Validate(cancel);
        EXPECT_TRUE(cancel);
        EXPECT_EQ(w.txtKEN->text(), QStringLiteral("  "));
        w.txtKEN->setText(QStringLiteral("X"));
        cancel = false;
        w.txtKEN_Validate(cancel);
        EXPECT_FALSE(cancel);
    }
    // Through the focus: leaving the empty box brings the focus back.
    data::runState().SPRACHE = 3;
    mdiEINGABE& w = window();
    QApplication::setActiveWindow(&w);
    w.activateWindow();
    w.txtKEN->setFocus();
    QApplication::processEvents();
    // Some platforms grant no focus to a test window; the rest would then prove nothing, so the
    // test is skipped.
    if (QApplication::focusWidget() != w.txtKEN)
        GTEST_SKIP() << "no focus on this platform";
    w.txtKEN->setText(QString());
    Responder::get().message("Datenfehler", "Datensatzkennzeichnung fehlt!", ui::vbOK);
    w.txtKOM->setFocus(Qt::TabFocusReason);
    // The events have to be processed before looking, so that a focus change still waiting in the
    // queue can take effect.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.txtKEN);
}

TEST_F(WindowTest, KeysOfTheWindow)
{
    mdiEINGABE& w = window();
    w.txtKEN->setText(QStringLiteral("X"));
    int panel = 0, quits = 0;
    // The commands are replaced by recorders, so a key shows up as a number or a count and nothing
    // is saved or closed.
    befehle.panel = [&](int p) { panel = p; };
    befehle.quit = [&] { ++quits; };
    // sendEvent delivers the key directly to the widget and returns after it has been handled, so
    // the focus plays no part here.
    auto press = [](QWidget* to, int key, Qt::KeyboardModifiers mods, const QString& text) {
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(to, &e);
    };
    // The keypad's decimal key types the locale's separator; the main
    // keyboard's point stays a point.
    w.txtRWMIN->setText(QStringLiteral("12"));
    w.txtRWMIN->end(false);
    press(w.txtRWMIN, Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
    EXPECT_EQ(w.txtRWMIN->text(), QStringLiteral("12,"));
    press(w.txtRWMIN, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
    EXPECT_EQ(w.txtRWMIN->text(), QStringLiteral("12,."));
    // The separator is looked up at each key press, not once at the start: in the same open window
    // the keypad's comma now types a point.
    data::runState().DEZIMALPUNKT = QStringLiteral(".");
    press(w.txtRWMIN, Qt::Key_Comma, Qt::KeypadModifier, QStringLiteral(","));
    EXPECT_EQ(w.txtRWMIN->text(), QStringLiteral("12,.."));

    // Save and quit come after the key has been handled (they unload the
    // window the key is in).
    press(w.txtKOM, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    // Still 0 directly after the key: the command waits in the event queue and runs only in
    // processEvents, where it arrives as 8.
    EXPECT_EQ(panel, 0);
    QApplication::processEvents();
    EXPECT_EQ(panel, 8);
    press(w.msgFLX[2], Qt::Key_Q, Qt::AltModifier, QStringLiteral("q"));
    QApplication::processEvents();
    EXPECT_EQ(quits, 1);
    press(w.msgFLX[2], Qt::Key_S, Qt::NoModifier, QStringLiteral("s"));
    QApplication::processEvents();
    EXPECT_EQ(quits, 1);
    // A save by key that closes the window leaves nothing dangling.
    befehle.panel = [&](int) { windows.clear(); };
    press(w.txtKOM, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13"));
    QApplication::processEvents();
    EXPECT_TRUE(windows.empty());
}

TEST_F(WindowTest, CopyAndPasteKeysActOnTheFocusedGridOnly)
{
    mdiEINGABE& w = window();
    fill(w, 6, {"\tPM1\tx\t1\t2\t3", "\t\t\t\t\t"});
    w.txtKEN->setText(QStringLiteral("X"));
    QApplication::setActiveWindow(&w);
    w.msgFLX[6]->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != w.msgFLX[6])
        GTEST_SKIP() << "no focus on this platform";
    w.msgFLX[6]->setRow(1);
    w.msgFLX[6]->setCol(1);
    QKeyEvent c(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    QCoreApplication::sendEvent(w.msgFLX[6], &c);
    EXPECT_EQ(sys::clipboardText(), QStringLiteral("PM1"));
    // Only the row changes and column 1 stays current, so the paste lands in cell (2, 1).
    w.msgFLX[6]->setRow(2);
    QKeyEvent v(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QCoreApplication::sendEvent(w.msgFLX[6], &v);
    EXPECT_EQ(w.msgFLX[6]->TextMatrix(2, 1), QStringLiteral("PM1"));
}

TEST_F(WindowTest, MouseKeysAndButtonsReachTheGridEngines)
{
    mdiEINGABE& w = window();
    w.txtKEN->setText(QStringLiteral("X"));
    // Mouse events go to the viewport, the widget that receives them in a Qt scroll area, at the
    // centre of the cell's rectangle.
    auto mouse = [](ui::FlexGrid* g, QEvent::Type t, int row, int col) {
        const QPoint p = g->cellRect(row, col).center();
        QMouseEvent e(t, QPointF(p), QPointF(g->viewport()->mapToGlobal(p)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(g->viewport(), &e);
    };
    auto key = [](QWidget* to, int k, const QString& text) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(to, &e);
    };
    // Point marks: a typed key opens the editor with it, Enter writes the cell.
    w.SSTab->setTab(7);
    QApplication::processEvents();
    mouse(w.msgFLX[6], QEvent::MouseButtonPress, 1, 1);
    mouse(w.msgFLX[6], QEvent::MouseButtonRelease, 1, 1);
    EXPECT_EQ(w.msgFLX[6]->Col(), 1);
    key(w.msgFLX[6], Qt::Key_P, QStringLiteral("P"));
    ASSERT_FALSE(w.txtFLX[6]->isHidden());
    // Moves the cursor behind the P and drops any selection, so the next key appends and gives P1
    // instead of replacing the P.
    w.txtFLX[6]->end(false);
    key(w.txtFLX[6], Qt::Key_1, QStringLiteral("1"));
    key(w.txtFLX[6], Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(w.txtFLX[6]->isHidden());
    EXPECT_EQ(w.msgFLX[6]->TextMatrix(1, 1), QStringLiteral("P1"));

    // Projections: a double click on the record column of a row without a
    // kind asks for the kind first.
    fill(w, 4, {"\t\t\t\t"});
    w.SSTab->setTab(5);
    QApplication::processEvents();
    // Press and release make cell (1, 4) current before the double click, as with a real mouse.
    mouse(w.msgFLX[4], QEvent::MouseButtonPress, 1, 4);
    mouse(w.msgFLX[4], QEvent::MouseButtonRelease, 1, 4);
    Responder::get().message("HINWEIS", "Treffen Sie zuerst", ui::vbOK);
    mouse(w.msgFLX[4], QEvent::MouseButtonDblClick, 1, 4);
    // No reply left over means that the message was really shown; the choice box is open
    // afterwards all the same.
    EXPECT_EQ(Responder::get().pending(), 0);
    EXPECT_FALSE(w.cboFLX[4]->isHidden());
}

TEST_F(WindowTest, TheTabControlStaysCentredBelowTheHeader)
{
    mdiEINGABE& w = window();
    // The same window is laid out twice, the second time narrower, so the position has to follow
    // each resize.
    for (int width : {1400, 1000}) {
        w.resize(width, 800);
        QApplication::processEvents();
        const double h = ui::heightTwips(w.fraKEN);
        // All distances hang on the header's height h. With h = 1000 twips the tab control starts
        // at 1500 and the header at 1500 - 1150 = 350; the header ends at 1350, which leaves a gap
        // of 150. The tolerance of 15 twips is one pixel at 96 dpi and absorbs rounding to whole
        // pixels.
        EXPECT_NEAR(ui::topTwips(w.SSTab), 1.5 * h, 15);
        EXPECT_NEAR(ui::leftTwips(w.SSTab), (ui::widthTwips(&w) - ui::widthTwips(w.SSTab)) / 2, 15);
        EXPECT_NEAR(ui::topTwips(w.fraKEN), ui::topTwips(w.SSTab) - 1.15 * h, 15);
        EXPECT_NEAR(ui::leftTwips(w.fraKEN), ui::leftTwips(w.SSTab), 15);
    }
}

} // namespace
