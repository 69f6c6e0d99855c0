#include "shell/clsADRESSE.h"

#include "shell/Product.h"

QString clsADRESSE::FIRMA1() const { return shell::Maker::firma1(sprache_); }
QString clsADRESSE::FIRMA2() const { return shell::Maker::firma2(sprache_); }
QString clsADRESSE::PLZ() const { return shell::Maker::plz(sprache_); }
QString clsADRESSE::STR() const { return shell::Maker::str(); }
QString clsADRESSE::VORSITZ() const { return shell::Maker::vorsitz(); }
QString clsADRESSE::TEL() const { return shell::Maker::tel(); }
QString clsADRESSE::FAX() const { return shell::Maker::fax(); }
QString clsADRESSE::EMAIL() const { return shell::Maker::email(); }
QString clsADRESSE::URL() const { return shell::Maker::url(); }
