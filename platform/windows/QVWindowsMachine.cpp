// The machine queries of the Windows system services: the version, the
// processor, the host address, disk space, drives and DNS servers; text
// conversion between charsets and code pages; the installed scripting
// languages; the user's locale texts.

#include "QVWindowsSystemInterface.h"

#include "QVList.h"
#include "QVName.h"
#include "QVString.h"
#include "QVSystemServices.h"
#include "QVValue.h"
#include "QVWindowsInternal.h"

#include "QVScreen.h"
#include "QVScriptEnvironment.h"

#include <iphlpapi.h>
#include <objbase.h>
#include <windows.h>
#include <winsock2.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

uint32_t QVWindowsOSVersion = 0;

namespace {

bool s_sockets_started = false;

// Each engine charset's Windows language id; its default ANSI code page is
// the code page of the charset. Charset 17 stands for UTF-16.
struct CharsetLanguage {
    uint32_t charset;
    LCID language;
};
constexpr CharsetLanguage kCharsetLanguages[] = {
    { 0, 0x0409 },
    { 1, 0x0409 },
    { 2, 0x0411 },
    { 3, 0x0404 },
    { 4, 0x0412 },
    { 5, 0x0401 },
    { 6, 0x040D },
    { 7, 0x0419 },
    { 8, 0x041F },
    { 9, 0x0402 },
    { 10, 0x0422 },
    { 11, 0x0415 },
    { 12, 0x0408 },
    { 13, 0x0804 },
    { 14, 0x041E },
    { 17, 0x0400 },
};
constexpr uint32_t kCharsetUTF16 = 17;

UINT CodePageOfCharset(uint32_t charset)
{
    LCID language = 0;
    for (const CharsetLanguage& each : kCharsetLanguages)
        if (each.charset == charset) language = each.language;
    char text[6] = {};
    if (GetLocaleInfoA(language, LOCALE_IDEFAULTANSICODEPAGE, text, sizeof text) == 0) return 0;
    return UINT(strtoul(text, nullptr, 10));
}

// Appends the native text of a C string as one item of the list.
bool AppendItem(QVListRef list, const char* text, size_t length)
{
    return QVListAppendNativeChars(list, text, static_cast<uint32_t>(length));
}

bool ListToString(QVListRef list, QVStringRef& r_string)
{
    return QVListCopyAsStringAndRelease(list, &r_string);
}

// The DNS servers of the network parameters; an empty list when the system
// has none. False when the query fails.
bool DnsServersFromNetworkParams(QVListRef list)
{
    ULONG size = 0;
    DWORD answer = GetNetworkParams(nullptr, &size);
    if (answer == ERROR_NO_DATA) return true;
    if (answer != ERROR_BUFFER_OVERFLOW) return false;
    std::vector<unsigned char> buffer(size, 0);
    auto* information = reinterpret_cast<PFIXED_INFO>(buffer.data());
    if (GetNetworkParams(information, &size) != ERROR_SUCCESS) return false;
    for (const IP_ADDR_STRING* server = &information->DnsServerList; server != nullptr;
         server = server->Next) {
        size_t length = strnlen(server->IpAddress.String, sizeof server->IpAddress.String);
        if (length == 0) break;
        if (!AppendItem(list, server->IpAddress.String, length)) return false;
    }
    return true;
}

// The registry's list of name servers, cut at every line feed, space and
// comma; a separator right after another gives an empty item.
bool DnsServersFromRegistry(QVWindowsSystemInterface& services, QVListRef list)
{
    QVStringRef key = nullptr;
    if (!QVStringCreateWithCString(
            "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\NameServer",
            &key))
        return false;
    QVValueRef value = nullptr;
    QVStringRef type = nullptr;
    QVStringRef error = nullptr;
    bool queried = services.QueryRegistry(key, value, type, error);
    QVValueRelease(key);
    if (type != nullptr) QVValueRelease(type);
    bool listed = queried;
    if (queried && error == nullptr && value != nullptr) {
        if (QVValueGetTypeCode(value) != kQVValueTypeCodeString) {
            listed = false;
        } else {
            std::u16string text = QVWindowsWide(static_cast<QVStringRef>(value));
            size_t start = 0;
            for (size_t index = 0; index <= text.size() && listed; index++) {
                bool separator
                    = index < text.size() && (text[index] == u'\n' || text[index] == u' ' || text[index] == u',');
                if (!separator && index < text.size()) continue;
                if (separator || index > start) {
                    QVStringRef item = nullptr;
                    listed = QVWindowsFromWide(text.substr(start, index - start), item)
                        && QVListAppend(list, item);
                    if (item != nullptr) QVValueRelease(item);
                }
                start = index + 1;
            }
        }
    }
    if (value != nullptr) QVValueRelease(value);
    if (error != nullptr) QVValueRelease(error);
    return listed;
}

} // namespace

// Starts the socket layer once; the result tells a script why it could not.
bool QVWindowsSocketsInitialize()
{
    if (!s_sockets_started) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
            QVServicesSetResultCString("can't find a usable winsock.dll");
        } else {
            s_sockets_started = true;
            QVServicesClearResult();
        }
    }
    if (QVSystemInterface* services = QVServicesGet()) services->SetErrno(0);
    return s_sockets_started;
}

bool QVWindowsSystemInterface::GetVersion(QVStringRef& r_version)
{
    char text[32];
    snprintf(text, sizeof text, "NT %u.%u", unsigned(QVWindowsOSVersion >> 8),
        unsigned(QVWindowsOSVersion & 0xFF));
    return QVStringCreateWithCString(text, &r_version);
}

QVNameRef QVWindowsSystemInterface::GetProcessor()
{
    return QVNAME("x86");
}

bool QVWindowsSystemInterface::GetMachine(QVStringRef& r_machine)
{
    return QVStringCopy(QVNameGetString(GetProcessor()), &r_machine);
}

bool QVWindowsSystemInterface::GetAddress(QVStringRef& r_address)
{
    if (!QVWindowsSocketsInitialize()) return QVStringCreateWithCString("unknown", &r_address);
    char host[65] = {};
    gethostname(host, 64);
    host[64] = 0;
    WCHAR path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
    QVStringRef native = nullptr;
    QVStringRef engine = nullptr;
    bool made = QVWindowsFromWide(std::u16string(path, length), native)
        && PathFromNative(native, engine)
        && QVStringFormat(&r_address, "%s:%@", host, engine);
    if (native != nullptr) QVValueRelease(native);
    if (engine != nullptr) QVValueRelease(engine);
    return made;
}

double QVWindowsSystemInterface::GetFreeDiskSpace()
{
    DWORD sectors_per_cluster = 0;
    DWORD bytes_per_sector = 0;
    DWORD free_clusters = 0;
    DWORD total_clusters = 0;
    GetDiskFreeSpaceA(
        nullptr, &sectors_per_cluster, &bytes_per_sector, &free_clusters, &total_clusters);
    return double(sectors_per_cluster) * double(bytes_per_sector) * double(free_clusters);
}

bool QVWindowsSystemInterface::GetDevices(QVStringRef& r_devices)
{
    r_devices = QVValueRetain(kQVEmptyString);
    return true;
}

bool QVWindowsSystemInterface::GetDrives(QVStringRef& r_drives)
{
    DWORD size = GetLogicalDriveStringsA(0, nullptr);
    std::vector<char> strings(size + 1, 0);
    DWORD length = size == 0 ? 0 : GetLogicalDriveStringsA(size, strings.data());
    if (length > size) return false;
    // "C:\" NUL "D:\" NUL becomes "C:" LF "D:".
    std::string list;
    for (DWORD index = 0; index < length; index++) {
        char unit = strings[index];
        if (unit == '\\') continue;
        if (unit == 0) {
            if (index + 1 < length) list.push_back('\n');
            continue;
        }
        list.push_back(unit);
    }
    return QVStringCreateWithNativeChars(list.data(), static_cast<uint32_t>(list.size()), &r_drives);
}

bool QVWindowsSystemInterface::GetDnsServers(QVStringRef& r_servers)
{
    QVListRef list = nullptr;
    if (!QVListCreateMutable('\n', &list)) return false;
    bool listed = DnsServersFromNetworkParams(list);
    if (listed && QVListIsEmpty(list)) listed = DnsServersFromRegistry(*this, list);
    if (!listed) {
        QVValueRelease(list);
        return false;
    }
    return ListToString(list, r_servers);
}

uint32_t QVWindowsSystemInterface::TextConvert(const void* input, uint32_t input_length,
    void* output, uint32_t output_capacity, uint32_t source_charset, uint32_t destination_charset)
{
    if (input_length == 0) return 0;
    uint32_t capacity = output != nullptr ? output_capacity : 0;
    if (source_charset == kCharsetUTF16) {
        int bytes = WideCharToMultiByte(CodePageOfCharset(destination_charset), 0,
            static_cast<const WCHAR*>(input), int(input_length / 2), static_cast<char*>(output),
            int(capacity), nullptr, nullptr);
        return uint32_t(bytes > 0 ? bytes : 0);
    }
    // Bytes are decoded in their own charset's code page when they become
    // UTF-16.
    uint32_t charset = destination_charset == kCharsetUTF16 ? source_charset : destination_charset;
    int units = MultiByteToWideChar(CodePageOfCharset(charset), 0, static_cast<const char*>(input),
        int(input_length), static_cast<WCHAR*>(output), int(capacity / 2));
    return uint32_t(units > 0 ? units : 0) * 2;
}

bool QVWindowsSystemInterface::TextConvertToUnicode(uint32_t encoding, const void* input,
    uint32_t input_length, void* output, uint32_t output_capacity, uint32_t& r_length)
{
    r_length = 0;
    if (input_length == 0 || encoding < 1024) return true;
    UINT code_page = encoding >= 0x10000 ? UINT(encoding - 0x10000) : UINT(encoding + 8976);
    DWORD flags = code_page == CP_UTF8 ? 0 : MB_PRECOMPOSED;
    int needed = MultiByteToWideChar(
        code_page, flags, static_cast<const char*>(input), int(input_length), nullptr, 0);
    if (needed <= 0) return true;
    if (output == nullptr || output_capacity / 2 < uint32_t(needed)) {
        r_length = uint32_t(needed) * 2;
        return false;
    }
    int units = MultiByteToWideChar(code_page, flags, static_cast<const char*>(input),
        int(input_length), static_cast<WCHAR*>(output), needed);
    r_length = uint32_t(units > 0 ? units : 0) * 2;
    return true;
}

void QVWindowsSystemInterface::DoAlternateLanguage(QVStringRef script, QVStringRef language)
{
    QVScreen* screen = QVScreenGet();
    QVScriptEnvironment* environment
        = screen != nullptr ? screen->CreateScriptEnvironment(language) : nullptr;
    if (environment == nullptr) {
        QVServicesSetResultCString("alternate language not found");
        return;
    }
    QVStringRef result = nullptr;
    environment->Run(script, result);
    environment->Release();
    if (result == nullptr || QVStringGetLength(result) == 0)
        QVServicesSetResultCString("execution error");
    else
        QVServicesSetResultValue(result);
    if (result != nullptr) QVValueRelease(result);
}

bool QVWindowsSystemInterface::GetAlternateLanguages(QVStringRef& r_languages)
{
    QVListRef list = nullptr;
    if (!QVListCreateMutable('\n', &list)) return false;
    ICatInformation* categories = nullptr;
    bool listed = true;
    if (SUCCEEDED(CoCreateInstance(&CLSID_StdComponentCategoriesMgr, nullptr,
            CLSCTX_INPROC_SERVER, &IID_ICatInformation, reinterpret_cast<void**>(&categories)))) {
        IEnumCLSID* classes = nullptr;
        if (SUCCEEDED(categories->EnumClassesOfCategories(
                1, &CATID_ActiveScriptParse, ULONG(-1), nullptr, &classes))) {
            CLSID id;
            ULONG fetched = 0;
            while (listed && classes->Next(1, &id, &fetched) == S_OK && fetched == 1) {
                LPOLESTR prog_id = nullptr;
                if (FAILED(ProgIDFromCLSID(&id, &prog_id)) || prog_id == nullptr) continue;
                QVStringRef name = nullptr;
                listed = QVWindowsFromWide(prog_id, name) && QVListAppend(list, name);
                if (name != nullptr) QVValueRelease(name);
                CoTaskMemFree(prog_id);
            }
            classes->Release();
        }
        categories->Release();
    }
    if (!listed) {
        QVValueRelease(list);
        return false;
    }
    return ListToString(list, r_languages);
}

namespace {

// Systems of version 6.1 and later have a short time format of its own.
bool HasShortTimeFormat()
{
    constexpr DWORD kShortTimeMajor = 6;
    constexpr DWORD kShortTimeMinor = 1;
    OSVERSIONINFOA version {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) return true;
    return version.dwMajorVersion > kShortTimeMajor
        || (version.dwMajorVersion == kShortTimeMajor && version.dwMinorVersion >= kShortTimeMinor);
}

// The locale setting of an item, or 0 for an index past its names.
LCTYPE LocaleTypeOf(QVLocaleText item, uint32_t index)
{
    switch (item) {
    case QVLocaleText::DayName:
        return index < 7 ? LOCALE_SDAYNAME1 + index : 0;
    case QVLocaleText::ShortDayName:
        return index < 7 ? LOCALE_SABBREVDAYNAME1 + index : 0;
    case QVLocaleText::MonthName:
        return index < 12 ? LOCALE_SMONTHNAME1 + index : 0;
    case QVLocaleText::ShortMonthName:
        return index < 12 ? LOCALE_SABBREVMONTHNAME1 + index : 0;
    case QVLocaleText::ShortDatePicture:
        return LOCALE_SSHORTDATE;
    case QVLocaleText::LongDatePicture:
        return LOCALE_SLONGDATE;
    case QVLocaleText::TimePicture:
        return LOCALE_STIMEFORMAT;
    case QVLocaleText::ShortTimePicture:
        return HasShortTimeFormat() ? LOCALE_SSHORTTIME : LOCALE_STIMEFORMAT;
    case QVLocaleText::MorningDesignator:
        return LOCALE_S1159;
    case QVLocaleText::EveningDesignator:
        return LOCALE_S2359;
    }
    return 0;
}

} // namespace

bool QVWindowsSystemInterface::GetLocaleText(QVLocaleText item, uint32_t index, QVStringRef& r_text)
{
    LCTYPE type = LocaleTypeOf(item, index);
    if (type == 0) return false;
    int size = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, nullptr, 0);
    if (size <= 0) return false;
    std::u16string text(static_cast<size_t>(size), u'\0');
    int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text.data(), size);
    if (length <= 0) return false;
    text.resize(static_cast<size_t>(length - 1));
    return QVWindowsFromWide(text, r_text);
}
