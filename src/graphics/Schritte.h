#pragma once

// The steps of a drawn range as far as the picture reaches: hatch lines,
// symbol rows, scale ticks, grid lines. A drawing loop that steps over a range takes
// its values from here, so that a step that does not advance (not finite, 0,
// or too small for single precision at a far coordinate) or a range far
// larger than the picture draws nothing, or only what lies in the picture,
// instead of running without end.
//
//   for (float y : graphics::Schritte(oben, 5 * c, unten, bildOben, bildUnten))
//       ...

#include <cstdint>

namespace graphics {

class Schritte {
public:
    // No page, printer or CAD sheet of the program reaches farther than
    // 10 m of paper, and none has room for more steps than that at 0.1 mm a step.
    static constexpr float kPapierHoechstensMm = 10000;
    static constexpr int64_t kHoechstens = 100000;

    // von, von + schritt, von + 2 schritt, ... as far as bis (included) and
    // no farther than the picture between bildA and bildB (either order,
    // included) reaches. The steps before the picture come too, unless there
    // would be more than kHoechstens in all: then the first is the picture's.
    // Nothing when a value is not finite, when the step is 0 or points away
    // from bis, or when more than kHoechstens steps would lie in the picture;
    // and no more once the session is ending. The values are summed in single
    // precision from the first one, as a drawing loop sums them.
    Schritte(double von, double schritt, double bis, double bildA, double bildB);
    // The whole range is the picture.
    Schritte(double von, double schritt, double bis) : Schritte(von, schritt, bis, von, bis) {}

    // The step number of the first value (0: von itself) and how many follow.
    int64_t erster() const { return erster_; }
    int64_t anzahl() const { return anzahl_; }
    bool leer() const { return anzahl_ == 0; }

    class iterator {
    public:
        float operator*() const { return wert_; }
        iterator& operator++();
        bool operator!=(const iterator& o) const { return rest_ != o.rest_; }

    private:
        friend class Schritte;
        float wert_ = 0, schritt_ = 0;
        double von_ = 0, schrittGenau_ = 0;
        int64_t k_ = 0, rest_ = 0;
    };
    iterator begin() const;
    iterator end() const { return {}; }

    // The step numbers instead, for a loop that makes each value from its
    // number (von + k schritt) as it always did.
    class Nummern {
    public:
        class iterator {
        public:
            int64_t operator*() const { return k_; }
            iterator& operator++();
            bool operator!=(const iterator& o) const { return k_ != o.k_; }

        private:
            friend class Nummern;
            int64_t k_ = 0, ende_ = 0;
        };
        iterator begin() const;
        iterator end() const;

    private:
        friend class Schritte;
        int64_t erster_ = 0, anzahl_ = 0;
    };
    Nummern nummern() const
    {
        Nummern n;
        n.erster_ = erster_;
        n.anzahl_ = anzahl_;
        return n;
    }

private:
    double von_ = 0, schritt_ = 0;
    int64_t erster_ = 0, anzahl_ = 0;
};

} // namespace graphics
