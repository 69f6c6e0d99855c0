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
    // The steps from von as far as the range or the picture ends, whichever
    // comes first, those before the picture included, as a loop from the
    // start takes them: what it draws or draws lots for there stays as it
    // was. Only a start too far off is skipped, to the picture's near edge.
    // A value on an end stays in despite the rounding of k.
    const bool vorwaerts = schritt > 0;
    const double nah = vorwaerts ? std::min(bildA, bildB) : std::max(bildA, bildB);
    const double fern = vorwaerts ? std::max(bildA, bildB) : std::min(bildA, bildB);
    const double ka = (nah - von) / schritt, kb = ((vorwaerts ? std::min(bis, fern) : std::max(bis, fern)) - von) / schritt;
    const double toleranz = 1e-9 * std::max(1.0, std::max(std::fabs(ka), std::fabs(kb)));
    const double k1 = std::floor(kb + toleranz);
    double k0 = 0;
    if (k1 + 1 > double(kHoechstens))
        k0 = std::max(0.0, std::ceil(ka - toleranz));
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
