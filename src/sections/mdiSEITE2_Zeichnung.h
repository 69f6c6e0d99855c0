#pragma once

// What one drawing of the section page reads once and hands from object to
// object: the borehole database's accessors, the record's rows by number and
// the display options. The drawing drops it when it ends, so the next one
// reads afresh.

#include "data/clsDATEN.h"
#include "logs/clsPROFIL.h"
#include "sections/Darstellungsoptionen.h"
#include "sections/Zeilenwerte.h"
#include "sections/mdiSEITE2.h"

#include <QHash>

#include <array>
#include <memory>
#include <optional>
#include <utility>

struct mdiSEITE2::TeskaroZugriffe {
    // One accessor per table of the borehole database that the logs read;
    // da, set at the first borehole, is false when the database is missing.
    static constexpr int kTabellen = 10;
    std::array<std::unique_ptr<clsDATEN>, kTabellen> t;
    std::optional<bool> da;
    QHash<QString, std::optional<int32_t>> ids;       // borehole labels looked up in this drawing
    std::optional<sections::OptionenE9_1> optionen;    // the log options
    std::optional<clsPROFIL::Bildfenster> fenster;     // the picture's G0 window, read at the first log
    std::optional<std::pair<int16_t, int16_t>> e9_2;   // BOKEN, BODAT of the probings
    std::optional<sections::OptionenE9_4> e9_4;        // the hydrograph options
    sections::Zeilenwerte werte;                       // the record's rows by number (E4, E5, E7, A2, A3)

    // The drawing's one, made on first use. An object drawn outside a
    // drawing passes a holder of its own, so nothing outlives the call.
    static TeskaroZugriffe& von(std::shared_ptr<TeskaroZugriffe>& z)
    {
        if (!z)
            z = std::make_shared<TeskaroZugriffe>();
        return *z;
    }
};
