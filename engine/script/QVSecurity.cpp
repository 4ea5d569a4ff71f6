// The security categories and their checks.

#include "QVSecurity.h"

#include "QVExecContext.h"
#include "QVScriptErrorList.h"

#include "QVError.h"
#include "QVString.h"
#include "QVValue.h"

#include <string.h>
#include <strings.h>

#include <string>

// Holds one process-wide word in which a set bit bans a category, and answers permission questions
// by testing bits of it. Changes go through the restrict functions, which only add bits, until a
// reset clears the word. Checks come in three layers: plain tests return the bit's answer, the
// Ensure functions also record an error on refusal, and the QVExecContext methods further put the
// context in error status. The format and parse functions translate between category bits and
// comma-separated names.
uint32_t QVSecurityRestrictions = 0;

namespace {

// Indexed by category value, so the order must follow the enum. A new category without a name here
// would leave a null entry, which formatting and parsing would both read.
constexpr const char* kCategoryNames[kQVSecurityCategoryCount]
    = { "disk", "network", "process", "registryRead", "registryWrite", "printing", "privacy",
          "applescript", "doalternate", "external" };

bool IsPermitted(uint32_t category)
{
    return (QVSecurityRestrictions & (1u << category)) == 0;
}

// Adds the error only on refusal, so a caller that gets false need not report it again.
bool Ensure(uint32_t category, uint32_t error, uint16_t line, uint16_t column)
{
    if (IsPermitted(category)) return true;
    QVExecutionErrors().AddAt(error, line, column);
    return false;
}

} // namespace

const char* QVSecurityCategoryName(uint32_t category)
{
    return category < kQVSecurityCategoryCount ? kCategoryNames[category] : nullptr;
}

void QVSecurityRestrictAll()
{
    QVSecurityRestrictions = kQVSecurityAll;
}

void QVSecurityRestrict(uint32_t categories)
{
    // The mask drops bits beyond the ten categories; a stray one would break the equality test for
    // secure mode.
    QVSecurityRestrictions |= categories & kQVSecurityAll;
}

void QVSecurityReset()
{
    QVSecurityRestrictions = 0;
}

bool QVSecurityIsSecureMode()
{
    return QVSecurityRestrictions == kQVSecurityAll;
}

uint32_t QVSecurityGetPermissions()
{
    return ~QVSecurityRestrictions & kQVSecurityAll;
}

void QVSecuritySetPermissions(uint32_t permitted)
{
    // Bits left out of permitted become restrictions, and those already set stay. With
    // restrictions 0x002 and permitted 0x3FE, the inverted value masks to 0x001 and the word
    // becomes 0x003: network stays restricted although its bit was given.
    QVSecurityRestrict(~permitted);
}

bool QVSecurityFormatCategories(uint32_t categories, QVStringRef* r_text)
{
    std::string text;
    // Names come out in category order, so 0x003 gives "disk,network" and 0 gives an empty string.
    for (uint32_t category = 0; category < kQVSecurityCategoryCount; category++) {
        if ((categories & (1u << category)) == 0) continue;
        if (!text.empty()) text += ",";
        text += kCategoryNames[category];
    }
    return QVStringCreateWithCString(text.c_str(), r_text);
}

bool QVSecurityParseCategories(QVStringRef text, uint32_t* r_categories)
{
    uint32_t length = QVStringGetLength(text);
    std::string native;
    native.reserve(length);
    for (uint32_t index = 0; index < length; index++) {
        QVChar c = QVStringGetCharAtIndex(text, index);
        // No category name contains "?", so a name with a non-ASCII character fails to match.
        native += c < 128 ? static_cast<char>(c) : '?';
    }
    uint32_t categories = 0;
    size_t start = 0;
    // The test admits start equal to the size, so empty text or a trailing comma gives one last
    // empty field.
    while (start <= native.size()) {
        size_t end = native.find(',', start);
        if (end == std::string::npos) end = native.size();
        size_t first = start;
        size_t last = end;
        while (first < last && native[first] == ' ')
            first++;
        while (last > first && native[last - 1] == ' ')
            last--;
        // Empty fields are skipped: "disk,,network" gives 0x003, and empty text succeeds with 0.
        if (last > first) {
            bool known = false;
            for (uint32_t category = 0; category < kQVSecurityCategoryCount; category++) {
                const char* name = kCategoryNames[category];
                // Comparing lengths first keeps a mere prefix such as "dis" from matching "disk".
                if (strlen(name) == last - first
                    && strncasecmp(name, native.data() + first, last - first) == 0) {
                    categories |= 1u << category;
                    known = true;
                }
            }
            // Returns before the result is stored, so the caller's value is untouched on failure.
            if (!known) return false;
        }
        start = end + 1;
    }
    *r_categories = categories;
    return true;
}

bool QVSecurityCanAccessDisk()
{
    return IsPermitted(kQVSecurityDisk);
}
bool QVSecurityCanAccessNetwork()
{
    return IsPermitted(kQVSecurityNetwork);
}
bool QVSecurityCanPrint()
{
    return IsPermitted(kQVSecurityPrinting);
}
bool QVSecurityCanRunAppleScript()
{
    return IsPermitted(kQVSecurityAppleScript);
}
bool QVSecurityCanDoAlternate()
{
    return IsPermitted(kQVSecurityDoAlternate);
}
bool QVSecurityCanLoadExternals()
{
    return IsPermitted(kQVSecurityExternal);
}

bool QVSecurityEnsureCanAccessDisk(uint16_t line, uint16_t column)
{
    return Ensure(kQVSecurityDisk, 679, line, column);
}

bool QVSecurityEnsureCanAccessNetwork(uint16_t line, uint16_t column)
{
    return Ensure(kQVSecurityNetwork, 680, line, column);
}

bool QVSecurityEnsureCanStartProcess(uint16_t line, uint16_t column)
{
    return Ensure(kQVSecurityProcess, 681, line, column);
}

bool QVSecurityEnsureCanPrint(uint16_t line, uint16_t column)
{
    return Ensure(kQVSecurityPrinting, 684, line, column);
}

bool QVSecurityEnsureCanUsePrivacy(uint16_t line, uint16_t column)
{
    return Ensure(kQVSecurityPrivacy, 685, line, column);
}

bool QVSecurityEnsureCanRunAppleScript(uint16_t line, uint16_t column)
{
    return Ensure(kQVSecurityAppleScript, 696, line, column);
}

bool QVSecurityEnsureCanDoAlternate(uint16_t line, uint16_t column)
{
    return Ensure(kQVSecurityDoAlternate, 697, line, column);
}

namespace {

// The error is already recorded when this runs, since the check is evaluated as its argument. A
// permitted operation leaves the status as it was.
bool EnsureInContext(QVExecContext& context, bool permitted)
{
    if (!permitted) context.SetStatus(kQVExecStatusError);
    return permitted;
}

} // namespace

bool QVExecContext::EnsureDiskAccessIsAllowed()
{
    return EnsureInContext(*this, QVSecurityEnsureCanAccessDisk(0, 0));
}

bool QVExecContext::EnsureNetworkIsAllowed()
{
    return EnsureInContext(*this, QVSecurityEnsureCanAccessNetwork(0, 0));
}

bool QVExecContext::EnsureProcessIsAllowed()
{
    return EnsureInContext(*this, QVSecurityEnsureCanStartProcess(0, 0));
}

bool QVExecContext::EnsurePrintingIsAllowed()
{
    return EnsureInContext(*this, QVSecurityEnsureCanPrint(0, 0));
}

bool QVExecContext::EnsurePrivacyIsAllowed()
{
    return EnsureInContext(*this, QVSecurityEnsureCanUsePrivacy(0, 0));
}
