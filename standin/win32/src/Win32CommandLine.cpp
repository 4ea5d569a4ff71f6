// The process's wide command line, rebuilt from its arguments, and the
// platform's standard rules for splitting a command line.

#include "QVWin32Testing.h"
#include "Win32Internal.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

namespace {

// Holds the wide command line that GetCommandLineW returns and splits such lines into arguments.
// The text is either set by QVWin32SetCommandLine or built on first use from the process's own
// arguments, then kept under the lock. QuoteArgument and the loop in CommandLineToArgvW are two
// halves of one rule about backslashes and quotes, so a change to one needs the matching change in
// the other.
std::mutex s_command_line_lock;
std::u16string s_command_line;
bool s_command_line_set = false;

// Quotes one argument so that the splitter gives it back unchanged.
std::u16string QuoteArgument(const std::u16string& argument)
{
    // An empty argument must be quoted, or it would vanish between two blanks.
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string::npos)
        return argument;
    std::u16string quoted = u"\"";
    size_t backslashes = 0;
    for (char16_t unit : argument) {
        // Backslashes are held back until the next character is known, because they are doubled
        // only in front of a quote.
        if (unit == u'\\') {
            backslashes += 1;
            continue;
        }
        // One backslash and a quote become three backslashes and a quote; the splitter halves the
        // three to one and takes the odd one as the quote's escape.
        if (unit == u'"')
            quoted.append(backslashes * 2 + 1, u'\\');
        else
            quoted.append(backslashes, u'\\');
        backslashes = 0;
        quoted += unit;
    }
    // Doubled so that a trailing backslash does not escape the closing quote added next.
    quoted.append(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

std::u16string ProcessCommandLine()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::u16string line;
    size_t start = 0;
    bool first = true;
    while (start < bytes.size()) {
        // Arguments are separated by zero bytes, so two zeros in a row mark an empty argument,
        // which comes out as a pair of quotes.
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::u16string argument = win32::Utf8ToUtf16(bytes.data() + start, end - start);
        if (!first)
            line += u' ';
        // The program name cannot hold a quote; it is quoted when it has spaces.
        line += first && argument.find(u'"') == std::u16string::npos && argument.find_first_of(u" \t") == std::u16string::npos
            ? argument
            : QuoteArgument(argument);
        first = false;
        start = end + 1;
    }
    return line;
}

bool IsBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t';
}

} // namespace

extern "C" {

void QVWin32SetCommandLine(const char16_t* command_line)
{
    std::lock_guard<std::mutex> lock(s_command_line_lock);
    // Null drops the set text, and the next GetCommandLineW rebuilds it from the process's
    // arguments.
    if (command_line == nullptr) {
        s_command_line_set = false;
        s_command_line.clear();
        return;
    }
    s_command_line = command_line;
    s_command_line_set = true;
}

LPWSTR WINAPI GetCommandLineW(void)
{
    std::lock_guard<std::mutex> lock(s_command_line_lock);
    if (!s_command_line_set) {
        s_command_line = ProcessCommandLine();
        s_command_line_set = true;
    }
    // Points into s_command_line itself, so the next QVWin32SetCommandLine can invalidate it.
    return s_command_line.data();
}

LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR command_line, int* r_count)
{
    if (r_count == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<std::u16string> arguments;
    const WCHAR* cursor = command_line != nullptr ? command_line : u"";

    // The program name: up to the closing quote when quoted, else up to a blank.
    std::u16string program;
    // Backslashes escape nothing in the program name. Text straight after its closing quote begins
    // the next argument.
    if (*cursor == u'"') {
        ++cursor;
        while (*cursor != 0 && *cursor != u'"')
            program += *cursor++;
        if (*cursor == u'"')
            ++cursor;
    } else {
        while (*cursor != 0 && !IsBlank(*cursor))
            program += *cursor++;
    }
    arguments.push_back(program);

    for (;;) {
        while (IsBlank(*cursor))
            ++cursor;
        if (*cursor == 0)
            break;
        std::u16string argument;
        bool quoted = false;
        // Blanks end an argument only outside quotes, and quotes may open midway: a" "b is the
        // single argument a b.
        while (*cursor != 0 && (quoted || !IsBlank(*cursor))) {
            if (*cursor == u'\\') {
                size_t backslashes = 0;
                while (*cursor == u'\\') {
                    backslashes += 1;
                    ++cursor;
                }
                // After an even run the quote is left for the next round, which treats it as a
                // delimiter; after an odd run it is literal and consumed here.
                if (*cursor == u'"') {
                    argument.append(backslashes / 2, u'\\');
                    if (backslashes % 2 == 1) {
                        argument += u'"';
                        ++cursor;
                    }
                } else {
                    argument.append(backslashes, u'\\');
                }
                continue;
            }
            if (*cursor == u'"') {
                // Quoting stays on after the pair, so "a""b" yields a"b.
                if (quoted && cursor[1] == u'"') {
                    // A doubled quote inside quotes is a literal quote.
                    argument += u'"';
                    cursor += 2;
                    continue;
                }
                quoted = !quoted;
                ++cursor;
                continue;
            }
            argument += *cursor++;
        }
        arguments.push_back(argument);
    }

    // One block: the pointer array, then the zero-terminated texts.
    size_t bytes = (arguments.size() + 1) * sizeof(LPWSTR);
    for (const std::u16string& argument : arguments)
        bytes += (argument.size() + 1) * sizeof(WCHAR);
    // Everything sits in one allocation, so a single LocalFree releases the array and its texts.
    LPWSTR* block = static_cast<LPWSTR*>(LocalAlloc(LMEM_ZEROINIT, bytes));
    if (block == nullptr)
        return nullptr;
    // The texts start after the null pointer that ends the array: with 2 arguments, 3 pointers in.
    WCHAR* text = reinterpret_cast<WCHAR*>(block + arguments.size() + 1);
    for (size_t i = 0; i < arguments.size(); ++i) {
        block[i] = text;
        std::memcpy(text, arguments[i].c_str(), (arguments[i].size() + 1) * sizeof(WCHAR));
        text += arguments[i].size() + 1;
    }
    block[arguments.size()] = nullptr;
    *r_count = int(arguments.size());
    return block;
}

} // extern "C"
