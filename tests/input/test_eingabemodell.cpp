// The record input model without its window: the seven grids read from one
// record's tables and written to another's, and the sibling databases read.

#include "InputFixture.h"

#include "data/clsDATEN.h"
#include "input/Eingabemodell.h"
#include "input/Eingabemodell_Speichern.h"

#include <map>

namespace {

// The model's grids and engines on a bare widget, with no window around them.
class Modell : public input::Eingabemodell {
public:
    explicit Modell(input::Hauptbefehle& befehle) : Eingabemodell(befehle)
    {
        const input::GitterLage lage{120, 120, 11700, 7500, 12000, 120, 2100, 450, 540};
        for (int i = 0; i < kGrids; ++i) {
            gitterBauen(i, input::Fenster::Eingabe, &seite, &seite, lage);
            gitterEinrichten(i, input::Fenster::Eingabe, 11);
        }
        ART_ = QStringList{QStringLiteral("Keine")};
    }
    ~Modell() override { modellFreigeben(); }

    bool lesen(Geschwister g) { return geschwisterLesen(g, false); }
    const QStringList& arten() const { return ART_; }

    // Record id's grid tables into the grids, the projections as the user reads them.
    bool laden(int32_t id)
    {
        input::modell::Ladelauf step(QStringLiteral("Datei/Öffnen"));
        input::modell::rasterLaden(msgFLX, tabellen(id), step);
        input::modell::projektionenDekodieren(msgFLX);
        return step.weiter();
    }
    // The grids into record id's grid tables.
    bool speichern(int32_t id)
    {
        input::modell::Speicherlauf step(QStringLiteral("OK"));
        input::modell::rasterSpeichern(msgFLX, tabellen(id), step);
        return step.ok();
    }

    void msgFLX_DblClick(int) override {}
    void msgFLX_KeyPress(int, int) override {}
    void msgFLX_Click(int) override {}
    void msgFLX_Scroll(int) override {}
    void msgFLX_MouseMove(int, int, int, float, float) override {}
    void picFLX_MouseMove(int, int, int, float, float) override {}
    void txtFLX_KeyPress(int, int) override {}
    void cmdH_Click(int) override {}
    void cmdW_Click(int) override {}

protected:
    void ereignis(const std::function<void()>& f) override { f(); }

private:
    input::modell::Tabelle tabellen(int32_t id)
    {
        return [this, id](const QString& name) -> clsDATEN& {
            std::unique_ptr<clsDATEN>& a = zugriffe_[name];
            if (!a) {
                a = std::make_unique<clsDATEN>();
                a->ETABELLE(name);
            }
            a->ESPIDW(id);
            return *a;
        };
    }

    QWidget seite;
    std::map<QString, std::unique_ptr<clsDATEN>> zugriffe_;
};

} // namespace

class ModellTest : public InputTest {
protected:
    // A record's rows of the grid tables, without its ID.
    QStringList datensatz(int id) const
    {
        QStringList out;
        for (const char* t : {"E3", "E4", "E5", "E6", "E7", "E8", "E10"}) {
            db::Recordset rs;
            rs.open(QStringLiteral("SELECT * FROM [%1] WHERE [ID]=%2").arg(QLatin1String(t)).arg(id), *cnn);
            for (; !rs.isEOF(); rs.MoveNext()) {
                QStringList cells{QLatin1String(t)};
                for (int c = 0; c < rs.fieldCount(); ++c)
                    if (rs.fieldName(c) != QLatin1String("ID"))
                        cells << (rs.field(c).isNull() ? QStringLiteral("<N>") : rs.field(c).toString());
                out << cells.join(QLatin1Char('|'));
            }
        }
        return out;
    }
};

TEST_F(ModellTest, ARecordReadAndWrittenElsewhereKeepsEveryRow)
{
    Modell m(befehle);
    const QStringList vorher = datensatz(1);
    ASSERT_FALSE(vorher.isEmpty());
    ASSERT_TRUE(m.laden(1));
    // the projections are shown by name and label, not by their codes
    ASSERT_GT(m.msgFLX[4]->Rows(), 1);
    EXPECT_FALSE(m.msgFLX[4]->TextMatrix(1, 3).isEmpty());
    EXPECT_FALSE(m.msgFLX[4]->TextMatrix(1, 3).at(0).isDigit()) << m.msgFLX[4]->TextMatrix(1, 3).toStdString();

    const QString projektion = m.msgFLX[4]->TextMatrix(1, 3);
    ASSERT_TRUE(m.speichern(77));
    EXPECT_EQ(datensatz(77), vorher);
    // the grids stay as shown: the codes went to a copy
    EXPECT_EQ(m.msgFLX[4]->TextMatrix(1, 3), projektion);
}

TEST_F(ModellTest, AProjectionOfNoKnownKindIsStoredWithoutCodes)
{
    Modell m(befehle);
    ASSERT_TRUE(m.laden(1));
    ASSERT_GT(m.msgFLX[4]->Rows(), 1);
    m.msgFLX[4]->setTextMatrix(1, 3, QStringLiteral("Keine"));
    ASSERT_TRUE(m.speichern(77));
    // kind and row codes: Null, never the text in a numeric column
    const QStringList e8 = rows("SELECT [KEN],[NR] FROM [E8] WHERE [ID]=77 ORDER BY [I3]");
    ASSERT_FALSE(e8.isEmpty());
    EXPECT_EQ(e8.first(), "<N>|<N>");
    EXPECT_EQ(rows("SELECT [KEN],[NR] FROM [E8] WHERE [ID]=1 ORDER BY [I3]").mid(1), e8.mid(1));
}

TEST_F(ModellTest, SiblingDatabasesPresentAreReadAndListedAsKinds)
{
    Modell m(befehle);
    EXPECT_TRUE(m.lesen(Modell::TESKARO));
    EXPECT_TRUE(m.lesen(Modell::ZEP));
    EXPECT_EQ(m.arten(), (QStringList{"Keine", "TESKARO", "ZEP"}));

    build(ohneZep());
    Modell ohne(befehle);
    EXPECT_FALSE(ohne.lesen(Modell::ZEP));
    EXPECT_EQ(ohne.arten(), QStringList{"Keine"});
}
