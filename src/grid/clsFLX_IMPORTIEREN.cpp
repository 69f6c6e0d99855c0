/*
 * Fills the bound grid from a device file through a target object built from the column keys and
 * the date and time columns, then refreshes and renumbers it; a failed import or a caught
 * exception ends in false.
 */
#include "grid/Elektronikimport.h"
#include "grid/clsFLX.h"
#include "platform/ui/WaitCursor.h"

#include "platform/ui/FlexGrid.h"
#include "platform/vb/Errors.h"

#include <QGuiApplication>

namespace {

QStringList importSchluessel(const vb::Variant& ELSELEK)
{
    QStringList keys;
    if (!ELSELEK.isArray())
        return keys;
    // An empty or null element still adds an empty key, so that key positions keep matching the
    // column numbers.
    for (const vb::Variant& v : ELSELEK.list())
        keys << (v.isEmpty() || v.isNull() ? QString() : v.toString());
    return keys;
}

} // namespace

bool clsFLX::IMPORTIEREN(const QString& AKVK, const QString& DATEI)
{
    if (!flx_ || !enabled())
        return false;
    ui::WaitCursor sanduhr;
    try {
        grid::FlexGridZiel ziel(*flx_, importSchluessel(lselek_), typSpalte(4), typSpalte(5));
        if (!grid::importiereElektronikdatei(AKVK, DATEI, ziel))
            return false;
        AKTUALISIEREN();
        NUMMERIEREN();
        return true;
    } catch (const vb::RuntimeError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}
