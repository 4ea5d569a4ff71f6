// The keyword tables, the built-in constants and the character classes as
// data, with their lookups. The statement, factor and handler tables, whose
// ids name syntax nodes, are in QVNodeKeywords.h. Each table is written sorted
// by name; the checks below reject at compile time any edit that breaks the
// order the binary search relies on.

#include "QVKeywordTables.h"

#include "QVNodeKeywords.h"
#include "QVUtil.h"

#include <float.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

namespace {

// Table 0, socket words of accept, open and import (6 entries).
constexpr QVKeywordEntry kSocketWords[] = {
    { "connections", 0, 0 },
    { "datagram", 0, 3 },
    { "datagrams", 0, 3 },
    { "on", 0, 1 },
    { "port", 0, 2 },
    { "secure", 0, 4 },
};

// Table 1, Apple event words of request (7 entries).
constexpr QVKeywordEntry kAppleEventWords[] = {
    { "ae", 0, 1 },
    { "appleevent", 0, 1 },
    { "class", 0, 2 },
    { "data", 0, 3 },
    { "id", 0, 4 },
    { "returnid", 0, 6 },
    { "sender", 0, 7 },
};

// Table 2, dialog types of answer and ask (25 entries).
constexpr QVKeywordEntry kDialogWords[] = {
    { "application", 0, 10 },
    { "clear", 0, 1 },
    { "color", 0, 2 },
    { "directory", 0, 6 },
    { "effect", 0, 3 },
    { "error", 0, 4 },
    { "file", 0, 5 },
    { "files", 0, 16 },
    { "folder", 0, 6 },
    { "hint", 0, 22 },
    { "info", 0, 7 },
    { "information", 0, 7 },
    { "page", 0, 19 },
    { "password", 0, 8 },
    { "plain", 0, 0 },
    { "printer", 0, 9 },
    { "process", 0, 10 },
    { "program", 0, 10 },
    { "question", 0, 11 },
    { "record", 0, 12 },
    { "setup", 0, 20 },
    { "sheet", 0, 15 },
    { "titled", 0, 13 },
    { "types", 0, 17 },
    { "warning", 0, 14 },
};

// Table 4, date and time formats of convert (14 entries).
constexpr QVKeywordEntry kDateFormatWords[] = {
    { "abbr", 13, 2 },
    { "abbrev", 13, 2 },
    { "abbreviated", 13, 2 },
    { "date", 13, 11 },
    { "dateitems", 13, 6 },
    { "detailed", 13, 3 },
    { "english", 13, 1000 },
    { "internet", 13, 4 },
    { "long", 13, 3 },
    { "seconds", 13, 5 },
    { "secs", 13, 5 },
    { "short", 13, 1 },
    { "system", 13, 2000 },
    { "time", 13, 7 },
};

// Table 5, encryption options of encrypt and decrypt (13 entries).
constexpr QVKeywordEntry kEncryptionWords[] = {
    { "bit", 0, 0 },
    { "cert", 0, 6 },
    { "iv", 0, 1 },
    { "key", 0, 2 },
    { "passphrase", 0, 12 },
    { "password", 0, 3 },
    { "private", 0, 11 },
    { "privatekey", 0, 7 },
    { "public", 0, 10 },
    { "publickey", 0, 8 },
    { "rsa", 0, 9 },
    { "salt", 0, 4 },
    { "using", 0, 5 },
};

// Table 6, targets of exit and next (7 entries).
constexpr QVKeywordEntry kExitWords[] = {
    { "hypercard", 0, 1 },
    { "quorvane", 0, 1 },
    { "repeat", 0, 2 },
    { "supercard", 0, 1 },
    { "switch", 0, 3 },
    { "to", 0, 4 },
    { "top", 0, 1 },
};

// Table 7, import and export formats (30 entries).
constexpr QVKeywordEntry kImportExportWords[] = {
    { "abgr", 0, 19 },
    { "ac", 0, 1 },
    { "aiff", 0, 13 },
    { "argb", 0, 18 },
    { "audioclip", 0, 1 },
    { "bgra", 0, 21 },
    { "bmp", 0, 27 },
    { "display", 0, 2 },
    { "eps", 0, 3 },
    { "flc", 0, 10 },
    { "fli", 0, 10 },
    { "gif", 0, 4 },
    { "jpeg", 0, 5 },
    { "mask", 0, 6 },
    { "paint", 0, 6 },
    { "pbm", 0, 6 },
    { "pgm", 0, 6 },
    { "png", 0, 7 },
    { "pnm", 0, 6 },
    { "ppm", 0, 6 },
    { "raw", 0, 17 },
    { "rgba", 0, 20 },
    { "snapshot", 0, 8 },
    { "stack", 0, 9 },
    { "ulaw", 0, 15 },
    { "vc", 0, 10 },
    { "videoclip", 0, 10 },
    { "wave", 0, 14 },
    { "xbm", 0, 11 },
    { "xwd", 0, 12 },
};

// Table 9, find modes of find and mark (7 entries).
constexpr QVKeywordEntry kFindModeWords[] = {
    { "characters", 13, 4 },
    { "chars", 13, 4 },
    { "normal", 13, 1 },
    { "string", 13, 5 },
    { "whole", 13, 2 },
    { "word", 13, 3 },
    { "words", 13, 3 },
};

// Table 10, flip directions (6 entries).
constexpr QVKeywordEntry kFlipWords[] = {
    { "down", 0, 2 },
    { "horizontal", 0, 1 },
    { "left", 0, 1 },
    { "right", 0, 1 },
    { "up", 0, 2 },
    { "vertical", 0, 2 },
};

// Table 11, go destinations (9 entries).
constexpr QVKeywordEntry kGoWords[] = {
    { "back", 13, 2 },
    { "backward", 13, 2 },
    { "finish", 13, 4 },
    { "forth", 13, 3 },
    { "forward", 13, 3 },
    { "help", 13, 7 },
    { "home", 13, 5 },
    { "recent", 13, 9 },
    { "start", 13, 1 },
};

// Table 13, layer directions of relayer, insert and remove (2 entries).
constexpr QVKeywordEntry kLayerWords[] = {
    { "back", 0, 0 },
    { "front", 0, 1 },
};

// Table 14, lock and unlock targets (11 entries).
constexpr QVKeywordEntry kLockWords[] = {
    { "clipboard", 0, 10 },
    { "colormap", 0, 1 },
    { "cursor", 0, 2 },
    { "dialog", 0, 3 },
    { "dialogs", 0, 3 },
    { "error", 0, 3 },
    { "menus", 0, 4 },
    { "messages", 0, 5 },
    { "moves", 0, 6 },
    { "recent", 0, 7 },
    { "screen", 0, 8 },
};

// Table 15, mark forms (6 entries).
constexpr QVKeywordEntry kMarkWords[] = {
    { "all", 0, 1 },
    { "by", 0, 2 },
    { "cards", 0, 3 },
    { "cds", 0, 3 },
    { "finding", 0, 4 },
    { "where", 0, 5 },
};

// Table 16, open modes (11 entries).
constexpr QVKeywordEntry kOpenModeWords[] = {
    { "append", 0, 0 },
    { "appending", 0, 0 },
    { "binary", 0, 7 },
    { "neither", 0, 1 },
    { "read", 0, 3 },
    { "reading", 0, 3 },
    { "text", 0, 6 },
    { "update", 0, 5 },
    { "updating", 0, 5 },
    { "write", 0, 4 },
    { "writing", 0, 4 },
};

// Table 17, send, wait and move options (2 entries).
constexpr QVKeywordEntry kSendOptionWords[] = {
    { "messages", 0, 1 },
    { "waiting", 0, 2 },
};

// Table 18, resource kinds of open, close, read, write and kin (13 entries).
constexpr QVKeywordEntry kResourceWords[] = {
    { "directory", 0, 1 },
    { "driver", 0, 2 },
    { "file", 0, 3 },
    { "folder", 0, 1 },
    { "printing", 0, 5 },
    { "process", 0, 6 },
    { "socket", 0, 7 },
    { "standarderror", 0, 8 },
    { "standardinput", 0, 9 },
    { "standardoutput", 0, 10 },
    { "stderr", 0, 8 },
    { "stdin", 0, 9 },
    { "stdout", 0, 10 },
};

// Table 19, play options (15 entries).
constexpr QVKeywordEntry kPlayWords[] = {
    { "ac", 0, 1 },
    { "audioclip", 0, 1 },
    { "back", 0, 2 },
    { "forward", 0, 3 },
    { "looping", 0, 4 },
    { "options", 0, 5 },
    { "pause", 0, 6 },
    { "player", 0, 7 },
    { "resume", 0, 8 },
    { "step", 0, 9 },
    { "stop", 0, 10 },
    { "tempo", 0, 11 },
    { "vc", 0, 12 },
    { "video", 0, 13 },
    { "videoclip", 0, 12 },
};

// Table 20, record options (7 entries).
constexpr QVKeywordEntry kRecordWords[] = {
    { "best", 0, 0 },
    { "better", 0, 1 },
    { "good", 0, 2 },
    { "pause", 0, 3 },
    { "quality", 0, 4 },
    { "resume", 0, 5 },
    { "sound", 0, 6 },
};

// Table 21, repeat forms and shared option words (8 entries).
constexpr QVKeywordEntry kRepeatWords[] = {
    { "each", 0, 1 },
    { "for", 0, 2 },
    { "forever", 0, 3 },
    { "step", 0, 4 },
    { "times", 0, 8 },
    { "until", 0, 5 },
    { "while", 0, 6 },
    { "with", 0, 7 },
};

// Table 22, reset targets (15 entries).
constexpr QVKeywordEntry kResetWords[] = {
    { "cursors", 0, 1 },
    { "paint", 0, 2 },
    { "printing", 0, 3 },
    { "templateaudioclip", 0, 4 },
    { "templatebutton", 0, 5 },
    { "templatecard", 0, 6 },
    { "templateeps", 0, 7 },
    { "templatefield", 0, 8 },
    { "templategraphic", 0, 9 },
    { "templategroup", 0, 10 },
    { "templateimage", 0, 11 },
    { "templateplayer", 0, 12 },
    { "templatescrollbar", 0, 13 },
    { "templatestack", 0, 14 },
    { "templatevideoclip", 0, 15 },
};

// Table 23, show, hide and print targets (22 entries).
constexpr QVKeywordEntry kShowWords[] = {
    { "all", 0, 1 },
    { "background", 0, 3 },
    { "bg", 0, 3 },
    { "bkgnd", 0, 3 },
    { "box", 0, 9 },
    { "break", 0, 4 },
    { "card", 0, 5 },
    { "cards", 0, 5 },
    { "cd", 0, 5 },
    { "cds", 0, 5 },
    { "groups", 0, 6 },
    { "marked", 0, 7 },
    { "menubar", 0, 8 },
    { "message", 0, 9 },
    { "msg", 0, 9 },
    { "page", 0, 4 },
    { "pattern", 0, 10 },
    { "picture", 0, 11 },
    { "taskbar", 0, 12 },
    { "titlebar", 0, 13 },
    { "tool", 0, 10 },
    { "window", 0, 14 },
};

// Table 24, sort options (15 entries).
constexpr QVKeywordEntry kSortWords[] = {
    { "ascending", 0, 12 },
    { "binary", 0, 8 },
    { "by", 0, 2 },
    { "cards", 0, 6 },
    { "cds", 0, 6 },
    { "datetime", 0, 11 },
    { "descending", 0, 13 },
    { "in", 0, 1 },
    { "international", 0, 10 },
    { "items", 0, 4 },
    { "lines", 0, 3 },
    { "marked", 0, 5 },
    { "numeric", 0, 9 },
    { "of", 0, 1 },
    { "text", 0, 7 },
};

// Table 25, certificate verification words (2 entries).
constexpr QVKeywordEntry kVerificationWords[] = {
    { "certificate", 0, 1 },
    { "verification", 0, 2 },
};

// Table 26, start and stop targets (10 entries).
constexpr QVKeywordEntry kStartWords[] = {
    { "drag", 0, 1 },
    { "editing", 0, 2 },
    { "library", 0, 8 },
    { "me", 0, 4 },
    { "moving", 0, 3 },
    { "player", 0, 4 },
    { "playing", 0, 5 },
    { "recording", 0, 6 },
    { "session", 0, 7 },
    { "using", 0, 8 },
};

// Table 27, other option words (50 entries).
constexpr QVKeywordEntry kOptionWords[] = {
    { "anchor", 0, 6 },
    { "bookmark", 0, 10 },
    { "browser", 0, 2 },
    { "callback", 13, 0 },
    { "caller", 0, 18 },
    { "closed", 0, 17 },
    { "data", 0, 37 },
    { "effects", 0, 12 },
    { "elevated", 0, 9 },
    { "empty", 13, 0 },
    { "error", 0, 44 },
    { "extension", 0, 34 },
    { "failure", 0, 31 },
    { "false", 0, 29 },
    { "file", 0, 27 },
    { "font", 0, 25 },
    { "globally", 0, 26 },
    { "host", 0, 33 },
    { "initially", 0, 15 },
    { "keyword", 13, 0 },
    { "level", 0, 11 },
    { "link", 0, 7 },
    { "matching", 0, 23 },
    { "message", 13, 0 },
    { "new", 13, 0 },
    { "nothing", 0, 1 },
    { "only", 0, 32 },
    { "open", 0, 16 },
    { "optimized", 0, 4 },
    { "options", 0, 5 },
    { "path", 0, 36 },
    { "pattern", 0, 20 },
    { "preserving", 0, 41 },
    { "real", 0, 39 },
    { "recursively", 0, 24 },
    { "regex", 0, 21 },
    { "replacing", 0, 40 },
    { "resource", 0, 35 },
    { "standard", 0, 3 },
    { "strictly", 0, 38 },
    { "string", 0, 19 },
    { "styles", 0, 42 },
    { "success", 0, 30 },
    { "true", 0, 28 },
    { "unicode", 0, 13 },
    { "url", 0, 14 },
    { "urlresult", 0, 43 },
    { "value", 0, 45 },
    { "wildcard", 0, 22 },
    { "without", 23, 12 },
};

// Table 28, resource kinds of there is, create and delete (5 entries).
constexpr QVKeywordEntry kThereIsWords[] = {
    { "directory", 0, 1 },
    { "file", 0, 2 },
    { "folder", 0, 1 },
    { "process", 0, 3 },
    { "url", 0, 4 },
};

// Table 29, tool names of choose (32 entries).
constexpr QVKeywordEntry kToolWords[] = {
    { "browse", 16, 1 },
    { "brush", 16, 2 },
    { "bucket", 16, 3 },
    { "button", 16, 4 },
    { "can", 16, 0 },
    { "curve", 16, 5 },
    { "dropper", 16, 6 },
    { "eraser", 16, 7 },
    { "eye", 16, 6 },
    { "field", 16, 8 },
    { "graphic", 16, 9 },
    { "help", 16, 10 },
    { "image", 16, 11 },
    { "lasso", 16, 12 },
    { "line", 16, 13 },
    { "oval", 16, 14 },
    { "pencil", 16, 15 },
    { "player", 16, 22 },
    { "pointer", 16, 16 },
    { "poly", 16, 17 },
    { "polygon", 16, 17 },
    { "rect", 16, 18 },
    { "rectangle", 16, 18 },
    { "reg", 16, 19 },
    { "regular", 16, 19 },
    { "round", 16, 20 },
    { "rounded", 16, 20 },
    { "scrollbar", 16, 21 },
    { "select", 16, 24 },
    { "spray", 16, 25 },
    { "text", 16, 26 },
    { "tool", 10, 0 },
};

// Table 30, units of read, write and repeat (48 entries).
constexpr QVKeywordEntry kUnitWords[] = {
    { "byte", 0, 1 },
    { "bytes", 0, 1 },
    { "char", 0, 2 },
    { "character", 0, 2 },
    { "characters", 0, 2 },
    { "chars", 0, 2 },
    { "codepoint", 0, 3 },
    { "codepoints", 0, 3 },
    { "codeunit", 0, 4 },
    { "codeunits", 0, 4 },
    { "element", 0, 22 },
    { "int1", 0, 5 },
    { "int1s", 0, 5 },
    { "int2", 0, 6 },
    { "int2s", 0, 6 },
    { "int4", 0, 7 },
    { "int4s", 0, 7 },
    { "int8", 0, 8 },
    { "int8s", 0, 8 },
    { "item", 0, 9 },
    { "items", 0, 9 },
    { "key", 0, 23 },
    { "line", 0, 10 },
    { "lines", 0, 10 },
    { "paragraph", 0, 11 },
    { "paragraphs", 0, 11 },
    { "real4", 0, 12 },
    { "real4s", 0, 12 },
    { "real8", 0, 13 },
    { "real8s", 0, 13 },
    { "segment", 0, 16 },
    { "segments", 0, 16 },
    { "sentence", 0, 15 },
    { "sentences", 0, 15 },
    { "token", 0, 14 },
    { "tokens", 0, 14 },
    { "trueword", 0, 17 },
    { "truewords", 0, 17 },
    { "uint1", 0, 18 },
    { "uint1s", 0, 18 },
    { "uint2", 0, 19 },
    { "uint2s", 0, 19 },
    { "uint4", 0, 20 },
    { "uint4s", 0, 20 },
    { "uint8", 0, 21 },
    { "uint8s", 0, 21 },
    { "word", 0, 16 },
    { "words", 0, 16 },
};

// Table 31, type words after is a (14 entries).
constexpr QVKeywordEntry kTypeWordWords[] = {
    { "a", 0, 0 },
    { "among", 0, 1 },
    { "an", 0, 0 },
    { "array", 0, 9 },
    { "ascii", 0, 10 },
    { "boolean", 0, 5 },
    { "color", 0, 2 },
    { "date", 0, 3 },
    { "integer", 0, 4 },
    { "logical", 0, 5 },
    { "number", 0, 6 },
    { "point", 0, 7 },
    { "rect", 0, 8 },
    { "rectangle", 0, 8 },
};

// Table 32, visual effect words (45 entries).
constexpr QVKeywordEntry kVisualEffectWords[] = {
    { "barn", 30, 14 },
    { "black", 30, 37 },
    { "blinds", 30, 26 },
    { "bottom", 30, 11 },
    { "card", 30, 38 },
    { "center", 30, 12 },
    { "checkerboard", 30, 16 },
    { "close", 30, 3 },
    { "curl", 30, 47 },
    { "dissolve", 30, 17 },
    { "door", 30, 15 },
    { "down", 30, 7 },
    { "effect", 30, 1 },
    { "fast", 30, 33 },
    { "flip", 30, 48 },
    { "from", 30, 36 },
    { "gray", 30, 39 },
    { "grey", 30, 39 },
    { "in", 30, 5 },
    { "inverse", 30, 40 },
    { "iris", 30, 18 },
    { "left", 30, 8 },
    { "normal", 30, 32 },
    { "open", 30, 4 },
    { "option", 30, 45 },
    { "out", 30, 6 },
    { "plain", 30, 19 },
    { "push", 30, 20 },
    { "reveal", 30, 21 },
    { "right", 30, 9 },
    { "scroll", 30, 22 },
    { "shrink", 30, 23 },
    { "slow", 30, 31 },
    { "slowly", 30, 31 },
    { "sound", 30, 43 },
    { "stretch", 30, 24 },
    { "to", 30, 35 },
    { "top", 30, 13 },
    { "up", 30, 10 },
    { "venetian", 30, 25 },
    { "very", 30, 29 },
    { "white", 30, 41 },
    { "wipe", 30, 27 },
    { "with", 30, 42 },
    { "zoom", 30, 28 },
};

// Table 33, server output words of put (9 entries).
constexpr QVKeywordEntry kServerWords[] = {
    { "binary", 23, 19 },
    { "content", 23, 17 },
    { "cookie", 23, 20 },
    { "header", 23, 15 },
    { "httponly", 31, 6 },
    { "markup", 23, 18 },
    { "new", 31, 3 },
    { "secure", 31, 5 },
    { "unicode", 31, 4 },
};

// Compile-time form of the lookup's caseless order. The names are ASCII apart
// from three Mac OS Roman operator bytes, which have no case partner, so
// lowering ASCII letters alone gives the order of the native comparison.
constexpr int CompareNamesCaseless(const char* a, const char* b)
{
    // Both strings are walked in step until the lowered bytes differ or both end together. A name
    // that is a prefix of the other sorts first, because its terminator is compared with a real
    // byte: "word" against "words" gives 0 - 115 = -115.
    for (;; a++, b++) {
        // The cast matters for bytes above 127. Where char is signed they would turn negative and
        // sort before the ASCII names, while the run-time comparison in CompareLoweredWithName
        // treats them as unsigned and puts them after.
        int lowered_a = static_cast<unsigned char>(*a);
        int lowered_b = static_cast<unsigned char>(*b);
        if (lowered_a >= 'A' && lowered_a <= 'Z') lowered_a += 'a' - 'A';
        if (lowered_b >= 'A' && lowered_b <= 'Z') lowered_b += 'a' - 'A';
        // Testing one side for zero is enough, since this point with equal bytes means that both
        // names have ended. The result is then 0, which IsSorted and ConstantsAreSorted treat as a
        // duplicate.
        if (lowered_a != lowered_b || lowered_a == 0) return lowered_a - lowered_b;
    }
}

// The table is taken by reference to array so that the compiler deduces its length; a plain
// pointer would not match this parameter. A failed check makes the static_assert for that table
// fail, with nothing left to test at run time.
template<size_t count> constexpr bool IsSorted(const QVKeywordEntry (&table)[count])
{
    // Lengths are checked as well as order. The lookups reject text longer than
    // kQVKeywordMaximumLength before they search, so a longer name would sit in its table and
    // never be found.
    for (size_t index = 0; index < count; index++) {
        if (std::char_traits<char>::length(table[index].name) > kQVKeywordMaximumLength)
            return false;
    }
    // The loop starts at 1 because each entry is compared with the one before it. A table with a
    // single entry passes without a comparison.
    for (size_t index = 1; index < count; index++) {
        // Equal names are rejected too, not only descending ones. With two entries of one name the
        // binary search would return whichever it met first, so an alias needs its own spelling
        // and may then share the id, as "folder" and "directory" do in kDialogWords.
        if (CompareNamesCaseless(table[index - 1].name, table[index].name) >= 0) return false;
    }
    return true;
}

// One check for each table, in the order of the table numbers. Nothing ties this list to
// QVKeywordTables, so a new table is only checked once it gets a line of its own here.
static_assert(IsSorted(kSocketWords));
static_assert(IsSorted(kAppleEventWords));
static_assert(IsSorted(kDialogWords));
// The statement, factor and handler tables are defined in QVNodeKeywords.h but go through the same
// search, so they are held to the same order here.
static_assert(IsSorted(QVStatementWords));
static_assert(IsSorted(kDateFormatWords));
static_assert(IsSorted(kEncryptionWords));
static_assert(IsSorted(kExitWords));
static_assert(IsSorted(kImportExportWords));
static_assert(IsSorted(QVFactorWords));
static_assert(IsSorted(kFindModeWords));
static_assert(IsSorted(kFlipWords));
static_assert(IsSorted(kGoWords));
static_assert(IsSorted(QVHandlerWords));
static_assert(IsSorted(kLayerWords));
static_assert(IsSorted(kLockWords));
static_assert(IsSorted(kMarkWords));
static_assert(IsSorted(kOpenModeWords));
static_assert(IsSorted(kSendOptionWords));
static_assert(IsSorted(kResourceWords));
static_assert(IsSorted(kPlayWords));
static_assert(IsSorted(kRecordWords));
static_assert(IsSorted(kRepeatWords));
static_assert(IsSorted(kResetWords));
static_assert(IsSorted(kShowWords));
static_assert(IsSorted(kSortWords));
static_assert(IsSorted(kVerificationWords));
static_assert(IsSorted(kStartWords));
static_assert(IsSorted(kOptionWords));
static_assert(IsSorted(kThereIsWords));
static_assert(IsSorted(kToolWords));
static_assert(IsSorted(kUnitWords));
static_assert(IsSorted(kTypeWordWords));
static_assert(IsSorted(kVisualEffectWords));
static_assert(IsSorted(kServerWords));

} // namespace

// The position in this list is the table number passed to QVKeywordTableLookup: kSocketWords is 0,
// QVStatementWords 3, QVFactorWords 8, QVHandlerWords 12 and kServerWords 33. Inserting a table in
// the middle renumbers those after it. The list must keep the same order as QVKeywordTableCounts,
// since a lookup pairs the two by number.
const QVKeywordEntry* const QVKeywordTables[kQVKeywordTableCount] = {
    kSocketWords,
    kAppleEventWords,
    kDialogWords,
    QVStatementWords,
    kDateFormatWords,
    kEncryptionWords,
    kExitWords,
    kImportExportWords,
    QVFactorWords,
    kFindModeWords,
    kFlipWords,
    kGoWords,
    QVHandlerWords,
    kLayerWords,
    kLockWords,
    kMarkWords,
    kOpenModeWords,
    kSendOptionWords,
    kResourceWords,
    kPlayWords,
    kRecordWords,
    kRepeatWords,
    kResetWords,
    kShowWords,
    kSortWords,
    kVerificationWords,
    kStartWords,
    kOptionWords,
    kThereIsWords,
    kToolWords,
    kUnitWords,
    kTypeWordWords,
    kVisualEffectWords,
    kServerWords,
};

// The counts are taken from the arrays themselves, so adding a word to a table needs no edit here.
// A missing or swapped line, however, would pair a table with the length of another, and
// FirstByteIndex would then stop early or read past the end. The braces also make the compiler
// refuse a count that does not fit in 16 bits.
const uint16_t QVKeywordTableCounts[kQVKeywordTableCount] = {
    std::size(kSocketWords),
    std::size(kAppleEventWords),
    std::size(kDialogWords),
    std::size(QVStatementWords),
    std::size(kDateFormatWords),
    std::size(kEncryptionWords),
    std::size(kExitWords),
    std::size(kImportExportWords),
    std::size(QVFactorWords),
    std::size(kFindModeWords),
    std::size(kFlipWords),
    std::size(kGoWords),
    std::size(QVHandlerWords),
    std::size(kLayerWords),
    std::size(kLockWords),
    std::size(kMarkWords),
    std::size(kOpenModeWords),
    std::size(kSendOptionWords),
    std::size(kResourceWords),
    std::size(kPlayWords),
    std::size(kRecordWords),
    std::size(kRepeatWords),
    std::size(kResetWords),
    std::size(kShowWords),
    std::size(kSortWords),
    std::size(kVerificationWords),
    std::size(kStartWords),
    std::size(kOptionWords),
    std::size(kThereIsWords),
    std::size(kToolWords),
    std::size(kUnitWords),
    std::size(kTypeWordWords),
    std::size(kVisualEffectWords),
    std::size(kServerWords),
};

namespace {

// Marks a constant that has no numeric value. Zero could not serve, as "zero" and "none" have the
// real value 0. The same double is stored in the table and compared later, so the exact comparison
// in QVBuiltinConstantIsNumber is reliable.
constexpr double kNoNumber = DBL_MAX;

} // namespace

// Sorted by name, like the keyword tables.
constexpr QVBuiltinConstant QVBuiltinConstants[] = {
    { "arrow", "29", 2, 29 },
    { "backslash", "\\", 1, kNoNumber },
    { "busy", "6", 1, 6 },
    { "clock", "14", 2, 14 },
    { "colon", ":", 1, kNoNumber },
    { "comma", ",", 1, kNoNumber },
    { "cr", "\n", 1, kNoNumber },
    { "crlf", "\r\n", 2, kNoNumber },
    { "cross", "7", 1, 7 },
    { "done", "done", 4, kNoNumber },
    { "down", "down", 4, kNoNumber },
    { "eight", "8", 1, 8 },
    { "empty", "", 0, kNoNumber },
    { "end", "\x04", 1, kNoNumber },
    { "endoffile", "\x04", 1, kNoNumber },
    { "eof", "\x04", 1, kNoNumber },
    { "false", "false", 5, kNoNumber },
    { "five", "5", 1, 5 },
    { "formfeed", "\x0C", 1, kNoNumber },
    { "four", "4", 1, 4 },
    { "hand", "28", 2, 28 },
    { "help", "15", 2, 15 },
    { "ibeam", "9", 1, 9 },
    { "left", "left", 4, kNoNumber },
    { "lf", "\n", 1, kNoNumber },
    { "linefeed", "\n", 1, kNoNumber },
    { "nine", "9", 1, 9 },
    { "none", "0", 1, 0 },
    { "null", "\0", 1, kNoNumber },
    { "one", "1", 1, 1 },
    { "pi", "3.14159265358979323846", 22, 3.14159265358979323846 },
    { "plus", "13", 2, 13 },
    { "quote", "\"", 1, kNoNumber },
    { "return", "\n", 1, kNoNumber },
    { "right", "right", 5, kNoNumber },
    { "scrollbarfactor", "65535", 5, 65535 },
    { "seven", "7", 1, 7 },
    { "six", "6", 1, 6 },
    { "slash", "/", 1, kNoNumber },
    { "space", " ", 1, kNoNumber },
    { "tab", "\t", 1, kNoNumber },
    { "ten", "10", 2, 10 },
    { "three", "3", 1, 3 },
    { "true", "true", 4, kNoNumber },
    { "two", "2", 1, 2 },
    { "up", "up", 2, kNoNumber },
    { "watch", "14", 2, 14 },
    { "zero", "0", 1, 0 },
};

// Follows the table's size by itself and is the upper bound of the search in
// QVBuiltinConstantLookupLowered. The text lengths inside the entries are written by hand instead,
// because "null" holds a single zero byte that a string length function would count as 0.
const uint16_t QVBuiltinConstantCount = std::size(QVBuiltinConstants);

namespace {

// Applies the same strict order as IsSorted to the constants, whose entries are of a different
// type. The neighbours "end", "endoffile" and "eof" show the rule: the prefix comes first, then
// 'n' sorts before 'o' in the second letter.
constexpr bool ConstantsAreSorted()
{
    // Strictly ascending order is required, so a repeated constant name stops the build just as a
    // misplaced one does.
    for (size_t index = 1; index < std::size(QVBuiltinConstants); index++) {
        if (CompareNamesCaseless(QVBuiltinConstants[index - 1].name, QVBuiltinConstants[index].name)
            >= 0)
            return false;
    }
    return true;
}
// The count is fixed on purpose at 48: adding or removing a constant fails here until this number
// is changed as well, which catches an entry dropped by accident.
static_assert(std::size(QVBuiltinConstants) == 48);
static_assert(ConstantsAreSorted());

// Classes of the code points 0 to 255.
constexpr std::array<uint8_t, 256> MakeByteClasses()
{
    // The braces set all 256 slots to zero, and a code point not assigned below keeps that value.
    // QVCharClassify tests such a slot against kQVTokenTypeNone, so it relies on that type being
    // zero.
    std::array<uint8_t, 256> classes {};
    // Fills a range with both ends included. The counter is wider than a byte, so a range that
    // ended at 255 would still terminate. Assignments may overlap and the later one wins, which
    // makes the order of the statements in this function significant.
    auto set = [&classes](unsigned first, unsigned last, uint8_t cls) {
        for (unsigned code = first; code <= last; code++)
            classes[code] = cls;
    };
    // Control codes are word characters, except those named below.
    set(1, 31, kQVTokenTypeWord);
    // Zero lies outside the range filled above and gets the class that ends the script, so a
    // scanner can stop on a terminator without comparing lengths.
    classes[0] = kQVTokenTypeEndOfScript;
    // Line feed, carriage return and tab fall inside the range 1 to 31 and must be set after it is
    // filled. Moved above that call, they would become word characters and lines would no longer
    // be split.
    classes['\n'] = kQVTokenTypeLineEnd;
    classes['\r'] = kQVTokenTypeLineEnd;
    classes['\t'] = kQVTokenTypeSpace;
    classes[' '] = kQVTokenTypeSpace;
    // Code 160 is the no-break space of Latin-1, classed like an ordinary blank so that text
    // pasted with it still separates into words.
    classes[160] = kQVTokenTypeSpace;
    classes['#'] = kQVTokenTypeComment;
    // The minus sign is absent from this list because it gets a class of its own below. Code that
    // looks for kQVTokenTypeOperator alone does not see it.
    for (char operator_char : { '!', '%', '&', '*', '+', '/', ':', '<', '=', '>', '^', '|', '~' })
        classes[static_cast<unsigned char>(operator_char)] = kQVTokenTypeOperator;
    classes['-'] = kQVTokenTypeMinus;
    // The full stop shares the class of the digits, so text such as ".5" is classed as a number
    // from its first character.
    classes['.'] = kQVTokenTypeNumber;
    set('0', '9', kQVTokenTypeNumber);
    classes['('] = kQVTokenTypeOpenParenthesis;
    classes[')'] = kQVTokenTypeCloseParenthesis;
    classes['['] = kQVTokenTypeOpenBracket;
    classes[']'] = kQVTokenTypeCloseBracket;
    classes[','] = kQVTokenTypeComma;
    classes[';'] = kQVTokenTypeSemicolon;
    // These five signs join the letters as word characters. The double quote is not among them, as
    // it has its own class below, while the single quote is an ordinary part of a word.
    for (char word_char : { '$', '\'', '@', '_', '`' })
        classes[static_cast<unsigned char>(word_char)] = kQVTokenTypeWord;
    set('A', 'Z', kQVTokenTypeWord);
    set('a', 'z', kQVTokenTypeWord);
    classes[127] = kQVTokenTypeWord;
    // The backslash and the codes 168 and 172 share one class. The list of upper signs further
    // down skips 168 and 172 for this reason: since the later write wins, adding them there would
    // turn them into word characters.
    classes['\\'] = kQVTokenTypeContinuation;
    classes[168] = kQVTokenTypeContinuation;
    classes[172] = kQVTokenTypeContinuation;
    classes['"'] = kQVTokenTypeQuote;
    classes['{'] = kQVTokenTypeOpenBrace;
    classes['}'] = kQVTokenTypeCloseBrace;
    classes['?'] = kQVTokenTypeQuestion;
    // The Latin-1 upper half: letters and most signs are word characters; the
    // rest stays unclassified and is decided by its Unicode properties.
    for (unsigned code : { 161, 162, 163, 165, 167, 169, 170, 171, 174, 175, 176, 177, 180, 181,
             182, 183, 184, 186, 187, 191 })
        classes[code] = kQVTokenTypeWord;
    set(192, 207, kQVTokenTypeWord);
    set(209, 214, kQVTokenTypeWord);
    set(216, 220, kQVTokenTypeWord);
    set(223, 239, kQVTokenTypeWord);
    set(241, 252, kQVTokenTypeWord);
    // The gaps in the ranges above are intended: 208, 215, 221, 222, 240, 253 and 254 are Latin-1
    // characters that Mac OS Roman does not have, so they keep the unset value. Code 247, the
    // division sign, lies within the last range and is a word character.
    classes[255] = kQVTokenTypeWord;
    return classes;
}

// Evaluated by the compiler, so the table is ready before any code runs and classification does
// not depend on the order of static initialisation.
constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

// One pair for a character above 255. A full table for these would be mostly empty, so they are
// kept as a sorted list and searched.
struct CodepointClass {
    uint32_t codepoint;
    // Held in one byte like the entries of kByteClasses, so the token type values used here have
    // to stay below 256.
    uint8_t cls;
};

// The characters of the Mac OS Roman upper half that are not in Latin-1,
// sorted by code point.
constexpr CodepointClass kWideClasses[] = {
    { 0x0131, kQVTokenTypeWord },
    { 0x0152, kQVTokenTypeWord },
    { 0x0153, kQVTokenTypeWord },
    { 0x0178, kQVTokenTypeWord },
    { 0x0192, kQVTokenTypeWord },
    { 0x02C6, kQVTokenTypeWord },
    { 0x02C7, kQVTokenTypeWord },
    { 0x02D8, kQVTokenTypeWord },
    { 0x02D9, kQVTokenTypeWord },
    { 0x02DA, kQVTokenTypeWord },
    { 0x02DB, kQVTokenTypeWord },
    { 0x02DC, kQVTokenTypeWord },
    { 0x02DD, kQVTokenTypeWord },
    { 0x03A9, kQVTokenTypeWord },
    { 0x03C0, kQVTokenTypeWord },
    { 0x2013, kQVTokenTypeWord },
    { 0x2014, kQVTokenTypeWord },
    { 0x2018, kQVTokenTypeWord },
    { 0x2019, kQVTokenTypeWord },
    { 0x201A, kQVTokenTypeWord },
    { 0x201C, kQVTokenTypeWord },
    { 0x201D, kQVTokenTypeWord },
    { 0x201E, kQVTokenTypeWord },
    { 0x2020, kQVTokenTypeWord },
    { 0x2021, kQVTokenTypeWord },
    { 0x2022, kQVTokenTypeWord },
    { 0x2026, kQVTokenTypeWord },
    { 0x2030, kQVTokenTypeWord },
    { 0x2039, kQVTokenTypeWord },
    { 0x203A, kQVTokenTypeWord },
    { 0x2044, kQVTokenTypeWord },
    { 0x20AC, kQVTokenTypeWord },
    { 0x2122, kQVTokenTypeWord },
    { 0x2202, kQVTokenTypeWord },
    { 0x2206, kQVTokenTypeWord },
    { 0x220F, kQVTokenTypeWord },
    { 0x2211, kQVTokenTypeWord },
    { 0x221A, kQVTokenTypeWord },
    { 0x221E, kQVTokenTypeWord },
    { 0x222B, kQVTokenTypeWord },
    { 0x2248, kQVTokenTypeWord },
    { 0x2260, kQVTokenTypeOperator },
    { 0x2264, kQVTokenTypeOperator },
    { 0x2265, kQVTokenTypeOperator },
    { 0x25CA, kQVTokenTypeWord },
    { 0xF8FF, kQVTokenTypeWord },
    { 0xFB01, kQVTokenTypeWord },
    { 0xFB02, kQVTokenTypeWord },
};

// As with the constants, the fixed number turns an accidental removal or addition into a build
// error; change it together with the table.
static_assert(std::size(kWideClasses) == 48);

// std::lower_bound in QVCharClassify needs ascending code points. Out of order, the search could
// step over an entry and report a listed character as unclassified.
constexpr bool WideClassesAreSorted()
{
    for (size_t index = 1; index < std::size(kWideClasses); index++) {
        // An equal pair is refused as well. The search would stop at the first of the two, and the
        // class of the second would never be used.
        if (kWideClasses[index - 1].codepoint >= kWideClasses[index].codepoint) return false;
    }
    return true;
}
static_assert(WideClassesAreSorted());

// The caseless order of a token, already lowered, against an entry name:
// the token's n characters against the name's first n, a longer name sorting
// after the token. The same order as QVUtilCharsCompareCaseless, with the
// token lowered once instead of at every comparison.
int CompareLoweredWithName(
    const uint8_t* lowered_text, uint32_t length, const char* name, const uint8_t* lowered)
{
    // A name shorter than the token is caught inside this loop: for the token "datagrams" against
    // the name "datagram", the ninth step compares 's' with the terminator and the positive result
    // sends the search upwards.
    for (uint32_t index = 0; index < length; index++) {
        // The unsigned value is needed twice: as an index into the lowercase table, and so that
        // bytes above 127 compare in the same order as in CompareNamesCaseless.
        int name_byte = static_cast<unsigned char>(name[index]);
        // Equal bytes are the common case and skip the table access. Only the name is lowered
        // here, so the token has to be lowered beforehand; a capital left in it would match no
        // name.
        if (lowered_text[index] != name_byte) {
            // Names are stored in lower case but for a few; lower only then.
            name_byte = lowered[name_byte];
            if (lowered_text[index] != name_byte) return lowered_text[index] - name_byte;
        }
    }
    // All the token's characters have matched at this point. If the name goes on, the token is
    // only a prefix and sorts before it: "data" against "datagram" gives -1, so a shortened word
    // does not count as a match.
    return name[length] != '\0' ? -1 : 0;
}

// The binary search shared by the keyword tables and the constants, over
// the entries from low to high, for lowered text.
template<typename Entry>
const Entry* SearchSorted(
    const Entry* entries, uint32_t low, uint32_t high, const uint8_t* lowered_text, uint32_t length)
{
    // Fetched once for each search and passed down, so that the comparison does not call for it at
    // every step.
    const uint8_t* lowered = QVUtilNativeLowercaseTable();
    // The range includes low and excludes high. Equal bounds mean an empty range, which gives
    // nullptr without reading an entry; this is the usual outcome when no name starts with the
    // token's first byte.
    while (low < high) {
        // Taking half the distance from low keeps the sum from overflowing, whatever the bounds.
        uint32_t middle = low + (high - low) / 2;
        int order = CompareLoweredWithName(lowered_text, length, entries[middle].name, lowered);
        // Entries from middle upwards are ruled out here, and those up to and including middle in
        // the other branch. The range therefore shrinks at every step and the loop ends.
        if (order < 0)
            high = middle;
        else if (order > 0)
            low = middle + 1;
        else
            return &entries[middle];
    }
    return nullptr;
}

// Lowers text into a buffer of the longest keyword's size; false when the
// text is longer (no entry can match it).
bool LowerText(const char* text, uint32_t length, uint8_t (&r_lowered)[kQVKeywordMaximumLength])
{
    // This test must come before the loop, as r_lowered has room for exactly
    // kQVKeywordMaximumLength bytes. Empty text passes and leaves the buffer unwritten; the
    // lookups on lowered text reject a length of zero before they read it.
    if (length > kQVKeywordMaximumLength) return false;
    // The same table lowers the names in CompareLoweredWithName and the first bytes in
    // FirstByteIndex. With a different one here, a token could be sent to the wrong range or miss
    // its entry.
    const uint8_t* lowered = QVUtilNativeLowercaseTable();
    for (uint32_t index = 0; index < length; index++)
        r_lowered[index] = lowered[static_cast<unsigned char>(text[index])];
    // No terminator is written, so the buffer is only meaningful together with the length.
    return true;
}

// For each table, where the entries of each lowered first byte begin: the
// search then starts within the entries that share the token's first byte.
struct FirstByteIndex {
    // There are 257 columns rather than 256 so that the end of a range can be read as the start of
    // the next byte's range, even for byte 255. For the 34 tables this takes 34 * 257 * 2 = 17476
    // bytes.
    uint16_t start[kQVKeywordTableCount][257];

    // Fills the index in one pass over each table. In the flip table, "down" is entry 0 and
    // "horizontal" entry 1, so start['d'] is 0 and start['e'] is 1: one entry for 'd'. As
    // start['f'] is also 1, the range for 'e' is empty.
    FirstByteIndex()
    {
        const uint8_t* lowered = QVUtilNativeLowercaseTable();
        for (uint32_t table = 0; table < kQVKeywordTableCount; table++) {
            // Reset for each table but not for each byte. Since the names are sorted, the position
            // only moves forward, and this works only while that order holds.
            uint32_t entry = 0;
            // The last round, for 256, lies above every byte value and pushes the position to the
            // end of the table, which closes the range of byte 255.
            for (uint32_t byte = 0; byte <= 256; byte++) {
                // The count is tested first, so that the name is not read past the last entry. The
                // loop stops at the first entry whose lowered first byte is not below the current
                // byte.
                while (entry < QVKeywordTableCounts[table]
                    && lowered[static_cast<unsigned char>(QVKeywordTables[table][entry].name[0])]
                        < byte)
                    entry++;
                // The cast loses nothing, because the position never exceeds the table's count,
                // which is itself a 16-bit value.
                start[table][byte] = static_cast<uint16_t>(entry);
            }
        }
    }
};

const FirstByteIndex& GetFirstByteIndex()
{
    // Built on the first lookup, not at program start, and the language guarantees that concurrent
    // first calls build it only once. Later calls share the same read-only index.
    static const FirstByteIndex s_index;
    return s_index;
}

} // namespace

// For text in its original case. It lowers a copy and hands over to QVKeywordTableLookupLowered,
// so both entry points give the same answer. The text needs no terminator, and the result points
// into the static tables and is not to be freed.
const QVKeywordEntry* QVKeywordTableLookup(uint32_t table, const char* text, uint32_t length)
{
    uint8_t lowered[kQVKeywordMaximumLength];
    // Text longer than the longest permitted name cannot match, so it counts as not found and not
    // as an error.
    if (!LowerText(text, length, lowered)) return nullptr;
    return QVKeywordTableLookupLowered(table, lowered, length);
}

// Takes a token that the caller has already lowered, which saves the work when one token is looked
// up in several tables. The bytes must have been lowered with the native lowercase table: "Back"
// passed here unchanged is not found.
const QVKeywordEntry* QVKeywordTableLookupLowered(
    uint32_t table, const uint8_t* lowered_text, uint32_t length)
{
    // An unknown table number is answered like an unknown word. The empty token has to be turned
    // away here because its first byte is read below, and the length is checked again because
    // callers can reach this function without LowerText.
    if (table >= kQVKeywordTableCount || length == 0 || length > kQVKeywordMaximumLength)
        return nullptr;
    const uint16_t* start = GetFirstByteIndex().start[table];
    // The value is at most 255, so first + 1 still falls within the 257 columns.
    unsigned first = lowered_text[0];
    // Only entries with the token's first byte are searched. For "ppm" in the import and export
    // table the range is 14 to 20: the first probe is entry 17, "png", which sorts lower, and the
    // second is entry 19, "ppm". A search of all 30 entries could need five probes.
    return SearchSorted(
        QVKeywordTables[table], start[first], start[first + 1], lowered_text, length);
}

// Works like QVKeywordTableLookup, with a lowered copy on the stack and a result that points into
// the static constants.
const QVBuiltinConstant* QVBuiltinConstantLookup(const char* text, uint32_t length)
{
    uint8_t lowered[kQVKeywordMaximumLength];
    if (!LowerText(text, length, lowered)) return nullptr;
    return QVBuiltinConstantLookupLowered(lowered, length);
}

// The counterpart for text that is already lowered, so a scanner can try the same buffer against
// the keyword tables and the constants.
const QVBuiltinConstant* QVBuiltinConstantLookupLowered(
    const uint8_t* lowered_text, uint32_t length)
{
    if (length == 0 || length > kQVKeywordMaximumLength) return nullptr;
    // The constants have no first-byte index; the whole table is searched, in at most six probes
    // for 48 entries. "pi" is found in three: entry 24, "lf", sorts lower, entry 36, "seven",
    // sorts higher, and entry 30 matches.
    return SearchSorted(QVBuiltinConstants, 0, QVBuiltinConstantCount, lowered_text, length);
}

// Tells whether the number field may be used. It should be asked before any arithmetic, since for
// words such as "comma" or "true" the field holds only the marker DBL_MAX.
bool QVBuiltinConstantIsNumber(const QVBuiltinConstant& constant)
{
    return constant.number != kNoNumber;
}

// Gives the token class of a character, first from the byte table and then from the sorted wide
// list. kQVTokenTypeNone means that neither has an answer, which leaves the decision to the
// caller.
uint32_t QVCharClassify(QVCodepoint codepoint)
{
    // The range test protects the array access after it. A byte without a class goes on to the
    // wide search, which cannot match it because the list begins at 0x0131, so the result is
    // kQVTokenTypeNone.
    if (codepoint < 256 && kByteClasses[codepoint] != kQVTokenTypeNone)
        return kByteClasses[codepoint];
    const CodepointClass* found
        = std::lower_bound(std::begin(kWideClasses), std::end(kWideClasses), codepoint,
            [](const CodepointClass& entry, QVCodepoint key) { return entry.codepoint < key; });
    // std::lower_bound returns the first entry not below the code point, which need not be the
    // same one, so equality is checked. 0x2260 is found and is an operator; 0x2261 lands on 0x2264
    // and is unclassified; anything above 0xFB02 reaches the end, which must not be read.
    if (found != std::end(kWideClasses) && found->codepoint == codepoint) return found->cls;
    return kQVTokenTypeNone;
}
