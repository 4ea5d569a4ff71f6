// The sockets' settings as global properties, kept in the open-socket
// table's globals that the platform's socket layer reads.

#include "QVNetworkSettings.h"

#include "QVErrorNumbers.h"
#include "QVExecContext.h"
#include "QVNativeText.h"
#include "QVSocket.h"

#include "QVOpenItemTables.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVValue.h"

#include <string.h>

#include <string>

namespace {

using Target = QVPropertyTarget;

// The property is in milliseconds and the stored interval in seconds, so the getter multiplies by
// this and the setter divides: 2500 is stored as 2.5 and reads back as 2500.
constexpr double kMillisecondsPerSecond = 1000;
constexpr int kAddressParts = 4;
constexpr int kHighestPart = 255;

// Fills r_value in both cases: with a new string made from the stored text, or with a retained
// empty string when nothing is stored or the string cannot be made.
void GetText(const char* stored, QVStringRef& r_value)
{
    if (stored == nullptr || !QVStringCreateWithCString(stored, &r_value))
        r_value = static_cast<QVStringRef>(QVValueRetain(kQVEmptyString));
}

// Keeps a copy of the text, or nothing for the empty text.
bool SetText(char*& x_stored, const std::string& text)
{
    // Stays null for the empty text, so clearing a setting stores null, which GetText reads back
    // as the empty string.
    char* copy = nullptr;
    if (!text.empty()) {
        void* block = nullptr;
        // The size takes in the terminating zero, since the setting is read back as a C string. A
        // failure returns before the old text is freed, so the previous setting stays in place.
        if (!QVMemoryAllocateCopy(text.c_str(), text.size() + 1, &block)) return false;
        copy = static_cast<char*>(block);
    }
    QVMemoryDeallocate(x_stored);
    x_stored = copy;
    return true;
}

} // namespace

bool QVNetworkIsDottedAddress(const char* text)
{
    for (int part = 0; part < kAddressParts; part++) {
        if (part != 0 && *text++ != '.') return false;
        int digits = 0;
        int value = 0;
        // Taking up to four digits lets a part that is too long be seen by its count, and stopping
        // there keeps the value far from overflow.
        while (*text >= '0' && *text <= '9' && digits < 4) {
            value = value * 10 + (*text++ - '0');
            digits++;
        }
        if (digits == 0 || digits > 3 || value > kHighestPart) return false;
    }
    return *text == 0;
}

void QVNetworkGetSocketTimeoutInterval(QVExecContext&, const Target&, double& r_value)
{
    r_value = QVSocketTimeoutInterval * kMillisecondsPerSecond;
}
void QVNetworkSetSocketTimeoutInterval(QVExecContext&, const Target&, double value)
{
    // The negated test also catches NaN, for which any comparison is false; zero and negative
    // numbers become 1 the same way.
    if (!(value >= 1)) value = 1;
    QVSocketTimeoutInterval = value / kMillisecondsPerSecond;
}

void QVNetworkGetAllowDatagramBroadcasts(QVExecContext&, const Target&, bool& r_value)
{
    r_value = QVSocketAllowDatagramBroadcasts;
}
void QVNetworkSetAllowDatagramBroadcasts(QVExecContext&, const Target&, bool value)
{
    QVSocketAllowDatagramBroadcasts = value;
}

void QVNetworkGetDefaultNetworkInterface(QVExecContext&, const Target&, QVStringRef& r_value)
{
    GetText(QVSocketNetworkInterface, r_value);
}
// Converts, checks, then stores, so a refused text throws and leaves the earlier interface in
// place. The empty text skips the check and clears the setting. Comparing strlen with the size
// turns away a text with a zero inside, which the address check would read just up to that zero.
void QVNetworkSetDefaultNetworkInterface(QVExecContext& context, const Target&, QVStringRef value)
{
    std::string text;
    if (!QVUtilNativeText(value, text)) return;
    // Only a whole dotted address: a text that merely holds one somewhere
    // would bind to an address the script never named.
    if (!text.empty() && (strlen(text.c_str()) != text.size() || !QVNetworkIsDottedAddress(text.c_str()))) {
        context.Throw(kQVExecErrorBadNetworkInterface);
        return;
    }
    SetText(QVSocketNetworkInterface, text);
}

void QVNetworkGetSslCertificates(QVExecContext&, const Target&, QVStringRef& r_value)
{
    GetText(QVSocketCertificateAuthorities, r_value);
}
void QVNetworkSetSslCertificates(QVExecContext&, const Target&, QVStringRef value)
{
    std::string text;
    if (QVUtilNativeText(value, text)) SetText(QVSocketCertificateAuthorities, text);
}
