#include "acad/clsAGRAFIK.h"

void clsAGRAFIK::SKALEN(int16_t, const vb::Variant&, const vb::Variant&) {}
