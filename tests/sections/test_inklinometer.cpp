#include "SectionFixture.h"

#include "data/Schema.h"
#include "data/clsDATEN.h"
#include "platform/vb/Errors.h"
#include "sections/Inklinometer.h"
#include "sections/Schnittgeometrie.h"

#include <cmath>
#include <numbers>

using sections::Inklinometermessungen;
using Ergebnis = sections::Inklinometermessungen::Ergebnis;

namespace {
constexpr double kGrad = std::numbers::pi / 180.0;
}

// A small ZEP.mdb of its own in place of the sample's.
class InklinometerTest : public SectionTest {
protected:
    void SetUp() override
    {
        SectionTest::SetUp();
        ASSERT_TRUE(QFile::remove(sibling(QStringLiteral("ZEP"))));
        data::createDatabase(sibling(QStringLiteral("ZEP")), data::DbKind::Zep);
        zep.open(sibling(QStringLiteral("ZEP")));
        // V'1: vertical; measurements 10, 11, 12 (groups 0, 0, 1) and 13 without an
        // E3 row; the readings of 12 have a gap at LFDNR 2.
        ins("E1", "ID,KEN", {0, "VORLAGE"});
        ins("E1", "ID,KEN", {1, "V'1"});
        ins("E2", "ID,ITYP,BEZPKT", {1, "Vertikalinklinometer", "Fußpunkt"});
        const double tage[] = {45000, 45030, 45090};
        for (int i = 0; i < 3; ++i) {
            ins("E3", "ID,MNR,DATUM,ABSCHNITT,AL,KOV", {1, 10 + i, tage[i], i < 2 ? 0 : 1, 0.0, 305.5});
            ins("E5", "ID,LFDMNR,MNR", {1, i, 10 + i});
        }
        ins("E5", "ID,LFDMNR,MNR", {1, 3, 13});
        // Directions along the bearing 60, across it, against it.
        const double richtung[] = {60, 150, 240, 60};
        for (int m = 10; m <= 12; ++m)
            for (int j = 0; j < 4; ++j) {
                if (m == 12 && j == 2)
                    continue;
                ins("A2", "ID,MNR,LFDNR,Z,R,U,ALHV", {1, m, j, 305.0 - j, 0.002 * (m - 9), 0.0, richtung[j]});
            }
        // H1: horizontal, tube direction 30 in the first measurement only.
        ins("E1", "ID,KEN", {2, "H1"});
        ins("E2", "ID,ITYP,BEZPKT", {2, "Horizontalinklinometer", "Kopfpunkt"});
        ins("E3", "ID,MNR,DATUM,ABSCHNITT,AL,KOV", {2, 0, 45000.5, 0, 30.0, 300.25});
        ins("E3", "ID,MNR,DATUM,ABSCHNITT,AL,KOV", {2, 1, 45040.0, 0, 90.0, 300.25});
        ins("E5", "ID,LFDMNR,MNR", {2, 0, 0});
        ins("E5", "ID,LFDMNR,MNR", {2, 1, 1});
        for (int m = 0; m < 2; ++m)
            for (int j = 0; j < 3; ++j)
                ins("A2", "ID,MNR,LFDNR,Z,R,U,ALHV", {2, m, j, 2.0 * j, 0.0, -0.001 * j * m, 0.0});
        // E3: a record whose only measurement has no readings.
        ins("E1", "ID,KEN", {3, "LEER"});
        ins("E3", "ID,MNR,DATUM,ABSCHNITT,AL,KOV", {3, 0, 45000.0, 0, 0.0, 0.0});
        ins("E5", "ID,LFDMNR,MNR", {3, 0, 0});
    }
    void TearDown() override
    {
        zep.close();
        SectionTest::TearDown();
    }
    void ins(const char* tabelle, const char* spalten, const vb::VariantList& werte)
    {
        QStringList marks;
        for (int i = 0; i < werte.size(); ++i)
            marks << QStringLiteral("?");
        QStringList cols = QString::fromLatin1(spalten).split(u',');
        for (QString& c : cols)
            c = u'[' + c + u']';
        zep.execute(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                        .arg(QString::fromLatin1(tabelle), cols.join(u','), marks.join(u',')),
                    werte);
    }
    db::Connection zep;
};

TEST_F(InklinometerTest, VerticalDisplacementsAlongTheSection)
{
    Inklinometermessungen m;
    const double b = 60 * kGrad;
    ASSERT_EQ(m.lesen(QStringLiteral("V'1"), 1, b), Ergebnis::Gelesen);
    ASSERT_EQ(m.AN(), 3); // measurement 13 has no E3 row
    EXPECT_EQ(m.messung(0).MNR, 10);
    EXPECT_EQ(m.messung(2).MNR, 12);
    EXPECT_DOUBLE_EQ(m.messung(1).DATUM, 45030);
    EXPECT_FLOAT_EQ(m.KOV, 305.5f);
    EXPECT_EQ(m.BEZPKT, QStringLiteral("Fußpunkt"));
    ASSERT_EQ(m.anzahlGruppen(), 2);
    EXPECT_EQ(m.gruppenStart(1), 2);
    EXPECT_EQ(m.gruppeVon(1), 0);
    EXPECT_EQ(m.gruppeVon(2), 1);

    // R = 2 mm times the measurement index + 1; its component along the bearing.
    const sections::InkMessung& erste = m.messung(0);
    ASSERT_EQ(erste.ablesungen.size(), 4);
    EXPECT_NEAR(erste.ablesungen.at(0).D, 2.0, 1e-4);
    EXPECT_NEAR(erste.ablesungen.at(1).D, 0.0, 1e-4);
    EXPECT_NEAR(erste.ablesungen.at(2).D, -2.0, 1e-4);
    EXPECT_FLOAT_EQ(erste.ablesungen.at(3).Z, 302.0f);
    EXPECT_FLOAT_EQ(erste.ablesungen.at(1).RI, 150.0f);

    // The gap in measurement 12's reading numbers is no reading.
    const sections::InkMessung& dritte = m.messung(2);
    EXPECT_EQ(dritte.ablesungen.size(), 3);
    EXPECT_EQ(dritte.ersteAblesung(), 0);
    EXPECT_EQ(dritte.letzteAblesung(), 3);
    EXPECT_EQ(dritte.ablesung(2), nullptr);
    ASSERT_NE(dritte.ablesung(3), nullptr);
    EXPECT_NEAR(dritte.ablesung(3)->D, 6.0, 1e-4);

    // Bounds-checked: beyond the set is error 9, not another element.
    for (int i : {-1, 3}) {
        try {
            m.messung(i);
            FAIL() << i;
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.number(), vb::errSubscript);
        }
    }
    EXPECT_THROW(m.gruppenStart(2), vb::RuntimeError);
}

TEST_F(InklinometerTest, HorizontalTubeDirectionFromTheFirstMeasurement)
{
    Inklinometermessungen m;
    // Bearing 90: cos(30 - 90) = 0.5 for every measurement, although the
    // second one says 90.
    ASSERT_EQ(m.lesen(QStringLiteral("H1"), 0, 90 * kGrad), Ergebnis::Gelesen);
    ASSERT_EQ(m.AN(), 2);
    EXPECT_EQ(m.anzahlGruppen(), 1);
    EXPECT_EQ(m.BEZPKT, QStringLiteral("Kopfpunkt"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(m.messung(i).ablesungen.at(2).Z, 2.0, 1e-5) << i;
        EXPECT_NEAR(m.messung(i).ablesungen.at(2).D, -2.0 * i, 1e-5) << i;
    }
    // Another ITYP reads the positions alone.
    ASSERT_EQ(m.lesen(QStringLiteral("H1"), 5, 90 * kGrad), Ergebnis::Gelesen);
    EXPECT_FLOAT_EQ(m.messung(1).ablesungen.at(2).Z, 4.0f);
    EXPECT_FLOAT_EQ(m.messung(1).ablesungen.at(2).D, 0.0f);
}

TEST_F(InklinometerTest, UnknownLabelsAndMeasurementsWithoutReadingsAreSkipped)
{
    Inklinometermessungen m;
    EXPECT_EQ(m.lesen(QStringLiteral("INK9"), 1, 0), Ergebnis::NichtGefunden);
    EXPECT_EQ(m.AN(), 0);
    // Not the template row with ID 0, and quotes cannot reach the SQL.
    EXPECT_EQ(m.lesen(QString(), 1, 0), Ergebnis::NichtGefunden);
    EXPECT_EQ(m.lesen(QStringLiteral("V' OR ''='"), 1, 0), Ergebnis::NichtGefunden);
    EXPECT_EQ(m.lesen(QStringLiteral("LEER"), 1, 0), Ergebnis::KeineMessungen);
    EXPECT_EQ(m.AN(), 0);
    EXPECT_THROW(m.messung(0), vb::RuntimeError);
    // The labels are compared as the databases compare text.
    EXPECT_EQ(m.lesen(QStringLiteral("v'1"), 1, 0), Ergebnis::Gelesen);
}

TEST_F(InklinometerTest, MissingDatabaseIsNotReplacedByTheProjectTables)
{
    zep.close();
    ASSERT_TRUE(QFile::remove(sibling(QStringLiteral("ZEP"))));
    // The project's own E1 knows "GESAMT"; it must not stand in for ZEP's.
    Inklinometermessungen m;
    EXPECT_EQ(m.lesen(QStringLiteral("GESAMT"), 1, 0), Ergebnis::KeineDatenbank);
    EXPECT_EQ(m.AN(), 0);

    Responder::get().message(QStringLiteral("HINWEIS"), QStringLiteral("ZEP.mdb fehlt"), ui::vbOK);
    sections::FehlendeDatenbanken fehlend;
    fehlend.melden(QStringLiteral("ZEP"));
    fehlend.melden(QStringLiteral("ZEP")); // said once only
}

// The sample's inclinometers projected onto their sections.
TEST_F(SectionTest, SampleInclinometersOnTheirSections)
{
    clsDATEN e3;
    sections::SCHNITTPOLYGON s;
    ASSERT_TRUE(s.lesen(e3, 1));
    ASSERT_EQ(s.anzahlSeiten(), 1);
    clsDATEN e6;
    e6.ETABELLE(QStringLiteral("E6"));
    double rw = 0, hw = 0;
    ASSERT_TRUE(e6.DTVD(QStringLiteral("RW"), rw, QStringLiteral("I1"), int16_t(1)));
    ASSERT_TRUE(e6.DTVD(QStringLiteral("HW"), hw, QStringLiteral("I1"), int16_t(1)));
    sections::Projektion p;
    ASSERT_TRUE(sections::projizieren(s, 0, rw, hw, p));
    EXPECT_GT(p.L, 0);
    EXPECT_LT(p.L, s.laenge());
    Inklinometermessungen m;
    ASSERT_EQ(m.lesen(QStringLiteral("INK2"), 0, p.b), Ergebnis::Gelesen);
    EXPECT_EQ(m.AN(), 4);
    EXPECT_EQ(m.messung(3).ablesungen.size(), 31);

    // INK1 has two measurement groups.
    ASSERT_EQ(m.lesen(QStringLiteral("INK1"), 1, p.b), Ergebnis::Gelesen);
    ASSERT_EQ(m.AN(), 7);
    ASSERT_EQ(m.anzahlGruppen(), 2);
    EXPECT_EQ(m.gruppenStart(1), 5);
    EXPECT_EQ(m.messung(6).ablesungen.size(), 41);
    EXPECT_FLOAT_EQ(m.KOV, 311.5f);
}
