#include "input/Schnittzeilen.h"

#include "platform/ui/FlexGrid.h"

namespace input::modell {

QList<Schnitt> schnitte(const ui::FlexGrid& g)
{
    QList<Schnitt> out;
    for (int a = g.FixedRows(); a < g.Rows();) {
        const QString nr = g.TextMatrix(a, 0);
        int e = a + 1;
        while (e < g.Rows() && (g.TextMatrix(e, 0).isEmpty() || g.TextMatrix(e, 0) == nr))
            ++e;
        out.append({a, e});
        a = e;
    }
    return out;
}

QString schnittKen(const ui::FlexGrid& g, const Schnitt& s)
{
    for (int r = s.anfang; r < s.ende; ++r)
        if (!g.TextMatrix(r, 1).isEmpty())
            return g.TextMatrix(r, 1);
    return QString();
}

std::optional<Schnitt> schnittMitKen(const ui::FlexGrid& g, const QString& ken)
{
    for (const Schnitt& s : schnitte(g))
        for (int r = s.anfang; r < s.ende; ++r)
            if (g.TextMatrix(r, 1) == ken)
                return s;
    return std::nullopt;
}

} // namespace input::modell
