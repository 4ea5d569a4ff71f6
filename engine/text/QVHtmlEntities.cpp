// The named character references of HTML 4: Latin-1 from 160, the symbols
// and specials, and the markup characters the reader also knows.

#include "QVHtmlEntities.h"

#include <string.h>

#include <algorithm>
#include <iterator>

// The named references: Latin-1 from 160, then the symbols and specials.
const char* const kQVHtmlLatin1Names[96] = {"nbsp", "iexcl", "cent", "pound", "curren", "yen", "brvbar",
    "sect", "uml", "copy", "ordf", "laquo", "not", "shy", "reg", "macr", "deg", "plusmn", "sup2",
    "sup3", "acute", "micro", "para", "middot", "cedil", "sup1", "ordm", "raquo", "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc", "Atilde", "Auml", "Aring", "AElig", "Ccedil",
    "Egrave", "Eacute", "Ecirc", "Euml", "Igrave", "Iacute", "Icirc", "Iuml", "ETH", "Ntilde",
    "Ograve", "Oacute", "Ocirc", "Otilde", "Ouml", "times", "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml", "Yacute", "THORN", "szlig", "agrave", "aacute", "acirc", "atilde", "auml", "aring",
    "aelig", "ccedil", "egrave", "eacute", "ecirc", "euml", "igrave", "iacute", "icirc", "iuml", "eth",
    "ntilde", "ograve", "oacute", "ocirc", "otilde", "ouml", "divide", "oslash", "ugrave", "uacute",
    "ucirc", "uuml", "yacute", "thorn", "yuml"};

namespace {

// In code point order.
const QVHtmlNamedChar kNamedChars[] = {{338, "OElig"}, {339, "oelig"}, {352, "Scaron"}, {353, "scaron"},
    {376, "Yuml"}, {402, "fnof"}, {710, "circ"}, {732, "tilde"}, {913, "Alpha"}, {914, "Beta"},
    {915, "Gamma"}, {916, "Delta"}, {917, "Epsilon"}, {918, "Zeta"}, {919, "Eta"}, {920, "Theta"},
    {921, "Iota"}, {922, "Kappa"}, {923, "Lambda"}, {924, "Mu"}, {925, "Nu"}, {926, "Xi"},
    {927, "Omicron"}, {928, "Pi"}, {929, "Rho"}, {931, "Sigma"}, {932, "Tau"}, {933, "Upsilon"},
    {934, "Phi"}, {935, "Chi"}, {936, "Psi"}, {937, "Omega"}, {945, "alpha"}, {946, "beta"},
    {947, "gamma"}, {948, "delta"}, {949, "epsilon"}, {950, "zeta"}, {951, "eta"}, {952, "theta"},
    {953, "iota"}, {954, "kappa"}, {955, "lambda"}, {956, "mu"}, {957, "nu"}, {958, "xi"},
    {959, "omicron"}, {960, "pi"}, {961, "rho"}, {962, "sigmaf"}, {963, "sigma"}, {964, "tau"},
    {965, "upsilon"}, {966, "phi"}, {967, "chi"}, {968, "psi"}, {969, "omega"}, {977, "thetasym"},
    {978, "upsih"}, {982, "piv"}, {8194, "ensp"}, {8195, "emsp"}, {8201, "thinsp"}, {8204, "zwnj"},
    {8205, "zwj"}, {8206, "lrm"}, {8207, "rlm"}, {8211, "ndash"}, {8212, "mdash"}, {8216, "lsquo"},
    {8217, "rsquo"}, {8218, "sbquo"}, {8220, "ldquo"}, {8221, "rdquo"}, {8222, "bdquo"},
    {8224, "dagger"}, {8225, "Dagger"}, {8226, "bull"}, {8230, "hellip"}, {8240, "permil"},
    {8242, "prime"}, {8243, "Prime"}, {8249, "lsaquo"}, {8250, "rsaquo"}, {8254, "oline"},
    {8260, "frasl"}, {8364, "euro"}, {8465, "image"}, {8472, "weierp"}, {8476, "real"},
    {8482, "trade"}, {8501, "alefsym"}, {8592, "larr"}, {8593, "uarr"}, {8594, "rarr"},
    {8595, "darr"}, {8596, "harr"}, {8629, "crarr"}, {8656, "lArr"}, {8657, "uArr"}, {8658, "rArr"},
    {8659, "dArr"}, {8660, "hArr"}, {8704, "forall"}, {8706, "part"}, {8707, "exist"},
    {8709, "empty"}, {8711, "nabla"}, {8712, "isin"}, {8713, "notin"}, {8715, "ni"}, {8719, "prod"},
    {8721, "sum"}, {8722, "minus"}, {8727, "lowast"}, {8730, "radic"}, {8733, "prop"},
    {8734, "infin"}, {8736, "ang"}, {8743, "and"}, {8744, "or"}, {8745, "cap"}, {8746, "cup"},
    {8747, "int"}, {8756, "there4"}, {8764, "sim"}, {8773, "cong"}, {8776, "asymp"}, {8800, "ne"},
    {8801, "equiv"}, {8804, "le"}, {8805, "ge"}, {8834, "sub"}, {8835, "sup"}, {8836, "nsub"},
    {8838, "sube"}, {8839, "supe"}, {8853, "oplus"}, {8855, "otimes"}, {8869, "perp"},
    {8901, "sdot"}, {8968, "lceil"}, {8969, "rceil"}, {8970, "lfloor"}, {8971, "rfloor"},
    {9001, "lang"}, {9002, "rang"}, {9674, "loz"}, {9824, "spades"}, {9827, "clubs"},
    {9829, "hearts"}, {9830, "diams"}};

// The markup characters and the apostrophe, read but never written.
const QVHtmlNamedChar kMarkupChars[] = { { 34, "quot" }, { 38, "amp" }, { 39, "apos" },
    { 60, "lt" }, { 62, "gt" } };

} // namespace

// Code points 160 to 255 index their table directly, so 233 takes entry 73, "eacute". Higher ones
// go through a binary search, and a code point below 160 finds no equal entry there and gives
// null.
const char* QVHtmlEntityName(QVCodepoint codepoint)
{
    if (codepoint >= 160 && codepoint <= 255) return kQVHtmlLatin1Names[codepoint - 160];
    // The search relies on kNamedChars rising by code point. An entry added out of order could
    // make itself or its neighbours impossible to find, with no error to show for it.
    auto found = std::lower_bound(std::begin(kNamedChars), std::end(kNamedChars), codepoint,
        [](const QVHtmlNamedChar& entry, QVCodepoint value) { return entry.codepoint < value; });
    // lower_bound gives the first entry not below the code point, which need not be equal: 930
    // lands on 931 and must answer null. Past 9830 it gives the end, so that is tested before the
    // entry is read.
    return found != std::end(kNamedChars) && found->codepoint == codepoint ? found->name : nullptr;
}

// Takes the name as bytes with a length, with no terminator needed, so the reader can pass a slice
// of its input. The tables are scanned one after another, first the Latin-1 names, then the
// symbols, then the markup characters.
QVCodepoint QVHtmlEntityCodepoint(const char* name, size_t length)
{
    // The lengths are compared first, so memcmp stays inside both strings and a mere prefix is no
    // match: "sup" does not answer for "sup1". Case counts, which keeps "Auml" and "auml" apart.
    auto matches = [&](const char* candidate) {
        return strlen(candidate) == length && memcmp(candidate, name, length) == 0;
    };
    // The index gives the code point back, the reverse of the lookup in QVHtmlEntityName: "eacute"
    // at 73 is 160 + 73 = 233. The bound must stay equal to the size of the table.
    for (uint32_t index = 0; index < 96; index++)
        if (matches(kQVHtmlLatin1Names[index])) return QVCodepoint(160 + index);
    // This table is ordered by code point and not by name, so a name needs a plain scan.
    for (const QVHtmlNamedChar& entry : kNamedChars)
        if (matches(entry.name)) return entry.codepoint;
    // These names are searched here and not in QVHtmlEntityName, so they can be read although that
    // function gives null for them.
    for (const QVHtmlNamedChar& entry : kMarkupChars)
        if (matches(entry.name)) return entry.codepoint;
    // No table holds code point 0, so it can stand for an unknown name. The reader then keeps the
    // "&" as text.
    return 0;
}
