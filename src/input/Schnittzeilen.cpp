/*
 * Cuts the section grid into runs of rows in schnitte(), on which both lookups by label build, so
 * they cannot disagree with the section list about where a section ends.
 */
#include "input/Schnittzeilen.h"

#include "platform/ui/FlexGrid.h"

namespace input::modell {

QList<Schnitt> schnitte(const ui::FlexGrid& g)
{
    QList<Schnitt> out;
    // Column 0 reading 1, empty, 1, 2 in rows 1 to 4 gives [1, 4) and [4, 5). Empty rows at the
    // very top form a section of their own.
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

QHash<QString, Schnitt> schnitteNachKen(const ui::FlexGrid& g)
{
    QHash<QString, Schnitt> out;
    for (const Schnitt& s : schnitte(g))
        for (int r = s.anfang; r < s.ende; ++r) {
            const QString ken = g.TextMatrix(r, 1);
            if (!out.contains(ken))
                out.insert(ken, s);
        }
    return out;
}

std::optional<Schnitt> schnittMitKen(const ui::FlexGrid& g, const QString& ken)
{
    const QHash<QString, Schnitt> nachKen = schnitteNachKen(g);
    const auto t = nachKen.constFind(ken);
    if (t == nachKen.constEnd())
        return std::nullopt;
    return *t;
}

} // namespace input::modell
