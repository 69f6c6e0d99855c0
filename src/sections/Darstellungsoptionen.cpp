/*
 * Moves the section page's display options between their structs and the tables E9_1 to E9_5. Each
 * lesen pairs column names with the addresses of its members and leaves the reading to lesenAlle;
 * schreiben, which only E9_1 has, runs its own loop. Both directions rebind the caller's accessor
 * to their table but do not choose the record, so that selection has to stand already.
 */
#include "sections/Darstellungsoptionen.h"

#include "data/clsDATEN.h"

#include <initializer_list>
#include <utility>

namespace sections {

namespace {

using Ganz = std::pair<const char*, int16_t*>;
using Zahl = std::pair<const char*, float*>;

// Reads the named columns of the record's row in order; the first failed
// read ends it. Values not read yet keep what they held.
bool lesenAlle(clsDATEN& d, const char* tabelle, std::initializer_list<Ganz> ganz,
               std::initializer_list<Zahl> zahlen = {})
{
    d.ETABELLE(QString::fromLatin1(tabelle));
    for (const Ganz& g : ganz)
        if (!d.DTVI(QString::fromLatin1(g.first), *g.second))
            return false;
    // Scales come after the flags: if VMH of E9_3 fails, its five flags are already loaded and VMV
    // still holds 10 in a fresh struct.
    for (const Zahl& z : zahlen)
        if (!d.DTVS(QString::fromLatin1(z.first), *z.second))
            return false;
    return true;
}

} // namespace

bool OptionenE9_1::lesen(clsDATEN& d)
{
    return lesenAlle(d, "E9_1",
                     {{"BOKEN", &BOKEN},
                      {"VV", &VV},
                      {"GWV", &GWV},
                      {"PROV", &PROV},
                      {"STSV", &STSV},
                      {"TPV", &TPV},
                      {"KVV", &KVV},
                      {"BILDV", &BILDV},
                      {"FDV", &FDV},
                      {"PRV", &PRV},
                      {"SYMBOLE", &SYMBOLE},
                      {"FARBEN", &FARBEN}});
}

bool OptionenE9_1::schreiben(clsDATEN& d) const
{
    d.ETABELLE(QStringLiteral("E9_1"));
    // Holds copies of the values, since nothing is read back. The array order is the write order,
    // and no transaction is opened here: a failure at GWV comes after BOKEN and VV were written.
    const std::pair<const char*, int16_t> werte[] = {
        {"BOKEN", BOKEN}, {"VV", VV},       {"GWV", GWV}, {"PROV", PROV}, {"STSV", STSV},       {"TPV", TPV},
        {"KVV", KVV},     {"BILDV", BILDV}, {"FDV", FDV}, {"PRV", PRV},   {"SYMBOLE", SYMBOLE}, {"FARBEN", FARBEN}};
    for (const auto& w : werte)
        if (!d.DVTI(QString::fromLatin1(w.first), w.second))
            return false;
    return true;
}

bool OptionenE9_2::lesen(clsDATEN& d)
{
    return lesenAlle(d, "E9_2", {{"BOKEN", &BOKEN}, {"BODAT", &BODAT}}, {{"SM", &SM}});
}

bool OptionenE9_3::lesen(clsDATEN& d)
{
    return lesenAlle(d, "E9_3",
                     {{"BOHINC", &BOHINC}, {"BOVINC", &BOVINC}, {"BOKEN", &BOKEN}, {"BODAT", &BODAT}, {"BOV", &BOV}},
                     {{"VMH", &VMH}, {"VMV", &VMV}});
}

bool OptionenE9_4::lesen(clsDATEN& d)
{
    return lesenAlle(d, "E9_4", {{"BOKEN", &BOKEN}, {"BODAT", &BODAT}, {"BOHH", &BOHH}, {"BOWM", &BOWM}});
}

bool OptionenE9_5::lesen(clsDATEN& d)
{
    return lesenAlle(d, "E9_5", {{"BODAT", &BODAT}, {"BOMS", &BOMS}, {"BOMG", &BOMG}});
}

} // namespace sections
