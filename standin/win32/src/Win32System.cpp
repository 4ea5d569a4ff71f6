// System queries of the Windows stand-in: the version, free disk space, the
// logical drives, locale code pages, the network parameters from the
// resolver's configuration and Winsock's start-up.

#include "QVWin32Testing.h"
#include "Win32Internal.h"
#include "iphlpapi.h"
#include "winsock2.h"

#include <csignal>

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

DWORD s_major_version = 6;
DWORD s_minor_version = 2;
// Empty means that NameServers reads /etc/resolv.conf.
std::string s_resolver_file;

// The default ANSI code pages of the language ids the engine's charsets use.
struct LocaleCodePage {
    LCID language;
    UINT code_page;
};
// Keyed by the low 16 bits of a locale id; a language that is not listed gets 1252 in
// GetLocaleInfoA.
constexpr LocaleCodePage kLocaleCodePages[] = {
    { 0x0409, 1252 }, // English (United States)
    { 0x0411, 932 }, // Japanese
    { 0x0404, 950 }, // Chinese (Taiwan)
    { 0x0412, 949 }, // Korean
    { 0x0401, 1256 }, // Arabic
    { 0x040D, 1255 }, // Hebrew
    { 0x0419, 1251 }, // Russian
    { 0x041F, 1254 }, // Turkish
    { 0x0402, 1251 }, // Bulgarian
    { 0x0422, 1251 }, // Ukrainian
    { 0x0415, 1250 }, // Polish
    { 0x0408, 1253 }, // Greek
    { 0x0804, 936 }, // Chinese (PRC)
    { 0x041E, 874 }, // Thai
    { 0x042A, 1258 }, // Vietnamese
    { 0x0427, 1257 }, // Lithuanian
};

// The POSIX root folder of the drive that holds the current folder.
std::string CurrentDriveRoot()
{
    // Goes through the Windows form of the path to learn the drive letter: a folder that maps to
    // D:\games gives the root D:\, which is then mapped back to its host folder. A failed getcwd
    // or a path without a drive letter falls back to the host's root.
    char folder[4096];
    if (getcwd(folder, sizeof folder) == nullptr)
        return "/";
    std::u16string windows = win32::WindowsPath(folder);
    if (windows.size() < 2 || windows[1] != u':')
        return "/";
    const char16_t root[] = { windows[0], u':', u'\\', 0 };
    return win32::PosixPath(root);
}

// Reads the file afresh on each call, so a changed configuration shows at once. A file that cannot
// be opened gives an empty list, which GetNetworkParams reports as ERROR_NO_DATA.
std::vector<std::string> NameServers()
{
    std::vector<std::string> servers;
    std::ifstream file(s_resolver_file.empty() ? "/etc/resolv.conf" : s_resolver_file.c_str());
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string keyword;
        std::string address;
        // The strict less-than leaves room for the terminating zero; an address that is too long
        // is dropped rather than cut into a different one.
        if (words >> keyword >> address && keyword == "nameserver"
            && address.size() < sizeof(IP_ADDRESS_STRING::String))
            servers.push_back(address);
    }
    return servers;
}

// The size is that of the whole field: snprintf cuts longer text to size - 1 characters and
// terminates it.
void CopyText(char* field, size_t size, const std::string& text)
{
    std::snprintf(field, size, "%s", text.c_str());
}

} // namespace

extern "C" {

void QVWin32SetVersion(unsigned major, unsigned minor)
{
    s_major_version = major;
    s_minor_version = minor;
}

// A null path goes back to the default file.
void QVWin32SetResolverFile(const char* path)
{
    s_resolver_file = path != nullptr ? path : "";
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA r_information)
{
    // The caller must fill in dwOSVersionInfoSize beforehand, and only the exact size of
    // OSVERSIONINFOA is accepted.
    if (r_information == nullptr || r_information->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    r_information->dwMajorVersion = s_major_version;
    r_information->dwMinorVersion = s_minor_version;
    r_information->dwBuildNumber = 9200;
    r_information->dwPlatformId = VER_PLATFORM_WIN32_NT;
    r_information->szCSDVersion[0] = 0;
    return TRUE;
}

BOOL WINAPI GetDiskFreeSpaceA(LPCSTR root, LPDWORD r_sectors_per_cluster, LPDWORD r_bytes_per_sector,
                              LPDWORD r_free_clusters, LPDWORD r_total_clusters)
{
    // Used when root is null, which asks about the current drive.
    std::string folder = CurrentDriveRoot();
    if (root != nullptr) {
        std::u16string wide = win32::Utf8ToUtf16(root, std::strlen(root));
        folder = win32::PosixPath(wide.c_str());
    }
    struct statvfs status;
    if (statvfs(folder.c_str(), &status) != 0) {
        win32::SetLastErrorFromErrno();
        return FALSE;
    }
    // statvfs counts its blocks in units of f_frsize, so that is the cluster size; f_bsize serves
    // only where f_frsize is zero.
    uint64_t block = status.f_frsize != 0 ? status.f_frsize : status.f_bsize;
    // Splits a block into 512-byte sectors so that sectors times bytes gives the block again: 4096
    // becomes 8 sectors of 512. A block below 512 is one sector of its own size, which keeps the
    // division below from giving zero.
    DWORD bytes_per_sector = block >= 512 ? 512 : DWORD(block);
    DWORD sectors_per_cluster = DWORD(block / bytes_per_sector);
    // The counts are 64 bits wide on the host but DWORDs here. Capping them makes a huge disk look
    // full-sized instead of wrapping to a small number; with 4096-byte clusters the cap is just
    // under 16 TiB.
    auto clamp = [](uint64_t count) { return count > 0xFFFFFFFFu ? DWORD(0xFFFFFFFFu) : DWORD(count); };
    if (r_sectors_per_cluster != nullptr)
        *r_sectors_per_cluster = sectors_per_cluster;
    if (r_bytes_per_sector != nullptr)
        *r_bytes_per_sector = bytes_per_sector;
    // f_bavail counts the blocks open to unprivileged users, without the reserved ones.
    if (r_free_clusters != nullptr)
        *r_free_clusters = clamp(status.f_bavail);
    if (r_total_clusters != nullptr)
        *r_total_clusters = clamp(status.f_blocks);
    return TRUE;
}

DWORD WINAPI GetLogicalDriveStringsA(DWORD size, LPSTR buffer)
{
    std::string strings;
    for (char drive = 'A'; drive <= 'Z'; ++drive) {
        // C is listed even when it has no mapping, so the list is never empty.
        if (drive == 'C' || win32::IsDriveMapped(drive)) {
            strings += drive;
            strings += ":\\";
            strings += '\0';
        }
    }
    // The two results differ by one: with C and D the list takes 8 characters, so a short buffer
    // returns 9, the size needed with the final zero, and success returns 8.
    if (buffer == nullptr || size < strings.size() + 1)
        return DWORD(strings.size() + 1);
    std::memcpy(buffer, strings.data(), strings.size());
    buffer[strings.size()] = 0;
    return DWORD(strings.size());
}

int WINAPI GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size)
{
    if (type != LOCALE_IDEFAULTANSICODEPAGE || size < 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    UINT code_page = 1252;
    for (const LocaleCodePage& entry : kLocaleCodePages) {
        // The mask drops the sort order above the language id, so 0x00010411 still finds 932.
        if (entry.language == (locale & 0xFFFF))
            code_page = entry.code_page;
    }
    char text[16];
    int length = std::snprintf(text, sizeof text, "%u", code_page);
    // Size 0 asks for the length, which counts the terminating zero: 4 for "874".
    if (size == 0)
        return length + 1;
    if (data == nullptr || size < length + 1) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(data, text, size_t(length) + 1);
    return length + 1;
}

DWORD WINAPI GetNetworkParams(PFIXED_INFO r_information, PULONG x_size)
{
    if (x_size == nullptr)
        return ERROR_INVALID_PARAMETER;
    std::vector<std::string> servers = NameServers();
    if (servers.empty())
        return ERROR_NO_DATA;
    // FIXED_INFO already holds the first server's entry, so only the others need room behind it:
    // three servers take sizeof(FIXED_INFO) plus two IP_ADDR_STRING.
    ULONG needed = ULONG(sizeof(FIXED_INFO) + (servers.size() - 1) * sizeof(IP_ADDR_STRING));
    if (r_information == nullptr || *x_size < needed) {
        *x_size = needed;
        return ERROR_BUFFER_OVERFLOW;
    }
    // Clearing the whole block also leaves the last entry's Next null, which ends the list.
    std::memset(r_information, 0, needed);
    char host[MAX_HOSTNAME_LEN + 4] = {};
    gethostname(host, MAX_HOSTNAME_LEN);
    CopyText(r_information->HostName, sizeof r_information->HostName, host);
    // The further entries lie in the caller's buffer right after the structure, so the list lives
    // and is released with that buffer.
    auto* further = reinterpret_cast<IP_ADDR_STRING*>(r_information + 1);
    IP_ADDR_STRING* entry = &r_information->DnsServerList;
    for (size_t index = 0; index < servers.size(); ++index) {
        if (index != 0) {
            // Entry 0 is embedded, so server 1 goes to further[0], server 2 to further[1].
            entry->Next = &further[index - 1];
            entry = entry->Next;
        }
        CopyText(entry->IpAddress.String, sizeof entry->IpAddress.String, servers[index]);
        CopyText(entry->IpMask.String, sizeof entry->IpMask.String, "255.255.255.255");
    }
    r_information->CurrentDnsServer = &r_information->DnsServerList;
    r_information->EnableDns = 1;
    return ERROR_SUCCESS;
}

int WINAPI WSAStartup(WORD version, LPWSADATA r_data)
{
    // Winsock never raises a signal for a write to a connection whose peer
    // has gone: the write fails instead.
    signal(SIGPIPE, SIG_IGN);
    // The low byte is the major version and the high byte the minor one: 0x0101 (1.1) passes,
    // 0x0001 (1.0) is refused.
    if ((version & 0xFF) < 1 || ((version & 0xFF) == 1 && (version >> 8) < 1))
        return WSAVERNOTSUPPORTED;
    if (r_data != nullptr) {
        std::memset(r_data, 0, sizeof *r_data);
        r_data->wVersion = version;
        r_data->wHighVersion = MAKEWORD(2, 2);
        CopyText(r_data->szDescription, sizeof r_data->szDescription, "host sockets");
        CopyText(r_data->szSystemStatus, sizeof r_data->szSystemStatus, "Running");
    }
    return 0;
}

// WSAStartup allocates nothing, so there is nothing to release; SIGPIPE stays ignored.
int WINAPI WSACleanup(void)
{
    return 0;
}

} // extern "C"
