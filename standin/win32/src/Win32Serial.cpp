// Serial ports of the Windows stand-in: "\\.\NAME" device paths mapped to
// POSIX devices, and the comm state and time-outs over the terminal
// attributes of the device.

#include "QVWin32Testing.h"
#include "Win32Internal.h"

#include <termios.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace {

std::mutex s_lock;
std::map<std::string, std::string> s_devices; // upper-case name -> POSIX path

std::string Upper(std::string text)
{
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

struct BaudRate {
    DWORD rate;
    speed_t speed;
};
constexpr BaudRate kBaudRates[] = {
    { 110, B110 }, { 300, B300 }, { 600, B600 }, { 1200, B1200 }, { 2400, B2400 },
    { 4800, B4800 }, { 9600, B9600 }, { 19200, B19200 }, { 38400, B38400 },
    { 57600, B57600 }, { 115200, B115200 }, { 230400, B230400 },
};

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// The terminal's attributes, or false (with the error set) for a handle
// that is no open terminal.
bool Attributes(HANDLE handle, win32::FileObject*& r_file, termios& r_attributes)
{
    r_file = win32::AsFile(handle);
    if (r_file == nullptr || tcgetattr(r_file->descriptor, &r_attributes) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

bool OnOff(const std::string& value, bool& r_on)
{
    std::string word = Upper(value);
    if (word != "ON" && word != "OFF") return false;
    r_on = word == "ON";
    return true;
}

} // namespace

namespace win32 {

bool DevicePath(LPCWSTR path, std::string& r_posix)
{
    r_posix.clear();
    static const char16_t kPrefix[] = u"\\\\.\\";
    if (path == nullptr || std::char_traits<char16_t>::compare(path, kPrefix, 4) != 0) return false;
    std::u16string name(path + 4);
    std::string key = Upper(Utf16ToUtf8(name.data(), name.size()));
    std::lock_guard<std::mutex> hold(s_lock);
    auto found = s_devices.find(key);
    if (found != s_devices.end()) r_posix = found->second;
    return true;
}

} // namespace win32

extern "C" {

void QVWin32SetDevice(const char* name, const char* path)
{
    std::lock_guard<std::mutex> hold(s_lock);
    if (path == nullptr)
        s_devices.erase(Upper(name));
    else
        s_devices[Upper(name)] = path;
}

BOOL WINAPI BuildCommDCBW(LPCWSTR definition, LPDCB x_dcb)
{
    if (definition == nullptr || x_dcb == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    std::u16string wide(definition);
    std::istringstream words(win32::Utf16ToUtf8(wide.data(), wide.size()));
    std::string word;
    while (words >> word) {
        size_t equals = word.find('=');
        if (equals == std::string::npos) return Fail(ERROR_INVALID_PARAMETER);
        std::string key = Upper(word.substr(0, equals));
        std::string value = word.substr(equals + 1);
        bool on = false;
        if (key == "BAUD") {
            char* end = nullptr;
            unsigned long rate = std::strtoul(value.c_str(), &end, 10);
            if (value.empty() || *end != 0 || rate == 0) return Fail(ERROR_INVALID_PARAMETER);
            x_dcb->BaudRate = DWORD(rate);
        } else if (key == "PARITY") {
            static const char kParities[] = "NOEMS";
            const char* at = value.size() == 1 ? std::strchr(kParities, std::toupper(value[0])) : nullptr;
            if (at == nullptr || *at == 0) return Fail(ERROR_INVALID_PARAMETER);
            x_dcb->Parity = BYTE(at - kParities);
            x_dcb->fParity = x_dcb->Parity != NOPARITY;
        } else if (key == "DATA") {
            if (value.size() != 1 || value[0] < '5' || value[0] > '8') return Fail(ERROR_INVALID_PARAMETER);
            x_dcb->ByteSize = BYTE(value[0] - '0');
        } else if (key == "STOP") {
            if (value == "1") x_dcb->StopBits = ONESTOPBIT;
            else if (value == "1.5") x_dcb->StopBits = ONE5STOPBITS;
            else if (value == "2") x_dcb->StopBits = TWOSTOPBITS;
            else return Fail(ERROR_INVALID_PARAMETER);
        } else if (key == "XON" && OnOff(value, on)) {
            x_dcb->fOutX = on;
            x_dcb->fInX = on;
        } else if (key == "OCTS" && OnOff(value, on)) {
            x_dcb->fOutxCtsFlow = on;
        } else if (key == "ODSR" && OnOff(value, on)) {
            x_dcb->fOutxDsrFlow = on;
        } else if (key == "IDSR" && OnOff(value, on)) {
            x_dcb->fDsrSensitivity = on;
        } else if ((key == "DTR" || key == "RTS") && OnOff(value, on)) {
            if (key == "DTR") x_dcb->fDtrControl = on;
            else x_dcb->fRtsControl = on;
        } else {
            return Fail(ERROR_INVALID_PARAMETER);
        }
    }
    return TRUE;
}

BOOL WINAPI GetCommState(HANDLE handle, LPDCB r_dcb)
{
    win32::FileObject* file = nullptr;
    termios attributes;
    if (r_dcb == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (!Attributes(handle, file, attributes)) return FALSE;
    std::memset(r_dcb, 0, sizeof *r_dcb);
    r_dcb->DCBlength = sizeof *r_dcb;
    r_dcb->fBinary = 1;
    speed_t speed = cfgetospeed(&attributes);
    for (const BaudRate& entry : kBaudRates)
        if (entry.speed == speed) r_dcb->BaudRate = entry.rate;
    switch (attributes.c_cflag & CSIZE) {
    case CS5: r_dcb->ByteSize = 5; break;
    case CS6: r_dcb->ByteSize = 6; break;
    case CS7: r_dcb->ByteSize = 7; break;
    default: r_dcb->ByteSize = 8; break;
    }
    if ((attributes.c_cflag & PARENB) == 0)
        r_dcb->Parity = NOPARITY;
    else if ((attributes.c_cflag & CMSPAR) != 0)
        r_dcb->Parity = (attributes.c_cflag & PARODD) != 0 ? MARKPARITY : SPACEPARITY;
    else
        r_dcb->Parity = (attributes.c_cflag & PARODD) != 0 ? ODDPARITY : EVENPARITY;
    r_dcb->fParity = r_dcb->Parity != NOPARITY;
    r_dcb->StopBits = (attributes.c_cflag & CSTOPB) != 0 ? TWOSTOPBITS : ONESTOPBIT;
    r_dcb->fOutX = (attributes.c_iflag & IXON) != 0;
    r_dcb->fInX = (attributes.c_iflag & IXOFF) != 0;
    r_dcb->fOutxCtsFlow = (attributes.c_cflag & CRTSCTS) != 0;
    return TRUE;
}

BOOL WINAPI SetCommState(HANDLE handle, LPDCB dcb)
{
    win32::FileObject* file = nullptr;
    termios attributes;
    if (dcb == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (!Attributes(handle, file, attributes)) return FALSE;
    const BaudRate* rate = nullptr;
    for (const BaudRate& entry : kBaudRates)
        if (entry.rate == dcb->BaudRate) rate = &entry;
    if (rate == nullptr || dcb->ByteSize < 5 || dcb->ByteSize > 8 || dcb->Parity > SPACEPARITY
        || dcb->StopBits > TWOSTOPBITS)
        return Fail(ERROR_INVALID_PARAMETER);
    cfmakeraw(&attributes);
    cfsetispeed(&attributes, rate->speed);
    cfsetospeed(&attributes, rate->speed);
    static const tcflag_t kSizes[] = { CS5, CS6, CS7, CS8 };
    attributes.c_cflag = (attributes.c_cflag & ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS))
        | kSizes[dcb->ByteSize - 5] | CREAD | CLOCAL;
    if (dcb->Parity != NOPARITY) attributes.c_cflag |= PARENB;
    if (dcb->Parity == ODDPARITY || dcb->Parity == MARKPARITY) attributes.c_cflag |= PARODD;
    if (dcb->Parity == MARKPARITY || dcb->Parity == SPACEPARITY) attributes.c_cflag |= CMSPAR;
    // One and a half stop bits are two on a terminal.
    if (dcb->StopBits != ONESTOPBIT) attributes.c_cflag |= CSTOPB;
    if (dcb->fOutxCtsFlow) attributes.c_cflag |= CRTSCTS;
    attributes.c_iflag &= ~(IXON | IXOFF);
    if (dcb->fOutX) attributes.c_iflag |= IXON;
    if (dcb->fInX) attributes.c_iflag |= IXOFF;
    if (tcsetattr(file->descriptor, TCSANOW, &attributes) != 0) return Fail(ERROR_INVALID_PARAMETER);
    return TRUE;
}

BOOL WINAPI GetCommTimeouts(HANDLE handle, LPCOMMTIMEOUTS r_timeouts)
{
    win32::FileObject* file = nullptr;
    termios attributes;
    if (r_timeouts == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (!Attributes(handle, file, attributes)) return FALSE;
    *r_timeouts = file->timeouts;
    return TRUE;
}

BOOL WINAPI SetCommTimeouts(HANDLE handle, LPCOMMTIMEOUTS timeouts)
{
    win32::FileObject* file = nullptr;
    termios attributes;
    if (timeouts == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (!Attributes(handle, file, attributes)) return FALSE;
    bool at_once = timeouts->ReadIntervalTimeout == MAXDWORD
        && timeouts->ReadTotalTimeoutMultiplier == 0 && timeouts->ReadTotalTimeoutConstant == 0;
    // At once: what is there, possibly nothing; otherwise at least a byte.
    attributes.c_cc[VMIN] = at_once ? 0 : 1;
    attributes.c_cc[VTIME] = 0;
    if (tcsetattr(file->descriptor, TCSANOW, &attributes) != 0) return Fail(ERROR_INVALID_PARAMETER);
    file->timeouts = *timeouts;
    return TRUE;
}

} // extern "C"
