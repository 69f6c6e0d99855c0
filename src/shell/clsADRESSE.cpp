#include "shell/clsADRESSE.h"

#include "shell/Product.h"
#include "shell/frmMAIN.h"

namespace {
int sprache()
{
    const frmMAIN* f = frmMAIN::instance();
    return f ? f->SPRACHE() : 0;
}
} // namespace

QString clsADRESSE::FIRMA1() const { return shell::Maker::firma1(sprache()); }
QString clsADRESSE::FIRMA2() const { return shell::Maker::firma2(sprache()); }
QString clsADRESSE::PLZ() const { return shell::Maker::plz(sprache()); }
QString clsADRESSE::STR() const { return shell::Maker::str(); }
QString clsADRESSE::VORSITZ() const { return shell::Maker::vorsitz(); }
QString clsADRESSE::TEL() const { return shell::Maker::tel(); }
QString clsADRESSE::FAX() const { return shell::Maker::fax(); }
QString clsADRESSE::EMAIL() const { return shell::Maker::email(); }
QString clsADRESSE::URL() const { return shell::Maker::url(); }
