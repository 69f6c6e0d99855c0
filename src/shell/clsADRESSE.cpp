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

QString clsADRESSE::FIRMA1() const { return product::Maker::firma1(sprache()); }
QString clsADRESSE::FIRMA2() const { return product::Maker::firma2(sprache()); }
QString clsADRESSE::PLZ() const { return product::Maker::plz(sprache()); }
QString clsADRESSE::STR() const { return product::Maker::str(); }
QString clsADRESSE::VORSITZ() const { return product::Maker::vorsitz(); }
QString clsADRESSE::TEL() const { return product::Maker::tel(); }
QString clsADRESSE::FAX() const { return product::Maker::fax(); }
QString clsADRESSE::EMAIL() const { return product::Maker::email(); }
QString clsADRESSE::URL() const { return product::Maker::url(); }
