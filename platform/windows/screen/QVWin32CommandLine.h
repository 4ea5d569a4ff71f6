// Arguments written as Windows paths: the command line and the relaunch
// text are split first, and only an argument shaped as a path (a drive
// letter and colon before a backslash, or a leading "\\") has its
// backslashes turned into the engine's slashes; any other argument keeps
// its backslashes.
#pragma once

#include <string>

template<typename Char> bool QVWin32IsWindowsPath(const std::basic_string<Char>& text)
{
    if (text.size() >= 2 && text[0] == Char('\\') && text[1] == Char('\\')) return true;
    if (text.size() < 3 || text[1] != Char(':') || text[2] != Char('\\')) return false;
    Char drive = text[0];
    return (drive >= Char('A') && drive <= Char('Z')) || (drive >= Char('a') && drive <= Char('z'));
}

template<typename Char> void QVWin32ConvertPathArgument(std::basic_string<Char>& x_text)
{
    if (!QVWin32IsWindowsPath(x_text)) return;
    for (Char& unit : x_text)
        if (unit == Char('\\')) unit = Char('/');
}
