// The "ROOT" certificate store of the Windows stand-in: the PEM blocks of the
// system's certificate bundle (or of the file or folder a test names) as
// certificate and revocation-list contexts, each with the validity times
// read from its DER.

#include "QVWin32Testing.h"
#include "wincrypt.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";
constexpr const char* kSystemFolder = "/etc/ssl/certs";
// 100-nanosecond intervals from 1601 to 1970.
constexpr uint64_t kEpochDifference = 116444736000000000ull;
constexpr uint64_t kIntervalsPerSecond = 10000000ull;

// Guards s_path only; an opened store is not locked.
std::mutex s_lock;
std::string s_path; // empty: the system's certificates

// The contexts hold raw pointers into the encodings, the infos and the store itself. The infos sit
// behind unique_ptr, and a moved byte vector keeps its buffer, so those pointers survive when the
// outer vectors grow. The store must stay at one address and outlive its contexts.
struct Store {
    std::vector<std::vector<BYTE>> encodings;
    std::vector<std::unique_ptr<CERT_INFO>> certificateInfos;
    std::vector<std::unique_ptr<CRL_INFO>> crlInfos;
    std::vector<CERT_CONTEXT> certificates;
    std::vector<CRL_CONTEXT> crls;
};

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Decodes the base64 text, skipping white space; false on anything else.
bool DecodeBase64(const std::string& text, std::vector<BYTE>& r_bytes)
{
    r_bytes.clear();
    // Collects six bits per character and gives out a byte once eight are there. For "TW", 19 and
    // 22 make 1238 with 12 bits; shifting right by 4 gives 77, the letter M, and leaves 4 bits.
    // Older bits run off the top of the unsigned value without effect.
    uint32_t bits = 0;
    int count = 0;
    bool padded = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        int value = Base64Value(c);
        // After the first padding sign only more padding or white space may follow.
        if (value < 0 || padded) return false;
        bits = (bits << 6) | uint32_t(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            r_bytes.push_back(BYTE((bits >> count) & 0xFF));
        }
    }
    // Leftover bits that do not fill a byte are dropped. Text that yields no bytes counts as a
    // failure.
    return !r_bytes.empty();
}

// One DER element: its tag, and where its contents lie.
struct Element {
    BYTE tag = 0;
    size_t start = 0;
    size_t length = 0;
    size_t End() const { return start + length; }
};

// Reads the tag and length at the given offset, where end must not exceed the size of der. On
// success the contents lie wholly before end, so callers can use End() as the next offset or as
// the limit for nested elements.
bool ReadElement(const std::vector<BYTE>& der, size_t at, size_t end, Element& r_element)
{
    if (at + 2 > end) return false;
    r_element.tag = der[at++];
    size_t length = der[at++];
    // The high bit marks the long form, whose low seven bits count the length bytes: 82 01 0A
    // means two bytes, so 266. A count of zero would be the indefinite form, which DER does not
    // allow, and more than four is refused.
    if (length & 0x80) {
        size_t bytes = length & 0x7F;
        if (bytes == 0 || bytes > 4 || at + bytes > end) return false;
        length = 0;
        for (size_t index = 0; index < bytes; index++) length = (length << 8) | der[at++];
    }
    // Comparing with the space left avoids the overflow that adding the length to the offset could
    // cause; at is not past end here.
    if (length > end - at) return false;
    r_element.start = at;
    r_element.length = length;
    return true;
}

// Reads exactly count decimal digits, or gives -1 if one is not a digit. The caller must know that
// the bytes exist; ReadTime checks the element's length first.
int Digits(const std::vector<BYTE>& der, size_t at, int count)
{
    int value = 0;
    for (int index = 0; index < count; index++) {
        BYTE c = der[at + size_t(index)];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Days from 1970-01-01 to the civil date.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day)
{
    // January and February count to the year before, so a year starts in March and a leap day
    // falls at its end.
    year -= month <= 2;
    // Rounds down for negative years too, since plain division would round towards zero.
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t of_era = year - era * 400;
    int64_t of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t of_cycle = of_era * 365 + of_era / 4 - of_era / 100 + of_year;
    // A 400-year cycle has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 2000-03-01 the cycle is 5 and the rest is 0, so 730485 - 719468 = 11017.
    return era * 146097 + of_cycle - 719468;
}

FILETIME FileTimeOfSeconds(int64_t seconds)
{
    // Seconds before 1970 are negative and wrap when made unsigned; adding the epoch difference
    // wraps them back, provided the time is not before 1601.
    uint64_t intervals = uint64_t(seconds) * kIntervalsPerSecond + kEpochDifference;
    FILETIME time;
    time.dwLowDateTime = DWORD(intervals & 0xFFFFFFFFu);
    time.dwHighDateTime = DWORD(intervals >> 32);
    return time;
}

uint64_t Intervals(const FILETIME& time)
{
    return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// A UTCTime (YYMMDDHHMMSSZ, years before 50 in the 2000s) or a
// GeneralizedTime (YYYYMMDDHHMMSSZ).
bool ReadTime(const std::vector<BYTE>& der, const Element& element, FILETIME& r_time)
{
    size_t at = element.start;
    int year = 0;
    if (element.tag == 0x17 && element.length == 13) {
        year = Digits(der, at, 2);
        // Tested before the century is added, because -1 would otherwise become 1999 and pass as a
        // year.
        if (year < 0) return false;
        // 49 becomes 2049 and 50 becomes 1950.
        year += year < 50 ? 2000 : 1900;
        at += 2;
    } else if (element.tag == 0x18 && element.length == 15) {
        // A bad digit gives -1 here, which the lower limit of 1601 below refuses.
        year = Digits(der, at, 4);
        at += 4;
    } else {
        return false;
    }
    int month = Digits(der, at, 2);
    int day = Digits(der, at + 2, 2);
    int hour = Digits(der, at + 4, 2);
    int minute = Digits(der, at + 6, 2);
    int second = Digits(der, at + 8, 2);
    // Refuses the -1 of Digits along with values out of range. Second 60 is let through for leap
    // seconds and counts as the first second of the next minute. The element lengths checked above
    // make the byte for the Z readable.
    if (year < 1601 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 60 || der[at + 10] != 'Z')
        return false;
    int64_t seconds = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    if (seconds < -int64_t(kEpochDifference / kIntervalsPerSecond)) return false;
    r_time = FileTimeOfSeconds(seconds);
    return true;
}

bool IsTime(BYTE tag)
{
    return tag == 0x17 || tag == 0x18;
}

// The to-be-signed part of a certificate or list: the first element of the
// outer sequence.
bool ReadSigned(const std::vector<BYTE>& der, Element& r_signed)
{
    Element outer;
    if (!ReadElement(der, 0, der.size(), outer) || outer.tag != 0x30) return false;
    return ReadElement(der, outer.start, outer.End(), r_signed) && r_signed.tag == 0x30;
}

// A certificate's validity: after the optional version, the serial number,
// the signature algorithm and the issuer.
bool ReadCertificateTimes(const std::vector<BYTE>& der, CERT_INFO& r_info)
{
    Element body;
    if (!ReadSigned(der, body)) return false;
    Element element;
    size_t at = body.start;
    if (!ReadElement(der, at, body.End(), element)) return false;
    // The version is wrapped in a context tag and is absent from version 1 certificates, in which
    // the serial number comes first.
    if (element.tag == 0xA0) {
        at = element.End();
        if (!ReadElement(der, at, body.End(), element)) return false;
    }
    // The serial number, the algorithm and the issuer.
    for (int skipped = 0; skipped < 2; skipped++) {
        at = element.End();
        if (!ReadElement(der, at, body.End(), element)) return false;
    }
    at = element.End();
    Element validity;
    if (!ReadElement(der, at, body.End(), validity) || validity.tag != 0x30) return false;
    Element not_before;
    Element not_after;
    // The order matters: the second time is looked for where the first one ends, so the first must
    // have been read successfully.
    return ReadElement(der, validity.start, validity.End(), not_before)
        && ReadTime(der, not_before, r_info.NotBefore)
        && ReadElement(der, not_before.End(), validity.End(), not_after)
        && ReadTime(der, not_after, r_info.NotAfter);
}

// A revocation list's times: after the optional version, the algorithm and
// the issuer come this update and, optionally, the next.
bool ReadCrlTimes(const std::vector<BYTE>& der, CRL_INFO& r_info)
{
    Element body;
    if (!ReadSigned(der, body)) return false;
    Element element;
    size_t at = body.start;
    if (!ReadElement(der, at, body.End(), element)) return false;
    // Unlike in a certificate, the version is a bare integer here. Without it the first element is
    // already the algorithm.
    if (element.tag == 0x02) {
        at = element.End();
        if (!ReadElement(der, at, body.End(), element)) return false;
    }
    at = element.End(); // past the algorithm
    if (!ReadElement(der, at, body.End(), element)) return false; // the issuer
    Element this_update;
    if (!ReadElement(der, element.End(), body.End(), this_update)
        || !ReadTime(der, this_update, r_info.ThisUpdate))
        return false;
    // Zero stands for a list that names no next update; CertVerifyCRLTimeValidity then treats it
    // as not expiring.
    r_info.NextUpdate = FILETIME {};
    Element next_update;
    // The end of the body or an element of another kind just means that there is no next update,
    // but a time that cannot be read rejects the whole list.
    if (ReadElement(der, this_update.End(), body.End(), next_update) && IsTime(next_update.tag))
        return ReadTime(der, next_update, r_info.NextUpdate);
    return true;
}

// Adds the certificates and revocation lists in text order. A block with another label, bad base64
// or unreadable times is skipped; a block without its end line stops the scan and keeps what was
// added before.
void AddPemText(Store& x_store, const std::string& text)
{
    static const char kBegin[] = "-----BEGIN ";
    size_t at = 0;
    while ((at = text.find(kBegin, at)) != std::string::npos) {
        // The size of kBegin includes its terminating null, hence the - 1.
        size_t label_end = text.find("-----", at + sizeof kBegin - 1);
        if (label_end == std::string::npos) return;
        std::string label = text.substr(at + sizeof kBegin - 1, label_end - at - (sizeof kBegin - 1));
        std::string end_line = "-----END " + label + "-----";
        size_t body = label_end + 5;
        size_t end = text.find(end_line, body);
        if (end == std::string::npos) return;
        // Moves past the block before any continue, or the loop would find the same block for
        // ever.
        at = end + end_line.size();
        bool certificate = label == "CERTIFICATE" || label == "TRUSTED CERTIFICATE";
        bool crl = label == "X509 CRL";
        std::vector<BYTE> der;
        if ((!certificate && !crl) || !DecodeBase64(text.substr(body, end - body), der)) continue;
        if (certificate) {
            auto info = std::make_unique<CERT_INFO>();
            // The info enters the store only once its times are read, so a rejected block leaves
            // nothing behind.
            if (!ReadCertificateTimes(der, *info)) continue;
            x_store.certificateInfos.push_back(std::move(info));
        } else {
            auto info = std::make_unique<CRL_INFO>();
            if (!ReadCrlTimes(der, *info)) continue;
            x_store.crlInfos.push_back(std::move(info));
        }
        x_store.encodings.push_back(std::move(der));
        // The context must point at the stored bytes, so der is moved into the store before its
        // address is taken.
        std::vector<BYTE>& kept = x_store.encodings.back();
        if (certificate)
            x_store.certificates.push_back({ X509_ASN_ENCODING, kept.data(), DWORD(kept.size()),
                x_store.certificateInfos.back().get(), &x_store });
        else
            x_store.crls.push_back({ X509_ASN_ENCODING, kept.data(), DWORD(kept.size()),
                x_store.crlInfos.back().get(), &x_store });
    }
}

// A file that cannot be opened adds nothing and reports nothing.
void AddFile(Store& x_store, const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return;
    std::ostringstream text;
    text << file.rdbuf();
    AddPemText(x_store, text.str());
}

// Follows symbolic links, and answers false for a path that does not exist.
bool IsFolder(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void AddFolder(Store& x_store, const std::string& folder)
{
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr) return;
    std::vector<std::string> names;
    while (dirent* entry = readdir(listing))
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(listing);
    for (const std::string& name : names) {
        std::string path = folder + "/" + name;
        // Subfolders are not searched. A certificate that is present under two names is added
        // twice.
        if (!IsFolder(path)) AddFile(x_store, path);
    }
}

uint64_t NowIntervals()
{
    return Intervals(FileTimeOfSeconds(int64_t(std::time(nullptr))));
}

uint64_t TimeOrNow(PFILETIME time)
{
    return time != nullptr ? Intervals(*time) : NowIntervals();
}

// Finds the next context by the previous one's position in the vector, so previous must be null or
// a pointer this same store gave out. Null starts at the front, and null comes back after the
// last.
template<typename Context>
const Context* Next(const std::vector<Context>& contexts, const Context* previous)
{
    if (contexts.empty()) return nullptr;
    if (previous == nullptr) return &contexts.front();
    size_t index = size_t(previous - contexts.data()) + 1;
    return index < contexts.size() ? &contexts[index] : nullptr;
}

} // namespace

extern "C" {

// Affects stores opened afterwards; those already open keep their contents. Null or an empty path
// returns to the default choice.
void QVWin32SetRootStore(const char* path)
{
    std::lock_guard<std::mutex> hold(s_lock);
    s_path = path != nullptr ? path : "";
}

HCERTSTORE WINAPI CertOpenSystemStoreW(ULONG_PTR, LPCWSTR name)
{
    static const char16_t kRoot[] = u"ROOT";
    // Comparing five characters includes the terminator, so a longer name that starts with ROOT
    // does not match. Case matters.
    if (name == nullptr || std::char_traits<char16_t>::compare(name, kRoot, 5) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    std::string path;
    {
        // The path is copied under the lock, which is let go before the slow reading of files.
        std::lock_guard<std::mutex> hold(s_lock);
        path = s_path;
    }
    auto* store = new Store;
    const char* named = getenv("QV_WIN32_ROOT_STORE");
    // The path set by a test goes before the environment variable, and that goes before the
    // system's bundle; the folder is used when the bundle cannot be read as a file.
    if (path.empty() && named != nullptr) path = named;
    if (path.empty())
        path = IsFolder(kSystemBundle) || access(kSystemBundle, R_OK) != 0 ? kSystemFolder : kSystemBundle;
    if (IsFolder(path))
        AddFolder(*store, path);
    else
        AddFile(*store, path);
    // The caller owns the store and releases it with CertCloseStore. It is returned even when no
    // certificates were found.
    return store;
}

PCCERT_CONTEXT WINAPI CertEnumCertificatesInStore(HCERTSTORE store, PCCERT_CONTEXT previous)
{
    if (store == nullptr) return nullptr;
    return Next(static_cast<Store*>(store)->certificates, previous);
}

PCCRL_CONTEXT WINAPI CertEnumCRLsInStore(HCERTSTORE store, PCCRL_CONTEXT previous)
{
    if (store == nullptr) return nullptr;
    return Next(static_cast<Store*>(store)->crls, previous);
}

// Ends the life of all contexts the store gave out, along with their encodings and infos.
BOOL WINAPI CertCloseStore(HCERTSTORE store, DWORD)
{
    delete static_cast<Store*>(store);
    return TRUE;
}

// Answers -1 before the validity, 1 after it and 0 within it, where both end times still count as
// valid. A null time means now.
LONG WINAPI CertVerifyTimeValidity(PFILETIME time, PCERT_INFO information)
{
    uint64_t now = TimeOrNow(time);
    if (now < Intervals(information->NotBefore)) return -1;
    if (now > Intervals(information->NotAfter)) return 1;
    return 0;
}

LONG WINAPI CertVerifyCRLTimeValidity(PFILETIME time, PCRL_INFO information)
{
    uint64_t now = TimeOrNow(time);
    if (now < Intervals(information->ThisUpdate)) return -1;
    uint64_t next = Intervals(information->NextUpdate);
    return next == 0 || now <= next ? 0 : 1;
}

} // extern "C"
