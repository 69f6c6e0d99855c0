#pragma once

// The accessors that the site plan and the section page both draw with, one
// per table, bound to the active record (Seitenfenster::zugriffeOeffnen).

#include "data/clsDATEN.h"

#include <memory>

namespace pages {

struct Datensatzzugriffe {
    std::unique_ptr<clsDATEN> E1, A1, E2, E3, E4, E5, E6, E7, E9_5, E10, G0;
};

} // namespace pages
