#pragma once

// A defaults database of its own with the presets a test writes, a flex grid
// of four columns (NR, DATUM, UHRZEIT, WERT, with date and time columns 1 and
// 2) and the device files of tests/grid/devicefiles.

#include "common/Responder.h"
#include "data/RunState.h"
#include "data/Schema.h"
#include "grid/Elektronikimport.h"
#include "platform/db/Connection.h"
#include "platform/sys/Sys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/vb/Language.h"
#include "platform/vb/Variant.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace import_test {

inline const QString kTitel = QStringLiteral("MSFlexGrid / Importieren");
inline constexpr int kFrage = ui::vbOKCancel | ui::vbExclamation;
inline constexpr int kHinweis = ui::vbOKOnly | ui::vbExclamation;

struct Preset {
    QString AKVK;
    int ZL = 0;
    QString TZS = {}, TZZ = {}, KENZ1NR = {}, KENZ1KZ = {}, DATUM = {}, UHRZEIT = {};
};

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        const QString path = work.filePath(QStringLiteral("VORGABE.mdb"));
        data::createDatabase(path, data::DbKind::Vorgabe);
        cnn = std::make_unique<db::Connection>();
        cnn->open(path);
        // The accessor looks for the current record in the project database.
        const QString projekt = work.filePath(QStringLiteral("VELDRANO.mdb"));
        data::createDatabase(projekt, data::DbKind::Project);
        cnnX = std::make_unique<db::Connection>();
        cnnX->open(projekt);
        data::RunState& s = data::runState();
        s = data::RunState{};
        s.cnnX = cnnX.get();
        s.cnnX_V = cnn.get();
        s.programFolder = work.path(); // not a developer run: the defaults database is used
        englisch();
    }

    void TearDown() override
    {
        data::runState() = data::RunState{};
        vb::setEnglish(false);
        sys::clearLocaleOverride();
    }

    // The run's language and the locale's decimal separator go together here.
    static void englisch()
    {
        sys::setLocaleOverride(QStringLiteral("en"), QLatin1Char('.'));
        data::runState().SPRACHE = 1;
        vb::setEnglish(true);
    }
    static void deutsch()
    {
        sys::setLocaleOverride(QStringLiteral("de"), QLatin1Char(','));
        data::runState().SPRACHE = 3;
        vb::setEnglish(false);
    }

    // A preset with the entries DATUM, UHRZEIT, WERT (and BEM when positions
    // has four elements) at the given positions; -1 leaves an entry without one.
    int preset(const Preset& p, QList<int> positions = {0, 1, 2}, float faktor = 1.0f, const QString& praefix = {},
               const QString& suffix = {})
    {
        const int idk = ++presets;
        cnn->execute(QStringLiteral("INSERT INTO VELDRANO_VE1 (IDK,AKVK,ZL,DATUM,UHRZEIT,KENZ1NR,KENZ1KZ,TZS,TZZ) "
                                    "VALUES (?,?,?,?,?,?,?,?,?)"),
                     {int32_t(idk), p.AKVK, int16_t(p.ZL), nn(p.DATUM), nn(p.UHRZEIT), nn(p.KENZ1NR), nn(p.KENZ1KZ),
                      nn(p.TZS), nn(p.TZZ)});
        const QStringList spalten{QStringLiteral("DATUM"), QStringLiteral("UHRZEIT"), QStringLiteral("WERT"),
                                  QStringLiteral("BEM")};
        for (int i = 0; i < positions.size(); ++i) {
            const bool wert = spalten.at(i) == QLatin1String("WERT");
            entry(idk, i, spalten.at(i), positions.at(i) < 0 ? vb::Variant() : vb::Variant(int32_t(positions.at(i))),
                  wert ? praefix : QString(), wert ? suffix : QString(), wert ? faktor : 1.0f);
        }
        return idk;
    }

    void entry(int idk, int mnr, const QString& spalte, const vb::Variant& position, const QString& praefix = {},
               const QString& suffix = {}, const vb::Variant& faktor = 1.0f)
    {
        cnn->execute(QStringLiteral("INSERT INTO VELDRANO_VE2 (IDK,MNR,SPALTE,PRAEFIX,SUFFIX,FORMAT,POSITION,FAKTOR) "
                                    "VALUES (?,?,?,?,?,?,?,?)"),
                     {int32_t(idk), int16_t(mnr), spalte, nn(praefix), nn(suffix), vb::Variant::null(),
                      position.isEmpty() ? vb::Variant::null() : position, faktor});
    }

    static vb::Variant nn(const QString& s) { return s.isEmpty() ? vb::Variant::null() : vb::Variant(s); }

    // The grid: one header row, dataRows data rows, columns NR DATUM UHRZEIT
    // WERT BEM. Row r holds "alt<r>" in column NR, or in every column.
    void raster(int dataRows = 1, bool alleSpalten = false)
    {
        flx = std::make_unique<ui::FlexGrid>(nullptr, QStringLiteral("msgFLX"));
        flx->setCols(5);
        flx->setFixedCols(0);
        flx->setRows(dataRows + 1);
        flx->setFixedRows(1);
        for (int r = 1; r <= dataRows; ++r)
            for (int c = 0; c < (alleSpalten ? 5 : 1); ++c)
                flx->setTextMatrix(r, c, QStringLiteral("alt%1").arg(r));
        ziel = std::make_unique<grid::FlexGridZiel>(*flx,
                                                    QStringList{QStringLiteral("NR"), QStringLiteral("DATUM"),
                                                                QStringLiteral("UHRZEIT"), QStringLiteral("WERT"),
                                                                QStringLiteral("BEM")},
                                                    1, 2);
    }

    bool importiere(const QString& akvk, const QString& datei)
    {
        if (!ziel)
            raster();
        return grid::importiereElektronikdatei(akvk, datei, *ziel);
    }

    static QString datei(const char* name)
    {
        return QStringLiteral(VELDRANO_SOURCE_DIR "/tests/grid/devicefiles/") + QLatin1String(name);
    }

    QString temp(const QByteArray& bytes)
    {
        const QString path = work.filePath(QStringLiteral("geraet%1.txt").arg(++temps));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Data rows as "DATUM|UHRZEIT|WERT" (BEM appended when asked).
    QStringList zeilen(bool bem = false) const
    {
        QStringList out;
        for (int r = 1; r < flx->Rows(); ++r) {
            QString s = flx->TextMatrix(r, 1) + u'|' + flx->TextMatrix(r, 2) + u'|' + flx->TextMatrix(r, 3);
            if (bem)
                s += u'|' + flx->TextMatrix(r, 4);
            out << s;
        }
        return out;
    }

    QTemporaryDir work;
    std::unique_ptr<db::Connection> cnn;  // VORGABE.mdb
    std::unique_ptr<db::Connection> cnnX; // the project database
    std::unique_ptr<ui::FlexGrid> flx;
    std::unique_ptr<grid::FlexGridZiel> ziel;
    Responder& boxes = Responder::get();
    int presets = 0;
    int temps = 0;
};

} // namespace import_test
