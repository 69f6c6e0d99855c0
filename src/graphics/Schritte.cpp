#include "graphics/Schritte.h"

#include "platform/sys/Termination.h"

#include <algorithm>
#include <cmath>

namespace graphics {

Schritte::Schritte(double von, double schritt, double bis, double bildA, double bildB)
{
    if (!std::isfinite(von) || !std::isfinite(schritt) || !std::isfinite(bis) || !std::isfinite(bildA) ||
        !std::isfinite(bildB) || schritt == 0 || (bis - von) * schritt < 0)
        return;
    // Step numbers k with von + k schritt between the range's ends and the
    // picture's; a value on an end stays in despite the rounding of k.
    const double lo = std::max(std::min(von, bis), std::min(bildA, bildB));
    const double hi = std::min(std::max(von, bis), std::max(bildA, bildB));
    if (!(lo <= hi))
        return;
    const double ka = (lo - von) / schritt, kb = (hi - von) / schritt;
    const double toleranz = 1e-9 * std::max(1.0, std::max(std::fabs(ka), std::fabs(kb)));
    const double k0 = std::max(0.0, std::ceil(std::min(ka, kb) - toleranz));
    const double k1 = std::floor(std::max(ka, kb) + toleranz);
    if (!(k1 >= k0) || k1 - k0 + 1 > double(kHoechstens))
        return;
    von_ = von;
    schritt_ = schritt;
    erster_ = int64_t(k0);
    anzahl_ = int64_t(k1 - k0) + 1;
}

Schritte::iterator Schritte::begin() const
{
    iterator i;
    if (anzahl_ == 0 || sys::terminationRequested())
        return i;
    i.wert_ = float(von_ + double(erster_) * schritt_);
    i.schritt_ = float(schritt_);
    i.von_ = von_;
    i.schrittGenau_ = schritt_;
    i.k_ = erster_;
    i.rest_ = anzahl_;
    return i;
}

Schritte::iterator& Schritte::iterator::operator++()
{
    // A step too small for single precision at this value would leave it
    // where it is: the value is then made from the step number.
    ++k_;
    const float naechster = wert_ + schritt_;
    wert_ = naechster != wert_ ? naechster : float(von_ + double(k_) * schrittGenau_);
    --rest_;
    if (rest_ > 0 && sys::terminationRequested())
        rest_ = 0;
    return *this;
}

Schritte::Nummern::iterator Schritte::Nummern::begin() const
{
    iterator i;
    i.ende_ = erster_ + anzahl_;
    i.k_ = anzahl_ == 0 || sys::terminationRequested() ? i.ende_ : erster_;
    return i;
}

Schritte::Nummern::iterator Schritte::Nummern::end() const
{
    iterator i;
    i.k_ = i.ende_ = erster_ + anzahl_;
    return i;
}

Schritte::Nummern::iterator& Schritte::Nummern::iterator::operator++()
{
    ++k_;
    if (k_ < ende_ && sys::terminationRequested())
        k_ = ende_;
    return *this;
}

} // namespace graphics
