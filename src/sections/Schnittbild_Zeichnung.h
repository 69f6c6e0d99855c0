#pragma once

// What one drawing of the section page reads once and hands from object to
// object: the borehole database's accessors, the record's rows by number and
// the display options. The drawing drops it when it ends, so the next one
// reads afresh.

#include "data/clsDATEN.h"
#include "logs/clsPROFIL.h"
#include "sections/Darstellungsoptionen.h"
#include "sections/Schnittbild.h"
#include "sections/Zeilenwerte.h"

#include <QHash>

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace sections {

// The ticks of a hydrograph's axis, every 5 mm of paper (M the scale, units
// a mm) from its base, as far as its end and the window's far edge; those
// before the window as a row from the base has them, unless it starts far off.
QVector<float> achsenStriche(float basis, float M, float ende, float fensterMin, float fensterMax);

struct Schnittbild::TeskaroZugriffe {
    // One accessor per table of the borehole database that the logs read;
    // da, set at the first borehole, is false when the database is missing.
    static constexpr int kTabellen = 10;
    std::array<std::unique_ptr<clsDATEN>, kTabellen> t;
    std::optional<bool> da;
    QHash<QString, std::optional<int32_t>> ids;      // borehole labels looked up in this drawing
    std::optional<sections::OptionenE9_1> optionen;  // the log options
    std::optional<clsPROFIL::Bildfenster> fenster;   // the picture's G0 window, read at the first log
    std::optional<std::pair<int16_t, int16_t>> e9_2; // BOKEN, BODAT of the probings
    std::optional<sections::OptionenE9_4> e9_4;      // the hydrograph options
    sections::Zeilenwerte werte;                     // the record's rows by number (E4, E5, E7, A2, A3)

    // Accessors on tables of a sibling database, opened at its first object
    // of the drawing, and the labels looked up in it.
    struct Geschwister {
        std::optional<bool> da;
        std::vector<std::unique_ptr<clsDATEN>> t;
        QHash<QString, std::optional<int32_t>> ids;
    };
    Geschwister vuno, milvane;

    // The accessors of g on the tables of datenbank (opened at the first
    // call); null when the database is missing (said once by the page).
    static std::vector<std::unique_ptr<clsDATEN>>* oeffnen(Schnittbild& seite, Geschwister& g, const QString& datenbank,
                                                           std::initializer_list<const char*> tabellen)
    {
        if (!g.da) {
            g.da = true;
            for (const char* name : tabellen) {
                g.t.push_back(std::make_unique<clsDATEN>());
                if (!seite.geschwisterOeffnen(*g.t.back(), datenbank, QString::fromLatin1(name))) {
                    g.da = false;
                    break;
                }
            }
        }
        return *g.da ? &g.t : nullptr;
    }

    // The record labelled KEN in g's E1 accessor e1, as the page's lookup
    // finds it; a label is looked up once a drawing.
    static bool suchen(Schnittbild& seite, Geschwister& g, clsDATEN& e1, const QString& KEN, int32_t& ID)
    {
        if (const auto it = g.ids.constFind(KEN); it != g.ids.constEnd()) {
            if (!it->has_value())
                return false;
            ID = **it;
            e1.ESPIDW(ID);
            return true;
        }
        const bool gefunden = seite.geschwisterSuchen(e1, KEN, ID);
        g.ids.insert(KEN, gefunden ? std::optional<int32_t>(ID) : std::nullopt);
        return gefunden;
    }

    // The drawing's one, made on first use. An object drawn outside a
    // drawing passes a holder of its own, so nothing outlives the call.
    static TeskaroZugriffe& von(std::shared_ptr<TeskaroZugriffe>& z)
    {
        if (!z)
            z = std::make_shared<TeskaroZugriffe>();
        return *z;
    }
};

} // namespace sections
