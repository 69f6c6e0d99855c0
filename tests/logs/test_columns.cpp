#include "test_columns_fixture.h"

#include <QFile>
#include <functional>

namespace {

using Glied = void (clsPROFIL::*)(clsDATEN&, ByRef<int16_t>, const data::Opt&);

vb::Variant v(double d) { return vb::Variant(d); }
vb::Variant t(const char* s) { return vb::Variant(QString::fromUtf8(s)); }
vb::Variant i16(int i) { return vb::Variant(int16_t(i)); }

constexpr ui::Rgb kRot = 0x0000FF;  // palette 12
constexpr ui::Rgb kBlau = 0xFF0000; // palette 9

// Every side column with its table and the columns of a row after ID and I1.
struct Saeule {
    const char* name;
    Glied glied;
    const char* tabelle;
    const char* spalten;
    // A row at a depth (values beside it of the row's kind).
    std::function<vb::VariantList(double tiefe)> werte;
};

const std::vector<Saeule>& alleSaeulen()
{
    static const std::vector<Saeule> s = {
        {"PROBEN", &clsPROFIL::PROBEN, "E4", "GUETE BEZ TUKP HPK ENTVERF PF PS PG PPX PPY D04",
         [](double d) {
             return vb::VariantList{t("GK 2"), t("P1"), v(d), v(d - 0.3), i16(0), v(70),
                                    v(20),     v(10),   v(0), v(0),       v(50)};
         }},
        {"GRUNDWASSER", &clsPROFIL::GRUNDWASSER, "E3", "GTYP TGW GWDATUM",
         [](double d) {
             return vb::VariantList{i16(1), v(d), vb::Variant::date(vb::dateSerial(2023, 3, 7))};
         }},
        {"BOHRUNG", &clsPROFIL::BOHRUNG, "E8", "VTB VERF DBL",
         [](double d) {
             return vb::VariantList{v(d), t("Schnecke"), v(178)};
         }},
        {"VERROHRUNG", &clsPROFIL::VERROHRUNG, "E7", "VTV VTYP DPR MAT",
         [](double d) {
             return vb::VariantList{v(d), t("Schutzrohr"), v(178), t("Stahl")};
         }},
        {"STANDARDSONDE", &clsPROFIL::STANDARDSONDE, "E6", "STYP VTS N15 N30",
         [](double d) {
             return vb::VariantList{i16(1), v(d), v(8), v(17)};
         }},
        {"TASCHENPENETROMETER", &clsPROFIL::TASCHENPENETROMETER, "E5", "VTT MX SX",
         [](double d) {
             return vb::VariantList{v(d), v(140), v(15)};
         }},
        {"BILDSAMKEIT", &clsPROFIL::BILDSAMKEIT, "E9", "VTBI W WP WL",
         [](double d) {
             return vb::VariantList{v(d), v(24), v(19), v(34)};
         }},
        {"KORNVERTEILUNG", &clsPROFIL::KORNVERTEILUNG, "E4", "GUETE BEZ TUKP HPK ENTVERF PF PS PG PPX PPY D04",
         [](double d) {
             return vb::VariantList{t("GK 2"), t("P1"), v(d), v(d - 0.3), i16(0), v(70),
                                    v(20),     v(10),   v(0), v(0),       v(50)};
         }},
        {"PRESSIOMETER", &clsPROFIL::PRESSIOMETER, "E10", "VTP EP PL",
         [](double d) {
             return vb::VariantList{v(d), v(120), v(14)};
         }},
        {"FLACHDILATOMETER", &clsPROFIL::FLACHDILATOMETER, "E11", "VTF IND KD ED",
         [](double d) {
             return vb::VariantList{v(d), v(2.1), v(4.5), v(28)};
         }},
    };
    return s;
}

} // namespace

class SpaltenTest : public SaeulenTest {
protected:
    void reihe(const Saeule& s, int bohrung, int nr, double tiefe)
    {
        vb::VariantList w{vb::Variant(int32_t(bohrung)), i16(nr)};
        w.append(s.werte(tiefe));
        zeile(QString::fromLatin1(s.tabelle), QStringLiteral("ID I1 ") + QString::fromLatin1(s.spalten), w);
    }
    void zeichnen(const Saeule& s, int16_t sg = 6, float x = X0)
    {
        (profil.get()->*s.glied)(tabelle(QString::fromLatin1(s.tabelle)), sg, x);
    }
};

// ---- what every side column shares -------------------------------------------------

TEST_F(SpaltenTest, EmptyTableDrawsNothingNotEvenItsHeading)
{
    for (const Saeule& s : alleSaeulen()) {
        SCOPED_TRACE(s.name);
        reihe(s, 2, 0, 1.5); // another borehole's rows
        log();
        profil->EROK(0.5f);
        zeichnen(s);
        EXPECT_TRUE(prims().empty()) << texte().join(u'|').toStdString();
        EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
    }
}

TEST_F(SpaltenTest, EveryColumnDrawsItsHeadingArrowAndLabelsFromTheRowsThatExist)
{
    // Reading numbers 2 and 5 only: the numbers without a row are no
    // readings at the ground line (no label of height EH 100).
    const std::map<QString, QString> titel = {
        {"PROBEN", "Proben"},
        {"GRUNDWASSER", "GW"},
        {"BOHRUNG", "Bohrverfahren"},
        {"VERROHRUNG", "Verrohrung"},
        {"STANDARDSONDE", "Standardsonde"},
        {"TASCHENPENETROMETER", "Taschenpenetrometer"},
        {"BILDSAMKEIT", "Bildsamkeit"},
        {"KORNVERTEILUNG", "Kornverteilung"},
        {"PRESSIOMETER", "Pressiometer"},
        {"FLACHDILATOMETER", "Flachdilatometer"},
    };
    for (const Saeule& s : alleSaeulen()) {
        SCOPED_TRACE(s.name);
        tes->execute(QStringLiteral("DELETE FROM [%1]").arg(QString::fromLatin1(s.tabelle)));
        reihe(s, 1, 2, 1.0);
        reihe(s, 1, 5, 2.5);
        log();
        zeichnen(s);
        const QStringList tx = texte();
        EXPECT_EQ(text(titel.at(QString::fromLatin1(s.name))).size(), 1u) << tx.join(u'|').toStdString();
        EXPECT_TRUE(tx.contains(QStringLiteral("99.00"))) << tx.join(u'|').toStdString();
        EXPECT_TRUE(tx.contains(QStringLiteral("97.50"))) << tx.join(u'|').toStdString();
        EXPECT_FALSE(tx.contains(QStringLiteral("100.00"))) << tx.join(u'|').toStdString();
        EXPECT_TRUE(tx.contains(QStringLiteral("z"))); // the depth arrow
        // The axis runs from the ground line (30 mm) to the deeper reading and no further.
        EXPECT_TRUE(linie(X0, 30, X0, pt(1.0))) << linienText().toStdString();
        EXPECT_TRUE(linie(X0, pt(1.0), X0, pt(2.5))) << linienText().toStdString();
        EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
    }
}

TEST_F(SpaltenTest, FontSizeZeroBecomesEightAndTheDefaultXIsTheMiddleOfTheWindow)
{
    const Saeule& s = alleSaeulen()[4]; // standard penetration
    reihe(s, 1, 0, 2.0);
    log();
    int16_t sg = 0;
    profil->STANDARDSONDE(tabelle(QStringLiteral("E6")), sg);
    EXPECT_EQ(sg, 8);
    // The axis at x 100, the leader of the depth label 1.5 mm left of it
    // at the reading's depth (2 m: 20 mm below the ground line).
    EXPECT_TRUE(linie(100, 30, 100, 50)) << linienText().toStdString();
    EXPECT_TRUE(linie(100, 50, 98.5f, 50));
    // Heading 12 mm left of the axis, 3h = 9.6 mm above the ground line, bold 9 pt.
    const auto kopf = text(QStringLiteral("Standardsonde"));
    ASSERT_EQ(kopf.size(), 1u);
    EXPECT_NEAR(kopf[0].ux1, 88, 0.3);
    EXPECT_NEAR(kopf[0].uy1, 30 - 9.6, 0.3);
    EXPECT_TRUE(pic->textFont(kopf[0].font).bold);
}

TEST_F(SpaltenTest, MissingBoreholeDatabaseIsSaidOnceAndNothingIsReadFromTheProjectTables)
{
    tes.reset();
    ASSERT_TRUE(QFile::remove(teskaroPfad));
    // The project has tables E3 and E4 as well; they are not the borehole's.
    cnn->execute(QStringLiteral("INSERT INTO [E4] ([ID],[I1]) VALUES (1,0)"));
    cnn->execute(QStringLiteral("INSERT INTO [E3] ([ID],[I1],[I2]) VALUES (1,0,0)"));
    log();
    profil->PROBEN(tabelle(QStringLiteral("E4")), int16_t(6), X0);
    profil->GRUNDWASSER(tabelle(QStringLiteral("E3")), int16_t(6), X0);
    profil->KORNVERTEILUNG(tabelle(QStringLiteral("E4")), int16_t(6), X0);
    EXPECT_TRUE(prims().empty());
    ASSERT_EQ(boxen.boxes.size(), 1) << boxen.summary().toStdString();
    EXPECT_EQ(boxen.boxes[0].title, QStringLiteral("HINWEIS"));
    EXPECT_TRUE(boxen.boxes[0].text.contains(QStringLiteral("TESKARO")));
}

TEST_F(SpaltenTest, SamplesAndGrainSizesShareOneAccessorThatStaysTheCallers)
{
    const Saeule& s = alleSaeulen()[0];
    reihe(s, 1, 0, 1.2);
    reihe(s, 1, 1, 3.5);
    log();
    clsDATEN& dat = tabelle(QStringLiteral("E4"));
    profil->PROBEN(dat, int16_t(6), 40.0f);
    const size_t proben = prims().size();
    profil->KORNVERTEILUNG(dat, int16_t(6), 90.0f);
    EXPECT_GT(prims().size(), proben);
    EXPECT_EQ(text(QStringLiteral("Kornverteilung")).size(), 1u);
    // The caller's accessor still answers after both columns.
    int16_t mini = -1, maxi = -1, an = -1;
    dat.INDEX(mini, maxi, an, QStringLiteral("I1"));
    EXPECT_EQ(an, 2);
    pic->Cls();
    profil->PROBEN(dat, int16_t(6), 40.0f);
    EXPECT_EQ(prims().size(), proben);
    EXPECT_TRUE(boxen.boxes.isEmpty()) << boxen.summary().toStdString();
}

TEST_F(SpaltenTest, LabelsOfCloseReadingsArePushedInTheDepthDirectionOfThePicture)
{
    // Two readings 0.1 m (1 mm) apart at SG 6 (h 2.4 mm): the second label
    // lies 2.4 mm beyond the first, its leader bends to it from its own depth.
    const Saeule& s = alleSaeulen()[5]; // pocket penetrometer
    for (int oy : {1, -1}) {
        SCOPED_TRACE(oy);
        tes->execute(QStringLiteral("DELETE FROM [E5]"));
        reihe(s, 1, 0, 2.0);
        reihe(s, 1, 1, 2.1);
        log(oy);
        zeichnen(s);
        EXPECT_TRUE(linie(X0, 50, X0 - 1.5f, 50)) << linienText().toStdString();
        EXPECT_TRUE(linie(X0, 51, X0 - 1.5f, 52.4f)) << linienText().toStdString();
        EXPECT_TRUE(linie(X0 - 1.5f, 52.4f, X0 - 5, 52.4f));
        // A first reading closer to the ground than h: one block below the ground line.
        tes->execute(QStringLiteral("DELETE FROM [E5]"));
        reihe(s, 1, 0, 0.1);
        log(oy);
        zeichnen(s);
        EXPECT_TRUE(linie(X0, 31, X0 - 1.5f, 32.4f)) << linienText().toStdString();
    }
}

TEST_F(SpaltenTest, AValueThatCannotBeReadEndsTheColumnBeforeAnythingIsDrawn)
{
    struct Fall {
        const char* name;
        const char* tabelle;
        const char* spalte; // set to a text no number or date reads from
    };
    const Fall faelle[] = {
        {"PROBEN", "E4", "TUKP"},        {"GRUNDWASSER", "E3", "GWDATUM"}, {"STANDARDSONDE", "E6", "STYP"},
        {"KORNVERTEILUNG", "E4", "D04"}, {"VERROHRUNG", "E7", "DPR"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Saeule* s = nullptr;
        for (const Saeule& k : alleSaeulen())
            if (QLatin1String(k.name) == QLatin1String(f.name))
                s = &k;
        ASSERT_TRUE(s);
        tes->execute(QStringLiteral("DELETE FROM [%1]").arg(QString::fromLatin1(f.tabelle)));
        reihe(*s, 1, 0, 1.0);
        reihe(*s, 1, 1, 2.0);
        tes->execute(QStringLiteral("UPDATE [%1] SET [%2]='viel' WHERE [I1]=1")
                         .arg(QString::fromLatin1(f.tabelle), QString::fromLatin1(f.spalte)));
        log();
        boxen.boxes.clear();
        zeichnen(*s);
        EXPECT_TRUE(prims().empty()) << texte().join(u'|').toStdString();
        ASSERT_EQ(boxen.boxes.size(), 1) << boxen.summary().toStdString();
        EXPECT_EQ(boxen.boxes[0].title, QStringLiteral("Datenfehler"));
        EXPECT_TRUE(boxen.boxes[0].text.contains(QString::fromLatin1(f.spalte)));
    }
}

namespace {

// A screen surface whose texts fail with a run-time error.
class TextFehlerFlaeche : public clsGRAFIK {
public:
    void TEXT(float, float, const QString&, int16_t, int16_t, int16_t, int16_t) override
    {
        vb::raise(vb::errInvalidCall);
    }
};

} // namespace

TEST_F(SpaltenTest, AFailingStatementShowsTheColumnsBoxOkGoesOnCancelLeaves)
{
    const Saeule& s = alleSaeulen()[4]; // standard penetration
    reihe(s, 1, 0, 2.0);
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok);
        log();
        TextFehlerFlaeche flaeche;
        einrichten(flaeche);
        clsPROFIL p;
        p.EclsBILD(&flaeche);
        p.EYB(12);
        boxen.boxes.clear();
        boxen.answerOk(ok);
        p.STANDARDSONDE(tabelle(QStringLiteral("E6")), int16_t(6), X0);
        const QString titel = QStringLiteral("clsPROFIL, STANDARDSONDE");
        if (ok) {
            // Heading, depth label and value text fail in the column itself;
            // the depth arrow and the scale show boxes of their own; the lines
            // are all drawn.
            EXPECT_EQ(boxen.count(titel), 3) << boxen.summary().toStdString();
            EXPECT_EQ(boxen.count(QStringLiteral("clsPROFIL, TIEFENPFEIL")), 2);
            EXPECT_EQ(boxen.count(QStringLiteral("clsPROFIL, MSKALA")), 3);
            EXPECT_TRUE(linie(X0, 30, X0, 50));
            EXPECT_TRUE(linie(X0, 50, X0 + 17 / 1.0f, 50)) << linienText().toStdString(); // 0..20 over 20 mm
        } else {
            ASSERT_EQ(boxen.boxes.size(), 1) << boxen.summary().toStdString();
            EXPECT_EQ(boxen.boxes[0].title, titel);
            EXPECT_TRUE(nur(Kind::Line).empty()) << linienText().toStdString();
        }
    }
    boxen.answerOk(true);
}
