// The keyword tables, the built-in constants and the character classes as
// data, with their lookups. Each table is written sorted by name; the checks
// below reject at compile time any edit that breaks the order the binary
// search relies on.

#include "QVKeywordTables.h"

#include "QVUtil.h"

#include <float.h>
#include <string.h>

#include <array>
#include <iterator>
#include <string>

namespace {

// Table 0, socket words of accept, open and import (6 entries).
constexpr QVKeywordEntry kSocketWords[] = {
    { "connections", 0, 0 }, { "datagram", 0, 3 }, { "datagrams", 0, 3 }, { "on", 0, 1 },
    { "port", 0, 2 }, { "secure", 0, 4 },
};

// Table 1, Apple event words of request (7 entries).
constexpr QVKeywordEntry kAppleEventWords[] = {
    { "ae", 0, 1 }, { "appleevent", 0, 1 }, { "class", 0, 2 }, { "data", 0, 3 }, { "id", 0, 4 },
    { "returnid", 0, 6 }, { "sender", 0, 7 },
};

// Table 2, dialog types of answer and ask (25 entries).
constexpr QVKeywordEntry kDialogWords[] = {
    { "application", 0, 10 }, { "clear", 0, 1 }, { "color", 0, 2 }, { "directory", 0, 6 },
    { "effect", 0, 3 }, { "error", 0, 4 }, { "file", 0, 5 }, { "files", 0, 16 },
    { "folder", 0, 6 }, { "hint", 0, 22 }, { "info", 0, 7 }, { "information", 0, 7 },
    { "page", 0, 19 }, { "password", 0, 8 }, { "plain", 0, 0 }, { "printer", 0, 9 },
    { "process", 0, 10 }, { "program", 0, 10 }, { "question", 0, 11 }, { "record", 0, 12 },
    { "setup", 0, 20 }, { "sheet", 0, 15 }, { "titled", 0, 13 }, { "types", 0, 17 },
    { "warning", 0, 14 },
};

// Table 3, statement words, with the structure words (147 entries).
constexpr QVKeywordEntry kStatementWords[] = {
    { "_internal", 4, 56 }, { "accept", 4, 1 }, { "add", 4, 2 }, { "answer", 4, 3 },
    { "ask", 4, 4 }, { "assert", 4, 5 }, { "beep", 4, 6 }, { "break", 4, 7 },
    { "breakpoint", 4, 8 }, { "call", 4, 9 }, { "cancel", 4, 10 }, { "case", 5, 0 },
    { "catch", 6, 0 }, { "choose", 4, 11 }, { "clear", 4, 26 }, { "click", 4, 12 },
    { "clone", 4, 13 }, { "close", 4, 14 }, { "combine", 4, 15 }, { "command", 4, 105 },
    { "compact", 4, 16 }, { "constant", 4, 17 }, { "convert", 4, 18 }, { "copy", 4, 19 },
    { "create", 4, 20 }, { "crop", 4, 21 }, { "cut", 4, 22 }, { "debugdo", 4, 23 },
    { "decrypt", 4, 24 }, { "default", 7, 0 }, { "define", 4, 25 }, { "dehilite", 4, 128 },
    { "delete", 4, 26 }, { "difference", 4, 27 }, { "disable", 4, 28 }, { "dispatch", 4, 29 },
    { "divide", 4, 30 }, { "do", 4, 31 }, { "domenu", 4, 32 }, { "drag", 4, 33 },
    { "drawer", 4, 34 }, { "edit", 4, 36 }, { "else", 9, 0 }, { "enable", 4, 37 },
    { "encrypt", 4, 38 }, { "end", 10, 0 }, { "exit", 4, 39 }, { "export", 4, 40 },
    { "filter", 4, 41 }, { "finally", 14, 0 }, { "find", 4, 42 }, { "flip", 4, 43 },
    { "focus", 4, 44 }, { "function", 4, 105 }, { "get", 4, 45 }, { "getprop", 4, 105 },
    { "global", 4, 46 }, { "go", 4, 47 }, { "grab", 4, 48 }, { "group", 4, 49 }, { "hide", 4, 50 },
    { "hilite", 4, 51 }, { "if", 4, 52 }, { "import", 4, 53 }, { "include", 4, 54 },
    { "insert", 4, 55 }, { "intersect", 4, 57 }, { "kill", 4, 58 }, { "launch", 4, 59 },
    { "library", 4, 60 }, { "load", 4, 62 }, { "local", 4, 61 }, { "lock", 4, 63 },
    { "mark", 4, 64 }, { "modal", 4, 65 }, { "modeless", 4, 66 }, { "move", 4, 67 },
    { "multiply", 4, 68 }, { "new", 4, 20 }, { "next", 4, 69 }, { "on", 4, 105 },
    { "open", 4, 70 }, { "option", 4, 71 }, { "palette", 4, 72 }, { "pass", 4, 73 },
    { "paste", 4, 74 }, { "place", 4, 75 }, { "play", 4, 76 }, { "pop", 4, 77 },
    { "popup", 4, 78 }, { "post", 4, 79 }, { "prepare", 4, 80 }, { "print", 4, 81 },
    { "private", 4, 105 }, { "pulldown", 4, 82 }, { "push", 4, 83 }, { "put", 4, 84 },
    { "quit", 4, 85 }, { "read", 4, 86 }, { "record", 4, 87 }, { "redo", 4, 88 },
    { "relayer", 4, 89 }, { "release", 4, 116 }, { "remove", 4, 91 }, { "rename", 4, 92 },
    { "repeat", 4, 93 }, { "replace", 4, 94 }, { "reply", 4, 95 }, { "request", 4, 96 },
    { "require", 4, 97 }, { "reset", 4, 98 }, { "resolve", 4, 99 }, { "return", 4, 100 },
    { "revert", 4, 101 }, { "rotate", 4, 103 }, { "save", 4, 104 }, { "secure", 4, 106 },
    { "seek", 4, 107 }, { "select", 4, 108 }, { "send", 4, 109 }, { "set", 4, 110 },
    { "setprop", 4, 105 }, { "sheet", 4, 111 }, { "show", 4, 112 }, { "sort", 4, 113 },
    { "split", 4, 114 }, { "start", 4, 115 }, { "stop", 4, 116 }, { "subtract", 4, 117 },
    { "switch", 4, 119 }, { "symmetric", 4, 118 }, { "then", 8, 0 }, { "throw", 4, 120 },
    { "toplevel", 4, 121 }, { "try", 4, 123 }, { "type", 4, 124 }, { "undefine", 4, 125 },
    { "undo", 4, 126 }, { "ungroup", 4, 127 }, { "unhilite", 4, 128 }, { "union", 4, 129 },
    { "unload", 4, 130 }, { "unlock", 4, 131 }, { "unmark", 4, 132 }, { "visual", 4, 133 },
    { "wait", 4, 134 }, { "write", 4, 135 },
};

// Table 4, date and time formats of convert (14 entries).
constexpr QVKeywordEntry kDateFormatWords[] = {
    { "abbr", 13, 2 }, { "abbrev", 13, 2 }, { "abbreviated", 13, 2 }, { "date", 13, 11 },
    { "dateitems", 13, 6 }, { "detailed", 13, 3 }, { "english", 13, 1000 }, { "internet", 13, 4 },
    { "long", 13, 3 }, { "seconds", 13, 5 }, { "secs", 13, 5 }, { "short", 13, 1 },
    { "system", 13, 2000 }, { "time", 13, 7 },
};

// Table 5, encryption options of encrypt and decrypt (13 entries).
constexpr QVKeywordEntry kEncryptionWords[] = {
    { "bit", 0, 0 }, { "cert", 0, 6 }, { "iv", 0, 1 }, { "key", 0, 2 }, { "passphrase", 0, 12 },
    { "password", 0, 3 }, { "private", 0, 11 }, { "privatekey", 0, 7 }, { "public", 0, 10 },
    { "publickey", 0, 8 }, { "rsa", 0, 9 }, { "salt", 0, 4 }, { "using", 0, 5 },
};

// Table 6, targets of exit and next (7 entries).
constexpr QVKeywordEntry kExitWords[] = {
    { "hypercard", 0, 1 }, { "quorvane", 0, 1 }, { "repeat", 0, 2 }, { "supercard", 0, 1 },
    { "switch", 0, 3 }, { "to", 0, 4 }, { "top", 0, 1 },
};

// Table 7, import and export formats (30 entries).
constexpr QVKeywordEntry kImportExportWords[] = {
    { "abgr", 0, 19 }, { "ac", 0, 1 }, { "aiff", 0, 13 }, { "argb", 0, 18 }, { "audioclip", 0, 1 },
    { "bgra", 0, 21 }, { "bmp", 0, 27 }, { "display", 0, 2 }, { "eps", 0, 3 }, { "flc", 0, 10 },
    { "fli", 0, 10 }, { "gif", 0, 4 }, { "jpeg", 0, 5 }, { "mask", 0, 6 }, { "paint", 0, 6 },
    { "pbm", 0, 6 }, { "pgm", 0, 6 }, { "png", 0, 7 }, { "pnm", 0, 6 }, { "ppm", 0, 6 },
    { "raw", 0, 17 }, { "rgba", 0, 20 }, { "snapshot", 0, 8 }, { "stack", 0, 9 },
    { "ulaw", 0, 15 }, { "vc", 0, 10 }, { "videoclip", 0, 10 }, { "wave", 0, 14 },
    { "xbm", 0, 11 }, { "xwd", 0, 12 },
};

// Table 8, factor words: everything an expression can contain (1225 entries).
constexpr QVKeywordEntry kFactorWords[] = {
    { "&", 18, 12 }, { "&&", 18, 13 }, { "(", 20, 1 }, { ")", 21, 0 }, { "*", 18, 6 },
    { "+", 19, 10 }, { "-", 19, 11 }, { "/", 18, 7 }, { "<", 18, 14 }, { "<=", 18, 15 },
    { "<>", 18, 19 }, { "=", 18, 20 }, { ">", 18, 17 }, { ">=", 18, 16 }, { "^", 18, 4 },
    { "abbr", 22, 2 }, { "abbrev", 22, 2 }, { "abbreviated", 22, 2 }, { "abs", 15, 1 },
    { "ac", 13, 43 }, { "acceleratedrendering", 22, 388 }, { "acceleratorkey", 22, 487 },
    { "acceleratormodifiers", 22, 488 }, { "acceleratortext", 22, 485 }, { "accelkey", 22, 487 },
    { "accelmods", 22, 488 }, { "acceltext", 22, 485 }, { "accentcolor", 22, 163 },
    { "acceptdrop", 22, 116 }, { "acos", 15, 2 }, { "acs", 28, 43 },
    { "activatepalettes", 22, 72 }, { "address", 22, 212 }, { "after", 23, 1 },
    { "alias", 13, 32 }, { "aliasreference", 15, 3 }, { "aligned", 23, 14 },
    { "allowabledragactions", 22, 117 }, { "allowdatagrambroadcasts", 22, 632 },
    { "allowfieldredraw", 22, 587 }, { "allowinlineinput", 22, 190 },
    { "allowinterrupts", 22, 135 }, { "allowkeyinfield", 22, 153 }, { "alphadata", 22, 510 },
    { "alternatelanguages", 15, 4 }, { "altid", 22, 224 }, { "altkey", 15, 158 },
    { "alwaysbuffer", 22, 343 }, { "and", 18, 25 }, { "angle", 22, 444 }, { "annuity", 15, 5 },
    { "antialiased", 22, 535 }, { "any", 13, 25 }, { "arcangle", 22, 525 },
    { "arithmeticmean", 15, 6 }, { "arm", 22, 468 }, { "armborder", 22, 464 },
    { "armed", 22, 468 }, { "armedicon", 22, 470 }, { "armfill", 22, 465 },
    { "arraydecode", 15, 264 }, { "arrayencode", 15, 263 }, { "arrowsize", 22, 527 },
    { "as", 23, 2 }, { "asin", 15, 7 }, { "at", 23, 3 }, { "atan", 15, 8 }, { "atan2", 15, 9 },
    { "audioclip", 13, 43 }, { "audioclips", 28, 43 }, { "audiopan", 22, 442 },
    { "autoarm", 22, 462 }, { "autohilight", 22, 463 }, { "autohilite", 22, 463 },
    { "autoselect", 22, 570 }, { "autotab", 22, 549 }, { "availableprinters", 22, 85 },
    { "average", 15, 6 }, { "averagedeviation", 15, 10 }, { "avg", 15, 6 }, { "avgdev", 15, 10 },
    { "backcolor", 22, 239 }, { "backdrop", 22, 133 }, { "background", 13, 45 },
    { "backgroundbehavior", 22, 396 }, { "backgroundcolor", 22, 239 },
    { "backgroundids", 22, 333 }, { "backgroundnames", 22, 334 }, { "backgroundpattern", 22, 248 },
    { "backgroundpixel", 22, 231 }, { "backgrounds", 28, 45 }, { "backlist", 22, 330 },
    { "backpattern", 22, 248 }, { "backpixel", 22, 231 }, { "backscripts", 15, 11 },
    { "backsize", 22, 395 }, { "base64decode", 15, 13 }, { "base64encode", 15, 14 },
    { "baseconvert", 15, 12 }, { "beepduration", 22, 39 }, { "beeploudness", 22, 37 },
    { "beeppitch", 22, 38 }, { "beepsound", 22, 40 }, { "before", 23, 4 }, { "begins", 18, 28 },
    { "behavior", 22, 619 }, { "bg", 13, 45 }, { "bgbehavior", 22, 396 }, { "bgs", 28, 45 },
    { "bididirection", 15, 15 }, { "binarydecode", 15, 16 }, { "binaryencode", 15, 17 },
    { "bitand", 18, 22 }, { "bitnot", 17, 3 }, { "bitor", 18, 24 }, { "bitxor", 18, 23 },
    { "bkgnd", 13, 45 }, { "bkgnds", 28, 45 }, { "blendlevel", 22, 519 },
    { "blindtyping", 22, 62 }, { "blinkrate", 22, 49 }, { "bordercolor", 22, 241 },
    { "borderpattern", 22, 250 }, { "borderwidth", 22, 274 }, { "botleft", 22, 228 },
    { "botright", 22, 229 }, { "bottom", 22, 227 }, { "bottomcolor", 22, 243 },
    { "bottomleft", 22, 228 }, { "bottommargin", 22, 494 }, { "bottompattern", 22, 252 },
    { "bottompixel", 22, 235 }, { "bottomright", 22, 229 }, { "boundingbox", 22, 397 },
    { "boundingrect", 22, 397 }, { "breakpoints", 22, 185 }, { "brush", 22, 276 },
    { "brushcolor", 22, 277 }, { "brushpattern", 22, 278 }, { "btn", 13, 50 }, { "btns", 28, 50 },
    { "bufferhiddenimages", 22, 132 }, { "buffermode", 22, 131 }, { "buildnumber", 15, 18 },
    { "button", 13, 50 }, { "buttons", 28, 50 }, { "by", 23, 13 }, { "byte", 13, 71 },
    { "byteoffset", 15, 19 }, { "bytes", 28, 71 }, { "bytetonum", 15, 22 },
    { "cachedurl", 15, 20 }, { "cachedurls", 15, 20 }, { "callbacks", 22, 410 },
    { "cantabort", 22, 312 }, { "cantdelete", 22, 314 }, { "cantmodify", 22, 316 },
    { "cantselect", 22, 315 }, { "capslockkey", 15, 21 }, { "capstyle", 22, 538 },
    { "card", 13, 46 }, { "cardids", 22, 335 }, { "cardnames", 22, 336 }, { "cards", 28, 46 },
    { "casesensitive", 22, 9 }, { "cd", 13, 46 }, { "cds", 28, 46 }, { "ceil", 15, 23 },
    { "ceiling", 15, 23 }, { "centered", 22, 280 }, { "centerrect", 22, 645 },
    { "centerrectangle", 22, 645 }, { "centurycutoff", 22, 11 }, { "char", 13, 68 },
    { "character", 13, 68 }, { "characters", 28, 68 }, { "charindex", 22, 595 },
    { "chars", 28, 68 }, { "charset", 22, 369 }, { "chartonum", 15, 24 }, { "checkmark", 22, 500 },
    { "childcontrolids", 22, 635 }, { "childcontrolnames", 22, 636 }, { "ciphernames", 15, 25 },
    { "clickchar", 15, 26 }, { "clickcharchunk", 15, 27 }, { "clickchunk", 15, 28 },
    { "clickfield", 15, 29 }, { "clickh", 15, 30 }, { "clickline", 15, 31 },
    { "clickloc", 15, 32 }, { "clickstack", 15, 33 }, { "clicktext", 15, 34 },
    { "clickv", 15, 35 }, { "clipboard", 15, 36 }, { "clipboarddata", 22, 123 },
    { "clipstorect", 22, 647 }, { "closebox", 22, 319 }, { "cmdargs", 15, 40 },
    { "cmdkey", 15, 41 }, { "cmdname", 15, 42 }, { "codepoint", 13, 69 },
    { "codepointoffset", 15, 37 }, { "codepointproperty", 15, 274 }, { "codepoints", 28, 69 },
    { "codepointtonum", 15, 246 }, { "codeunit", 13, 70 }, { "codeunitoffset", 15, 38 },
    { "codeunits", 28, 70 }, { "collapsebox", 22, 377 }, { "colordialogcolors", 22, 637 },
    { "colormap", 22, 67 }, { "colornames", 15, 39 }, { "coloroverlay", 22, 659 },
    { "colorpalette", 13, 58 }, { "colors", 22, 246 }, { "colorworld", 22, 150 },
    { "columndel", 22, 14 }, { "columndelimiter", 22, 14 }, { "commandarguments", 15, 40 },
    { "commandchar", 22, 501 }, { "commandkey", 15, 41 }, { "commandname", 15, 42 },
    { "commandnames", 15, 43 }, { "compositorcachelimit", 22, 385 },
    { "compositorstatistics", 22, 387 }, { "compositortilesize", 22, 386 },
    { "compositortype", 22, 384 }, { "compound", 15, 44 }, { "compress", 15, 45 },
    { "constantmask", 22, 518 }, { "constantnames", 15, 46 }, { "constraints", 22, 438 },
    { "contains", 18, 18 }, { "control", 13, 49 }, { "controlatloc", 15, 268 },
    { "controlatscreenloc", 15, 269 }, { "controlids", 22, 633 }, { "controlkey", 15, 47 },
    { "controlnames", 22, 634 }, { "controls", 28, 49 }, { "convertoctals", 22, 12 },
    { "copyresource", 15, 48 }, { "cos", 15, 49 }, { "ctrlkey", 15, 47 }, { "current", 13, 10 },
    { "currentcard", 22, 382 }, { "currentframe", 22, 514 }, { "currentnode", 22, 433 },
    { "currentpage", 22, 456 }, { "currenttime", 22, 411 }, { "currentwindow", 15, 242 },
    { "cursor", 22, 21 }, { "cursorMovement", 22, 643 }, { "customkeys", 22, 650 },
    { "customproperties", 22, 651 }, { "custompropertyset", 22, 362 },
    { "custompropertysets", 22, 363 }, { "dashes", 22, 532 }, { "date", 15, 50 },
    { "dateformat", 15, 51 }, { "debugcontext", 22, 186 }, { "decompress", 15, 52 },
    { "decorations", 22, 353 }, { "default", 22, 495 }, { "defaultbutton", 22, 403 },
    { "defaultcursor", 22, 22 }, { "defaultfolder", 22, 43 }, { "defaultmenubar", 22, 162 },
    { "defaultnetworkinterface", 22, 209 }, { "defaultstack", 22, 26 },
    { "deferscreenupdates", 22, 629 }, { "deleteregistry", 15, 260 }, { "deleteresource", 15, 53 },
    { "desktop", 22, 627 }, { "destroystack", 22, 341 }, { "destroywindow", 22, 342 },
    { "detailed", 22, 3 }, { "dialogdata", 22, 115 }, { "directories", 15, 54 },
    { "directory", 22, 43 }, { "disabled", 22, 260 }, { "disabledicon", 22, 471 },
    { "diskspace", 15, 55 }, { "div", 18, 8 }, { "dnsservers", 15, 56 }, { "document", 13, 33 },
    { "documentfilename", 22, 649 }, { "documents", 22, 626 }, { "dontdither", 22, 513 },
    { "dontrefresh", 22, 408 }, { "dontresize", 22, 521 }, { "dontsearch", 22, 550 },
    { "dontusens", 22, 56 }, { "dontuseqt", 22, 57 }, { "dontuseqteffects", 22, 58 },
    { "dontwrap", 22, 551 }, { "doubleclickdelta", 22, 60 }, { "doubleclickinterval", 22, 59 },
    { "dragaction", 22, 120 }, { "dragdata", 22, 118 }, { "dragdelta", 22, 119 },
    { "dragdestination", 15, 57 }, { "draggable", 22, 320 }, { "dragimage", 22, 121 },
    { "dragimageoffset", 22, 122 }, { "dragsource", 15, 58 }, { "dragspeed", 22, 23 },
    { "drivernames", 15, 59 }, { "drives", 15, 60 }, { "dropchunk", 15, 61 },
    { "dropshadow", 22, 655 }, { "duration", 22, 412 }, { "dynamicpaths", 22, 352 },
    { "editbackground", 22, 25 }, { "editbg", 22, 25 }, { "editbkgnd", 22, 25 },
    { "editmenus", 22, 148 }, { "editmode", 22, 537 }, { "editscripts", 22, 149 },
    { "effective", 22, 5 }, { "effectrate", 22, 55 }, { "eighth", 13, 18 },
    { "eighthcolor", 22, 245 }, { "eighthpixel", 22, 237 }, { "element", 13, 72 },
    { "elements", 28, 72 }, { "emacskeybindings", 22, 167 }, { "enabled", 22, 261 },
    { "enabledtracks", 22, 431 }, { "encoding", 22, 610 }, { "endarrow", 22, 534 },
    { "endframe", 22, 419 }, { "ends", 18, 29 }, { "endtime", 22, 421 }, { "endvalue", 22, 547 },
    { "engine", 22, 624 }, { "english", 22, 6 }, { "environment", 15, 63 }, { "eps", 13, 56 },
    { "epss", 28, 56 }, { "eraser", 22, 281 }, { "errormode", 22, 196 },
    { "eventaltkey", 15, 279 }, { "eventcapslockkey", 15, 276 }, { "eventcommandkey", 15, 277 },
    { "eventcontrolkey", 15, 278 }, { "eventoptionkey", 15, 279 }, { "eventshiftkey", 15, 280 },
    { "executioncontexts", 22, 187 }, { "existence", 15, 64 }, { "exists", 15, 64 },
    { "exp", 15, 65 }, { "exp1", 15, 66 }, { "exp10", 15, 67 }, { "exp2", 15, 68 },
    { "explicitvariables", 22, 136 }, { "explicitvars", 22, 136 }, { "extendkey", 22, 66 },
    { "extents", 15, 69 }, { "externalcommands", 22, 339 }, { "externalfunctions", 22, 340 },
    { "externalpackages", 22, 338 }, { "externals", 22, 337 }, { "family", 22, 498 },
    { "field", 13, 60 }, { "fields", 28, 60 }, { "fifth", 13, 15 }, { "fifthcolor", 22, 242 },
    { "fifthpixel", 22, 234 }, { "filename", 22, 309 }, { "files", 15, 70 },
    { "filetype", 22, 141 }, { "fillback", 22, 279 }, { "filled", 22, 282 },
    { "fillfore", 22, 277 }, { "fillgradient", 22, 653 }, { "fillpat", 22, 278 },
    { "fillrule", 22, 536 }, { "first", 13, 11 }, { "firstcolor", 22, 238 },
    { "firstindent", 22, 554 }, { "firstpixel", 22, 230 }, { "fixedlineheight", 22, 552 },
    { "flagged", 22, 606 }, { "flaggedranges", 22, 607 }, { "fld", 13, 60 }, { "flds", 28, 60 },
    { "floor", 15, 72 }, { "flushevents", 15, 71 }, { "focuscolor", 22, 245 },
    { "focusedobject", 15, 73 }, { "focuspattern", 22, 254 }, { "focuspixel", 22, 237 },
    { "folder", 22, 43 }, { "folders", 15, 54 }, { "fontfilesinuse", 22, 215 },
    { "fontlanguage", 15, 74 }, { "fontnames", 15, 75 }, { "fontsizes", 15, 76 },
    { "fontstyles", 15, 77 }, { "forecolor", 22, 238 }, { "foregroundcolor", 22, 238 },
    { "foregroundpattern", 22, 247 }, { "foregroundpixel", 22, 230 }, { "forepattern", 22, 247 },
    { "forepixel", 22, 230 }, { "format", 15, 78 }, { "formatforprinting", 22, 370 },
    { "formattedheight", 22, 561 }, { "formattedleft", 22, 558 }, { "formattedrect", 22, 562 },
    { "formattedstyledtext", 22, 576 }, { "formattedtext", 22, 579 }, { "formattedtop", 22, 559 },
    { "formattedwidth", 22, 560 }, { "formsensitive", 22, 10 }, { "foundchunk", 15, 79 },
    { "foundfield", 15, 80 }, { "foundline", 15, 81 }, { "foundloc", 15, 82 },
    { "foundtext", 15, 83 }, { "fourth", 13, 14 }, { "fourthcolor", 22, 241 },
    { "fourthpixel", 22, 233 }, { "framecount", 22, 515 }, { "framerate", 22, 409 },
    { "freesize", 22, 355 }, { "from", 27, 5 }, { "frontscripts", 15, 84 },
    { "ftpproxy", 22, 156 }, { "fullclipboarddata", 22, 737 }, { "fulldragdata", 22, 738 },
    { "fullscreen", 22, 305 }, { "fullscreenmode", 22, 306 }, { "functionnames", 15, 85 },
    { "geometricmean", 15, 88 }, { "getresource", 15, 86 }, { "getresources", 15, 87 },
    { "globalloc", 15, 89 }, { "globalnames", 15, 90 }, { "globals", 15, 90 },
    { "graphic", 13, 55 }, { "graphics", 28, 55 }, { "grc", 13, 55 }, { "grcs", 28, 55 },
    { "grid", 22, 283 }, { "gridsize", 22, 284 }, { "group", 13, 48 }, { "groupids", 22, 404 },
    { "groupnames", 22, 405 }, { "groups", 28, 48 }, { "grp", 13, 48 }, { "grps", 28, 48 },
    { "harmonicmean", 15, 91 }, { "hasmemory", 15, 92 }, { "hcaddressing", 22, 350 },
    { "hcimportstat", 22, 124 }, { "hcstack", 22, 351 }, { "heapspace", 15, 93 },
    { "height", 22, 256 }, { "hgrid", 22, 588 }, { "hidden", 22, 271 },
    { "hidebackdrop", 22, 192 }, { "hideconsolewindows", 22, 155 }, { "hidepalettes", 22, 73 },
    { "highlight", 22, 469 }, { "highlighted", 22, 469 }, { "highlite", 22, 469 },
    { "highlited", 22, 469 }, { "hilight", 22, 469 }, { "hilighted", 22, 469 },
    { "hilite", 22, 469 }, { "hiliteborder", 22, 466 }, { "hilitecolor", 22, 240 },
    { "hilited", 22, 469 }, { "hilitedbutton", 22, 391 }, { "hilitedbuttonid", 22, 392 },
    { "hilitedbuttonname", 22, 393 }, { "hilitedicon", 22, 472 }, { "hilitedline", 22, 583 },
    { "hilitedlines", 22, 583 }, { "hilitedtext", 15, 199 }, { "hilitefill", 22, 467 },
    { "hiliteicon", 22, 472 }, { "hilitepattern", 22, 249 }, { "hilitepixel", 22, 232 },
    { "home", 22, 628 }, { "hostaddress", 15, 94 }, { "hostaddresstoname", 15, 95 },
    { "hostname", 15, 96 }, { "hostnametoaddress", 15, 97 }, { "hotspot", 22, 505 },
    { "hotspots", 22, 439 }, { "hovericon", 22, 475 }, { "hscroll", 22, 563 },
    { "hscrollbar", 22, 565 }, { "htmltext", 22, 573 }, { "httpheaders", 22, 157 },
    { "httpproxy", 22, 158 }, { "httpproxyforurl", 15, 262 }, { "icon", 22, 473 },
    { "icongravity", 22, 646 }, { "iconic", 22, 327 }, { "iconmenu", 22, 197 }, { "id", 22, 220 },
    { "idlerate", 22, 46 }, { "idleticks", 22, 47 }, { "ignoremouseevents", 22, 48 },
    { "image", 13, 54 }, { "imagecachelimit", 22, 210 }, { "imagecacheusage", 22, 211 },
    { "imagedata", 22, 511 }, { "imagepixmapid", 22, 508 }, { "images", 28, 54 },
    { "imagesource", 22, 593 }, { "img", 13, 54 }, { "imgs", 28, 54 }, { "in", 25, 6 },
    { "ink", 22, 291 }, { "innerglow", 22, 658 }, { "innershadow", 22, 656 },
    { "internet", 22, 4 }, { "interrupt", 15, 98 }, { "intersect", 15, 99 }, { "into", 23, 7 },
    { "inv", 22, 271 }, { "invisible", 22, 271 }, { "is", 18, 21 }, { "isnumber", 15, 100 },
    { "isotomac", 15, 101 }, { "item", 13, 64 }, { "itemdel", 22, 13 },
    { "itemdelimiter", 22, 13 }, { "itemoffset", 15, 102 }, { "items", 28, 64 },
    { "joinstyle", 22, 539 }, { "jpegquality", 22, 164 }, { "kesavailablehandlers", 22, 614 },
    { "kesavailablevariables", 22, 652 }, { "kesbehavioruses", 22, 744 },
    { "keslibrarymapping", 22, 745 }, { "kesruntimebehaviour", 22, 617 },
    { "kesscriptdescription", 22, 743 }, { "keys", 15, 103 }, { "keysdown", 15, 104 },
    { "kind", 22, 733 }, { "label", 22, 496 }, { "labelwidth", 22, 497 }, { "last", 13, 21 },
    { "layer", 22, 458 }, { "layermode", 22, 623 }, { "layers", 28, 49 }, { "left", 22, 257 },
    { "leftbalance", 22, 440 }, { "leftindent", 22, 603 }, { "leftmargin", 22, 491 },
    { "len", 15, 105 }, { "length", 15, 105 }, { "libraries", 22, 213 }, { "line", 13, 61 },
    { "linedel", 22, 15 }, { "linedelimiter", 22, 15 }, { "lineinc", 22, 543 },
    { "lineincrement", 22, 543 }, { "lineindex", 22, 596 }, { "lineoffset", 15, 107 },
    { "lines", 28, 61 }, { "linesize", 22, 285 }, { "linkcolor", 22, 174 },
    { "linkhilitecolor", 22, 175 }, { "linktext", 22, 592 }, { "linkvisitedcolor", 22, 176 },
    { "listbehavior", 22, 570 }, { "listdepth", 22, 598 }, { "listindent", 22, 599 },
    { "listindex", 22, 600 }, { "listregistry", 15, 261 }, { "liststyle", 22, 597 },
    { "liveresizing", 22, 374 }, { "ln", 15, 108 }, { "ln1", 15, 109 },
    { "loadedextensions", 22, 734 }, { "loadedtime", 22, 428 }, { "loc", 22, 258 },
    { "localloc", 15, 110 }, { "localnames", 15, 111 }, { "location", 22, 258 },
    { "lockcolormap", 22, 28 }, { "lockcursor", 22, 29 }, { "locked", 22, 259 },
    { "lockerrordialogs", 22, 30 }, { "lockloc", 22, 259 }, { "locklocation", 22, 259 },
    { "lockmenus", 22, 31 }, { "lockmessages", 22, 32 }, { "lockmoves", 22, 33 },
    { "lockrecent", 22, 34 }, { "lockscreen", 22, 35 }, { "locktext", 22, 555 },
    { "lockupdates", 22, 36 }, { "log10", 15, 112 }, { "log2", 15, 113 }, { "long", 22, 3 },
    { "longfilepath", 15, 114 }, { "longwindowtitles", 22, 61 }, { "lookandfeel", 22, 127 },
    { "looping", 22, 413 }, { "lower", 15, 239 }, { "lowresolutiontimers", 22, 70 },
    { "machine", 15, 116 }, { "mactoiso", 15, 115 }, { "magnifier", 13, 57 },
    { "magnify", 22, 504 }, { "mainstack", 22, 331 }, { "mainstacks", 15, 117 },
    { "margins", 22, 490 }, { "mark", 22, 402 }, { "markchar", 22, 502 }, { "marked", 28, 47 },
    { "markercolor", 22, 240 }, { "markerdrawn", 22, 528 }, { "markerfillcolor", 22, 241 },
    { "markerfilled", 22, 529 }, { "markerlinesize", 22, 530 }, { "markerpattern", 22, 249 },
    { "markerpoints", 22, 531 }, { "maskdata", 22, 512 }, { "maskpixmapid", 22, 509 },
    { "matchchunk", 15, 118 }, { "matchtext", 15, 119 }, { "matrixmultiply", 15, 120 },
    { "max", 15, 121 }, { "maxheight", 22, 326 }, { "maximizebox", 22, 376 },
    { "maxwidth", 22, 325 }, { "mcisendstring", 15, 122 }, { "md5digest", 15, 123 },
    { "me", 15, 124 }, { "mean", 15, 6 }, { "measuretext", 15, 271 },
    { "measureunicodetext", 15, 272 }, { "median", 15, 125 }, { "mediatypes", 22, 432 },
    { "menu", 13, 51 }, { "menubar", 22, 368 }, { "menubutton", 15, 126 },
    { "menuhistory", 22, 481 }, { "menuitem", 13, 61 }, { "menuitems", 28, 61 },
    { "menulines", 22, 482 }, { "menumessage", 22, 503 }, { "menumode", 22, 483 },
    { "menumousebutton", 22, 480 }, { "menuname", 22, 484 }, { "menuobject", 15, 126 },
    { "menus", 15, 127 }, { "merge", 15, 128 }, { "messagedigest", 15, 267 },
    { "messagemessages", 22, 188 }, { "metadata", 22, 594 }, { "metal", 22, 372 },
    { "mid", 13, 24 }, { "middle", 13, 24 }, { "millisec", 15, 129 }, { "millisecond", 15, 129 },
    { "milliseconds", 15, 129 }, { "millisecs", 15, 129 }, { "min", 15, 130 },
    { "minheight", 22, 324 }, { "minimizebox", 22, 375 }, { "minstackfileversion", 22, 144 },
    { "minwidth", 22, 323 }, { "mirrored", 22, 414 }, { "miterlimit", 22, 540 },
    { "mnemonic", 22, 489 }, { "mod", 18, 9 }, { "mode", 22, 346 }, { "modifiedmark", 22, 383 },
    { "monthnames", 15, 131 }, { "mouse", 15, 132 }, { "mousechar", 15, 133 },
    { "mousecharchunk", 15, 134 }, { "mousechunk", 15, 135 }, { "mouseclick", 15, 136 },
    { "mousecolor", 15, 137 }, { "mousecontrol", 15, 138 }, { "mouseh", 15, 139 },
    { "mouseline", 15, 140 }, { "mouseloc", 15, 141 }, { "mousestack", 15, 142 },
    { "mousetext", 15, 143 }, { "mousev", 15, 144 }, { "movespeed", 22, 24 }, { "movie", 15, 145 },
    { "moviecontrollerid", 22, 427 }, { "movies", 15, 145 }, { "movingcontrols", 15, 146 },
    { "multieffect", 22, 134 }, { "multiple", 22, 286 }, { "multiplehilites", 22, 581 },
    { "multiplelines", 22, 581 }, { "multispace", 22, 287 }, { "name", 22, 216 },
    { "nativechartonum", 15, 147 }, { "navigationarrows", 22, 64 },
    { "networkinterfaces", 22, 214 }, { "newest", 23, 21 }, { "next", 13, 22 },
    { "ninth", 13, 19 }, { "no", 17, 2 }, { "nodes", 22, 434 },
    { "noncontiguoushilites", 22, 582 }, { "normalizetext", 15, 273 }, { "not", 17, 2 },
    { "num", 22, 225 }, { "number", 22, 225 }, { "numberformat", 22, 17 },
    { "numtobyte", 15, 151 }, { "numtochar", 15, 148 }, { "numtocodepoint", 15, 150 },
    { "numtonativechar", 15, 149 }, { "of", 24, 8 }, { "offset", 15, 152 }, { "on", 24, 9 },
    { "onto", 23, 7 }, { "opaque", 22, 262 }, { "openfiles", 15, 153 },
    { "openprocesses", 15, 154 }, { "openprocessids", 15, 155 }, { "opensockets", 15, 156 },
    { "openstacks", 15, 157 }, { "optionkey", 15, 158 }, { "or", 18, 26 },
    { "orientation", 22, 545 }, { "outerglow", 22, 657 }, { "outputlineendings", 22, 202 },
    { "outputtextencoding", 22, 201 }, { "owner", 15, 159 }, { "padding", 22, 605 },
    { "pagecount", 22, 457 }, { "pageheights", 22, 590 }, { "pageinc", 22, 544 },
    { "pageincrement", 22, 544 }, { "pageranges", 22, 591 }, { "paintcompression", 22, 166 },
    { "palindromeframes", 22, 517 }, { "pan", 22, 437 }, { "paragraph", 13, 62 },
    { "paragraphoffset", 15, 161 }, { "paragraphs", 28, 62 }, { "param", 15, 162 },
    { "paramcount", 15, 164 }, { "params", 15, 163 }, { "parentscript", 22, 619 },
    { "part", 13, 49 }, { "partnumber", 22, 458 }, { "parts", 28, 49 }, { "pattern", 22, 278 },
    { "patterns", 22, 255 }, { "paused", 22, 425 }, { "peeraddress", 15, 160 },
    { "penback", 22, 290 }, { "pencolor", 22, 288 }, { "pendingmessages", 15, 165 },
    { "penfore", 22, 288 }, { "penheight", 22, 152 }, { "penpat", 22, 289 },
    { "penpattern", 22, 289 }, { "penwidth", 22, 151 }, { "pixelscale", 22, 638 },
    { "pixmapid", 22, 348 }, { "plaintext", 22, 577 }, { "platform", 15, 166 },
    { "playdestination", 22, 42 }, { "player", 13, 53 }, { "players", 28, 53 },
    { "playloudness", 22, 41 }, { "playrate", 22, 415 }, { "playselection", 22, 423 },
    { "pointerfocus", 22, 69 }, { "points", 22, 522 }, { "polysides", 22, 292 },
    { "popstddev", 15, 167 }, { "populationstandarddeviation", 15, 167 },
    { "populationvariance", 15, 168 }, { "popvariance", 15, 168 }, { "postscript", 22, 443 },
    { "powerkeys", 22, 63 }, { "preservevariables", 22, 137 }, { "preservevars", 22, 137 },
    { "prev", 13, 23 }, { "previous", 13, 23 }, { "printcardborders", 22, 88 },
    { "printcollate", 22, 106 }, { "printcolors", 22, 104 }, { "printcommand", 22, 86 },
    { "printcopies", 22, 105 }, { "printduplex", 22, 107 }, { "printerfeatures", 22, 97 },
    { "printername", 22, 94 }, { "printeroutput", 22, 96 }, { "printersettings", 22, 95 },
    { "printfonttable", 22, 87 }, { "printgutters", 22, 89 }, { "printmargins", 22, 90 },
    { "printpagenumber", 22, 109 }, { "printpaperorientation", 22, 100 },
    { "printpaperrect", 22, 102 }, { "printpaperrectangle", 22, 102 },
    { "printpaperscale", 22, 101 }, { "printpapersize", 22, 99 }, { "printranges", 22, 108 },
    { "printrect", 22, 98 }, { "printrectangle", 22, 98 }, { "printrotated", 22, 91 },
    { "printrowsfirst", 22, 92 }, { "printscale", 22, 93 }, { "printtextalign", 22, 110 },
    { "printtextfont", 22, 111 }, { "printtextheight", 22, 112 }, { "printtextsize", 22, 113 },
    { "printtextstyle", 22, 114 }, { "printtitle", 22, 103 }, { "privatecolors", 22, 45 },
    { "processid", 15, 169 }, { "processor", 15, 170 }, { "processtype", 22, 195 },
    { "proj", 13, 41 }, { "project", 13, 41 }, { "prolog", 22, 445 }, { "properties", 22, 364 },
    { "propertynames", 15, 171 }, { "proportionalthumbs", 22, 75 }, { "qteffects", 15, 172 },
    { "qtidlerate", 22, 193 }, { "qtversion", 15, 173 }, { "queryregistry", 15, 174 },
    { "qvencrypt", 15, 62 }, { "radiobehavior", 22, 390 }, { "raisemenus", 22, 71 },
    { "raisepalettes", 22, 74 }, { "raisewindows", 22, 194 }, { "random", 15, 175 },
    { "randombytes", 15, 265 }, { "randomseed", 22, 161 }, { "rawclipboarddata", 22, 735 },
    { "rawdragdata", 22, 736 }, { "recent", 13, 9 }, { "recentcards", 22, 329 },
    { "recentnames", 22, 330 }, { "recordchannels", 22, 180 }, { "recordcompression", 22, 182 },
    { "recordcompressiontypes", 15, 176 }, { "recordformat", 22, 183 },
    { "recordformats", 15, 177 }, { "recording", 22, 178 }, { "recordinput", 22, 184 },
    { "recordloudness", 15, 178 }, { "recordrate", 22, 179 }, { "recordsamplesize", 22, 181 },
    { "rect", 22, 263 }, { "rectangle", 22, 263 }, { "recursionlimit", 22, 50 }, { "rel", 26, 10 },
    { "relative", 26, 10 }, { "relativepoints", 22, 523 }, { "relayergroupedcontrols", 22, 169 },
    { "remapcolor", 22, 154 }, { "repeatcount", 22, 516 }, { "repeatdelay", 22, 52 },
    { "repeatrate", 22, 51 }, { "replacetext", 15, 179 }, { "resizable", 22, 321 },
    { "resizequality", 22, 520 }, { "result", 15, 180 }, { "retainimage", 22, 446 },
    { "retainpostscript", 22, 447 }, { "right", 22, 264 }, { "rightbalance", 22, 441 },
    { "rightindent", 22, 604 }, { "rightmargin", 22, 492 }, { "round", 15, 181 },
    { "roundends", 22, 295 }, { "roundheight", 22, 526 }, { "roundradius", 22, 526 },
    { "roundwidth", 22, 526 }, { "rowdel", 22, 16 }, { "rowdelimiter", 22, 16 },
    { "rtftext", 22, 574 }, { "samplestandarddeviation", 15, 208 }, { "samplevariance", 15, 209 },
    { "sampstddev", 15, 208 }, { "sampvariance", 15, 209 }, { "savecompressed", 22, 310 },
    { "sb", 13, 52 }, { "sbs", 28, 52 }, { "scale", 22, 448 }, { "scalefactor", 22, 307 },
    { "scaleindependently", 22, 449 }, { "screen", 22, 378 }, { "screencolors", 15, 183 },
    { "screendepth", 15, 184 }, { "screengamma", 22, 129 }, { "screenloc", 15, 185 },
    { "screenmouseloc", 22, 128 }, { "screenname", 15, 186 }, { "screennopixmaps", 22, 68 },
    { "screenpixelscale", 22, 641 }, { "screenpixelscales", 22, 642 }, { "screenrect", 15, 187 },
    { "screenrects", 15, 188 }, { "screensharedmemory", 22, 76 }, { "screentype", 15, 189 },
    { "screenvcsharedmemory", 22, 77 }, { "screenvendor", 15, 190 }, { "script", 22, 318 },
    { "scriptexecutionerrors", 22, 207 }, { "scriptonly", 22, 308 },
    { "scriptparsingerrors", 22, 208 }, { "scriptstatus", 22, 741 }, { "scripttextfont", 22, 125 },
    { "scripttextsize", 22, 126 }, { "scroll", 22, 564 }, { "scrollbar", 13, 52 },
    { "scrollbars", 28, 52 }, { "scrollbarwidth", 22, 569 }, { "sec", 15, 192 },
    { "second", 13, 12 }, { "secondcolor", 22, 239 }, { "secondpixel", 22, 231 },
    { "seconds", 15, 192 }, { "secs", 15, 192 }, { "securemode", 22, 145 },
    { "securitycategories", 22, 621 }, { "securitypermissions", 22, 620 }, { "segment", 13, 65 },
    { "segmentoffset", 15, 259 }, { "segments", 28, 65 }, { "selected", 22, 275 },
    { "selectedbutton", 15, 193 }, { "selectedchunk", 15, 194 }, { "selectedcolor", 22, 611 },
    { "selectedfield", 15, 195 }, { "selectedgraphic", 15, 200 }, { "selectedimage", 15, 196 },
    { "selectedline", 15, 197 }, { "selectedlines", 15, 197 }, { "selectedloc", 15, 198 },
    { "selectedobject", 15, 200 }, { "selectedobjects", 15, 200 }, { "selectedtext", 15, 199 },
    { "selectgroupedcontrols", 22, 170 }, { "selection", 15, 199 },
    { "selectionhandlecolor", 22, 171 }, { "selectionmode", 22, 172 }, { "selobj", 15, 200 },
    { "selobjs", 15, 200 }, { "sentence", 13, 63 }, { "sentenceoffset", 15, 201 },
    { "sentences", 28, 63 }, { "serialcontrolstring", 22, 146 }, { "sessioncookiename", 22, 205 },
    { "sessionid", 22, 206 }, { "sessionlifetime", 22, 204 }, { "sessionsavepath", 22, 203 },
    { "setregistry", 15, 202 }, { "setresource", 15, 203 }, { "seventh", 13, 17 },
    { "seventhcolor", 22, 244 }, { "seventhpixel", 22, 236 }, { "sha1digest", 15, 266 },
    { "shadow", 22, 265 }, { "shadowcolor", 22, 244 }, { "shadowoffset", 22, 266 },
    { "shadowpattern", 22, 253 }, { "shadowpixel", 22, 236 }, { "sharedbehavior", 22, 401 },
    { "sharedgroupids", 22, 406 }, { "sharedgroupnames", 22, 407 }, { "sharedhilite", 22, 476 },
    { "sharedtext", 22, 556 }, { "shell", 15, 204 }, { "shellcommand", 22, 84 },
    { "shiftkey", 15, 205 }, { "short", 22, 1 }, { "shortfilepath", 15, 206 },
    { "showbadge", 22, 416 }, { "showborder", 22, 226 }, { "showcontroller", 22, 417 },
    { "showfill", 22, 282 }, { "showfocusborder", 22, 461 }, { "showgroups", 22, 177 },
    { "showhilite", 22, 477 }, { "showicon", 22, 478 }, { "showinvisibles", 22, 159 },
    { "showlines", 22, 557 }, { "showname", 22, 479 }, { "showpen", 22, 226 },
    { "showpict", 22, 394 }, { "showselection", 22, 424 }, { "showvalue", 22, 548 },
    { "sin", 15, 207 }, { "sixth", 13, 16 }, { "sixthcolor", 22, 243 }, { "sixthpixel", 22, 235 },
    { "size", 22, 354 }, { "slices", 22, 293 }, { "sockettimeoutinterval", 22, 160 },
    { "sound", 15, 210 }, { "soundchannel", 22, 168 }, { "spaceabove", 22, 601 },
    { "spacebelow", 22, 602 }, { "specialfolderpath", 15, 211 }, { "spray", 22, 294 },
    { "sqrt", 15, 212 }, { "sslcertificates", 22, 191 }, { "stack", 13, 41 },
    { "stackfiles", 22, 27 }, { "stackfiletype", 22, 142 }, { "stackfileversion", 22, 143 },
    { "stacklimit", 22, 622 }, { "stacks", 15, 213 }, { "stacksinuse", 22, 213 },
    { "stackspace", 15, 214 }, { "standarddeviation", 15, 208 }, { "startangle", 22, 524 },
    { "startarrow", 22, 533 }, { "startframe", 22, 418 }, { "starttime", 22, 420 },
    { "startupiconic", 22, 328 }, { "startvalue", 22, 546 }, { "statround", 15, 215 },
    { "status", 22, 426 }, { "statusicon", 22, 198 }, { "statusiconmenu", 22, 199 },
    { "statusicontooltip", 22, 200 }, { "stddev", 15, 208 }, { "strokegradient", 22, 654 },
    { "style", 22, 459 }, { "styledtext", 22, 575 }, { "substacks", 22, 332 }, { "sum", 15, 216 },
    { "syncrate", 22, 54 }, { "syserror", 15, 217 }, { "system", 22, 7 },
    { "systemcolorselector", 22, 139 }, { "systemfileselector", 22, 138 },
    { "systempixelscale", 22, 639 }, { "systemprintselector", 22, 140 },
    { "systemversion", 15, 218 }, { "systemwindow", 22, 373 }, { "tabalign", 22, 608 },
    { "tabgroupbehavior", 22, 389 }, { "tabstops", 22, 584 }, { "tabwidths", 22, 609 },
    { "tan", 15, 219 }, { "target", 15, 220 }, { "templateaudioclip", 15, 230 },
    { "templatebutton", 15, 222 }, { "templatecard", 15, 223 }, { "templateeps", 15, 228 },
    { "templatefield", 15, 224 }, { "templategraphic", 15, 227 }, { "templategroup", 15, 225 },
    { "templateimage", 15, 226 }, { "templateplayer", 15, 232 }, { "templatescrollbar", 15, 229 },
    { "templatestack", 15, 233 }, { "templatevideoclip", 15, 231 }, { "tempname", 15, 221 },
    { "temporary", 22, 625 }, { "tenth", 13, 20 }, { "text", 22, 571 }, { "textalign", 22, 296 },
    { "textarrows", 22, 65 }, { "textcolor", 22, 238 }, { "textdata", 22, 571 },
    { "textdecode", 15, 234 }, { "textdirection", 22, 644 }, { "textencode", 15, 235 },
    { "textfont", 22, 297 }, { "textheight", 22, 298 }, { "textheightsum", 15, 236 },
    { "textpattern", 22, 247 }, { "textshift", 22, 300 }, { "textsize", 22, 299 },
    { "textstyle", 22, 660 }, { "the", 12, 0 }, { "theme", 22, 739 }, { "themeclass", 22, 740 },
    { "there", 17, 5 }, { "third", 13, 13 }, { "thirdcolor", 22, 240 }, { "thirdpixel", 22, 232 },
    { "this", 13, 10 }, { "threed", 22, 267 }, { "threedhilite", 22, 586 },
    { "thumbcolor", 22, 238 }, { "thumbpattern", 22, 247 }, { "thumbpos", 22, 542 },
    { "thumbposition", 22, 542 }, { "thumbsize", 22, 541 }, { "tick", 15, 237 },
    { "ticks", 15, 237 }, { "tilt", 22, 436 }, { "time", 15, 238 }, { "timescale", 22, 422 },
    { "title", 22, 496 }, { "titlewidth", 22, 497 }, { "to", 26, 11 },
    { "togglehilites", 22, 585 }, { "token", 13, 67 }, { "tokenoffset", 15, 241 },
    { "tokens", 28, 67 }, { "tolower", 15, 239 }, { "tool", 22, 147 }, { "tooltip", 22, 365 },
    { "tooltipdelay", 22, 367 }, { "top", 22, 268 }, { "topcolor", 22, 242 },
    { "topleft", 22, 269 }, { "topmargin", 22, 493 }, { "toppattern", 22, 251 },
    { "toppixel", 22, 234 }, { "topright", 22, 270 }, { "topstack", 15, 242 },
    { "topwindow", 15, 242 }, { "toupper", 15, 240 }, { "traceabort", 22, 79 },
    { "tracedelay", 22, 80 }, { "tracereturn", 22, 81 }, { "tracestack", 22, 82 },
    { "traceuntil", 22, 83 }, { "trackcount", 22, 429 }, { "tracks", 22, 430 },
    { "transpose", 15, 243 }, { "traversalon", 22, 460 }, { "trueword", 13, 66 },
    { "truewordoffset", 15, 244 }, { "truewords", 28, 66 }, { "trunc", 15, 245 },
    { "twelvehourtime", 22, 44 }, { "typingrate", 22, 53 }, { "umask", 22, 130 },
    { "unboundedhscroll", 22, 400 }, { "unboundedvscroll", 22, 399 },
    { "underlinelinks", 22, 177 }, { "unicodeacceleratortext", 22, 486 },
    { "unicodeformattedtext", 22, 580 }, { "unicodelabel", 22, 398 },
    { "unicodeplaintext", 22, 578 }, { "unicodetext", 22, 572 }, { "unicodetitle", 22, 398 },
    { "unicodetooltip", 22, 366 }, { "unidecode", 15, 247 }, { "uniencode", 15, 248 },
    { "upper", 15, 240 }, { "url", 13, 30 }, { "urldecode", 15, 249 }, { "urlencode", 15, 250 },
    { "urlheader", 13, 31 }, { "urlresponse", 22, 618 }, { "urlstatus", 15, 251 },
    { "usepixelscaling", 22, 640 }, { "userlevel", 22, 311 }, { "usermodify", 22, 317 },
    { "userproperties", 22, 650 }, { "usesystemdate", 22, 19 }, { "useunicode", 22, 20 },
    { "uuid", 15, 270 }, { "value", 15, 252 }, { "variablenames", 15, 253 },
    { "variance", 15, 209 }, { "vc", 13, 44 }, { "vcplayer", 22, 78 }, { "vcs", 28, 44 },
    { "vectordotproduct", 15, 275 }, { "version", 15, 254 }, { "vgrid", 22, 589 },
    { "videoclip", 13, 44 }, { "videoclipplayer", 22, 78 }, { "videoclips", 28, 44 },
    { "vis", 22, 272 }, { "visible", 22, 272 }, { "visited", 22, 499 }, { "visitedicon", 22, 474 },
    { "volumes", 15, 60 }, { "vscroll", 22, 564 }, { "vscrollbar", 22, 566 },
    { "waitdepth", 15, 255 }, { "watchedvariables", 22, 189 }, { "wd", 13, 41 },
    { "weekdaynames", 15, 256 }, { "wholematches", 22, 18 }, { "widemargins", 22, 553 },
    { "widget", 13, 59 }, { "widgets", 28, 59 }, { "width", 22, 273 }, { "window", 13, 41 },
    { "windowboundingrect", 22, 173 }, { "windowid", 22, 349 }, { "windowmanagerplace", 22, 347 },
    { "windows", 15, 157 }, { "windowshape", 22, 371 }, { "within", 15, 258 },
    { "wmplace", 22, 347 }, { "word", 13, 65 }, { "wordoffset", 15, 259 }, { "words", 28, 65 },
    { "working", 22, 8 }, { "wrap", 18, 27 }, { "xextent", 22, 454 }, { "xhot", 22, 506 },
    { "xoffset", 22, 452 }, { "xscale", 22, 450 }, { "yextent", 22, 455 }, { "yhot", 22, 507 },
    { "yoffset", 22, 453 }, { "yscale", 22, 451 }, { "zoom", 22, 435 }, { "zoombox", 22, 322 },
    // The Mac OS Roman bytes of the not-equal, less-or-equal and greater-or-equal signs.
    { "\xAD", 18, 19 }, { "\xB2", 18, 15 }, { "\xB3", 18, 16 },
};

// Table 9, find modes of find and mark (7 entries).
constexpr QVKeywordEntry kFindModeWords[] = {
    { "characters", 13, 4 }, { "chars", 13, 4 }, { "normal", 13, 1 }, { "string", 13, 5 },
    { "whole", 13, 2 }, { "word", 13, 3 }, { "words", 13, 3 },
};

// Table 10, flip directions (6 entries).
constexpr QVKeywordEntry kFlipWords[] = {
    { "down", 0, 2 }, { "horizontal", 0, 1 }, { "left", 0, 1 }, { "right", 0, 1 }, { "up", 0, 2 },
    { "vertical", 0, 2 },
};

// Table 11, go destinations (9 entries).
constexpr QVKeywordEntry kGoWords[] = {
    { "back", 13, 2 }, { "backward", 13, 2 }, { "finish", 13, 4 }, { "forth", 13, 3 },
    { "forward", 13, 3 }, { "help", 13, 7 }, { "home", 13, 5 }, { "recent", 13, 9 },
    { "start", 13, 1 },
};

// Table 12, handler and declaration words at script level (13 entries).
constexpr QVKeywordEntry kHandlerWords[] = {
    { "after", 3, 6 }, { "before", 3, 5 }, { "command", 3, 1 }, { "constant", 29, 17 },
    { "function", 3, 2 }, { "getprop", 3, 3 }, { "global", 29, 46 }, { "local", 29, 61 },
    { "on", 3, 1 }, { "private", 3, 7 }, { "setprop", 3, 4 }, { "var", 29, 61 },
    { "variable", 29, 61 },
};

// Table 13, layer directions of relayer, insert and remove (2 entries).
constexpr QVKeywordEntry kLayerWords[] = {
    { "back", 0, 0 }, { "front", 0, 1 },
};

// Table 14, lock and unlock targets (11 entries).
constexpr QVKeywordEntry kLockWords[] = {
    { "clipboard", 0, 10 }, { "colormap", 0, 1 }, { "cursor", 0, 2 }, { "dialog", 0, 3 },
    { "dialogs", 0, 3 }, { "error", 0, 3 }, { "menus", 0, 4 }, { "messages", 0, 5 },
    { "moves", 0, 6 }, { "recent", 0, 7 }, { "screen", 0, 8 },
};

// Table 15, mark forms (6 entries).
constexpr QVKeywordEntry kMarkWords[] = {
    { "all", 0, 1 }, { "by", 0, 2 }, { "cards", 0, 3 }, { "cds", 0, 3 }, { "finding", 0, 4 },
    { "where", 0, 5 },
};

// Table 16, open modes (11 entries).
constexpr QVKeywordEntry kOpenModeWords[] = {
    { "append", 0, 0 }, { "appending", 0, 0 }, { "binary", 0, 7 }, { "neither", 0, 1 },
    { "read", 0, 3 }, { "reading", 0, 3 }, { "text", 0, 6 }, { "update", 0, 5 },
    { "updating", 0, 5 }, { "write", 0, 4 }, { "writing", 0, 4 },
};

// Table 17, send, wait and move options (2 entries).
constexpr QVKeywordEntry kSendOptionWords[] = {
    { "messages", 0, 1 }, { "waiting", 0, 2 },
};

// Table 18, resource kinds of open, close, read, write and kin (13 entries).
constexpr QVKeywordEntry kResourceWords[] = {
    { "directory", 0, 1 }, { "driver", 0, 2 }, { "file", 0, 3 }, { "folder", 0, 1 },
    { "printing", 0, 5 }, { "process", 0, 6 }, { "socket", 0, 7 }, { "standarderror", 0, 8 },
    { "standardinput", 0, 9 }, { "standardoutput", 0, 10 }, { "stderr", 0, 8 }, { "stdin", 0, 9 },
    { "stdout", 0, 10 },
};

// Table 19, play options (15 entries).
constexpr QVKeywordEntry kPlayWords[] = {
    { "ac", 0, 1 }, { "audioclip", 0, 1 }, { "back", 0, 2 }, { "forward", 0, 3 },
    { "looping", 0, 4 }, { "options", 0, 5 }, { "pause", 0, 6 }, { "player", 0, 7 },
    { "resume", 0, 8 }, { "step", 0, 9 }, { "stop", 0, 10 }, { "tempo", 0, 11 }, { "vc", 0, 12 },
    { "video", 0, 13 }, { "videoclip", 0, 12 },
};

// Table 20, record options (7 entries).
constexpr QVKeywordEntry kRecordWords[] = {
    { "best", 0, 0 }, { "better", 0, 1 }, { "good", 0, 2 }, { "pause", 0, 3 }, { "quality", 0, 4 },
    { "resume", 0, 5 }, { "sound", 0, 6 },
};

// Table 21, repeat forms and shared option words (8 entries).
constexpr QVKeywordEntry kRepeatWords[] = {
    { "each", 0, 1 }, { "for", 0, 2 }, { "forever", 0, 3 }, { "step", 0, 4 }, { "times", 0, 8 },
    { "until", 0, 5 }, { "while", 0, 6 }, { "with", 0, 7 },
};

// Table 22, reset targets (15 entries).
constexpr QVKeywordEntry kResetWords[] = {
    { "cursors", 0, 1 }, { "paint", 0, 2 }, { "printing", 0, 3 }, { "templateaudioclip", 0, 4 },
    { "templatebutton", 0, 5 }, { "templatecard", 0, 6 }, { "templateeps", 0, 7 },
    { "templatefield", 0, 8 }, { "templategraphic", 0, 9 }, { "templategroup", 0, 10 },
    { "templateimage", 0, 11 }, { "templateplayer", 0, 12 }, { "templatescrollbar", 0, 13 },
    { "templatestack", 0, 14 }, { "templatevideoclip", 0, 15 },
};

// Table 23, show, hide and print targets (22 entries).
constexpr QVKeywordEntry kShowWords[] = {
    { "all", 0, 1 }, { "background", 0, 3 }, { "bg", 0, 3 }, { "bkgnd", 0, 3 }, { "box", 0, 9 },
    { "break", 0, 4 }, { "card", 0, 5 }, { "cards", 0, 5 }, { "cd", 0, 5 }, { "cds", 0, 5 },
    { "groups", 0, 6 }, { "marked", 0, 7 }, { "menubar", 0, 8 }, { "message", 0, 9 },
    { "msg", 0, 9 }, { "page", 0, 4 }, { "pattern", 0, 10 }, { "picture", 0, 11 },
    { "taskbar", 0, 12 }, { "titlebar", 0, 13 }, { "tool", 0, 10 }, { "window", 0, 14 },
};

// Table 24, sort options (15 entries).
constexpr QVKeywordEntry kSortWords[] = {
    { "ascending", 0, 12 }, { "binary", 0, 8 }, { "by", 0, 2 }, { "cards", 0, 6 }, { "cds", 0, 6 },
    { "datetime", 0, 11 }, { "descending", 0, 13 }, { "in", 0, 1 }, { "international", 0, 10 },
    { "items", 0, 4 }, { "lines", 0, 3 }, { "marked", 0, 5 }, { "numeric", 0, 9 }, { "of", 0, 1 },
    { "text", 0, 7 },
};

// Table 25, certificate verification words (2 entries).
constexpr QVKeywordEntry kVerificationWords[] = {
    { "certificate", 0, 1 }, { "verification", 0, 2 },
};

// Table 26, start and stop targets (10 entries).
constexpr QVKeywordEntry kStartWords[] = {
    { "drag", 0, 1 }, { "editing", 0, 2 }, { "library", 0, 8 }, { "me", 0, 4 }, { "moving", 0, 3 },
    { "player", 0, 4 }, { "playing", 0, 5 }, { "recording", 0, 6 }, { "session", 0, 7 },
    { "using", 0, 8 },
};

// Table 27, other option words (50 entries).
constexpr QVKeywordEntry kOptionWords[] = {
    { "anchor", 0, 6 }, { "bookmark", 0, 10 }, { "browser", 0, 2 }, { "callback", 13, 0 },
    { "caller", 0, 18 }, { "closed", 0, 17 }, { "data", 0, 37 }, { "effects", 0, 12 },
    { "elevated", 0, 9 }, { "empty", 13, 0 }, { "error", 0, 44 }, { "extension", 0, 34 },
    { "failure", 0, 31 }, { "false", 0, 29 }, { "file", 0, 27 }, { "font", 0, 25 },
    { "globally", 0, 26 }, { "host", 0, 33 }, { "initially", 0, 15 }, { "keyword", 13, 0 },
    { "level", 0, 11 }, { "link", 0, 7 }, { "matching", 0, 23 }, { "message", 13, 0 },
    { "new", 13, 0 }, { "nothing", 0, 1 }, { "only", 0, 32 }, { "open", 0, 16 },
    { "optimized", 0, 4 }, { "options", 0, 5 }, { "path", 0, 36 }, { "pattern", 0, 20 },
    { "preserving", 0, 41 }, { "real", 0, 39 }, { "recursively", 0, 24 }, { "regex", 0, 21 },
    { "replacing", 0, 40 }, { "resource", 0, 35 }, { "standard", 0, 3 }, { "strictly", 0, 38 },
    { "string", 0, 19 }, { "styles", 0, 42 }, { "success", 0, 30 }, { "true", 0, 28 },
    { "unicode", 0, 13 }, { "url", 0, 14 }, { "urlresult", 0, 43 }, { "value", 0, 45 },
    { "wildcard", 0, 22 }, { "without", 23, 12 },
};

// Table 28, resource kinds of there is, create and delete (5 entries).
constexpr QVKeywordEntry kThereIsWords[] = {
    { "directory", 0, 1 }, { "file", 0, 2 }, { "folder", 0, 1 }, { "process", 0, 3 },
    { "url", 0, 4 },
};

// Table 29, tool names of choose (32 entries).
constexpr QVKeywordEntry kToolWords[] = {
    { "browse", 16, 1 }, { "brush", 16, 2 }, { "bucket", 16, 3 }, { "button", 16, 4 },
    { "can", 16, 0 }, { "curve", 16, 5 }, { "dropper", 16, 6 }, { "eraser", 16, 7 },
    { "eye", 16, 6 }, { "field", 16, 8 }, { "graphic", 16, 9 }, { "help", 16, 10 },
    { "image", 16, 11 }, { "lasso", 16, 12 }, { "line", 16, 13 }, { "oval", 16, 14 },
    { "pencil", 16, 15 }, { "player", 16, 22 }, { "pointer", 16, 16 }, { "poly", 16, 17 },
    { "polygon", 16, 17 }, { "rect", 16, 18 }, { "rectangle", 16, 18 }, { "reg", 16, 19 },
    { "regular", 16, 19 }, { "round", 16, 20 }, { "rounded", 16, 20 }, { "scrollbar", 16, 21 },
    { "select", 16, 24 }, { "spray", 16, 25 }, { "text", 16, 26 }, { "tool", 10, 0 },
};

// Table 30, units of read, write and repeat (48 entries).
constexpr QVKeywordEntry kUnitWords[] = {
    { "byte", 0, 1 }, { "bytes", 0, 1 }, { "char", 0, 2 }, { "character", 0, 2 },
    { "characters", 0, 2 }, { "chars", 0, 2 }, { "codepoint", 0, 3 }, { "codepoints", 0, 3 },
    { "codeunit", 0, 4 }, { "codeunits", 0, 4 }, { "element", 0, 22 }, { "int1", 0, 5 },
    { "int1s", 0, 5 }, { "int2", 0, 6 }, { "int2s", 0, 6 }, { "int4", 0, 7 }, { "int4s", 0, 7 },
    { "int8", 0, 8 }, { "int8s", 0, 8 }, { "item", 0, 9 }, { "items", 0, 9 }, { "key", 0, 23 },
    { "line", 0, 10 }, { "lines", 0, 10 }, { "paragraph", 0, 11 }, { "paragraphs", 0, 11 },
    { "real4", 0, 12 }, { "real4s", 0, 12 }, { "real8", 0, 13 }, { "real8s", 0, 13 },
    { "segment", 0, 16 }, { "segments", 0, 16 }, { "sentence", 0, 15 }, { "sentences", 0, 15 },
    { "token", 0, 14 }, { "tokens", 0, 14 }, { "trueword", 0, 17 }, { "truewords", 0, 17 },
    { "uint1", 0, 18 }, { "uint1s", 0, 18 }, { "uint2", 0, 19 }, { "uint2s", 0, 19 },
    { "uint4", 0, 20 }, { "uint4s", 0, 20 }, { "uint8", 0, 21 }, { "uint8s", 0, 21 },
    { "word", 0, 16 }, { "words", 0, 16 },
};

// Table 31, type words after is a (14 entries).
constexpr QVKeywordEntry kTypeWordWords[] = {
    { "a", 0, 0 }, { "among", 0, 1 }, { "an", 0, 0 }, { "array", 0, 9 }, { "ascii", 0, 10 },
    { "boolean", 0, 5 }, { "color", 0, 2 }, { "date", 0, 3 }, { "integer", 0, 4 },
    { "logical", 0, 5 }, { "number", 0, 6 }, { "point", 0, 7 }, { "rect", 0, 8 },
    { "rectangle", 0, 8 },
};

// Table 32, visual effect words (45 entries).
constexpr QVKeywordEntry kVisualEffectWords[] = {
    { "barn", 30, 14 }, { "black", 30, 37 }, { "blinds", 30, 26 }, { "bottom", 30, 11 },
    { "card", 30, 38 }, { "center", 30, 12 }, { "checkerboard", 30, 16 }, { "close", 30, 3 },
    { "curl", 30, 47 }, { "dissolve", 30, 17 }, { "door", 30, 15 }, { "down", 30, 7 },
    { "effect", 30, 1 }, { "fast", 30, 33 }, { "flip", 30, 48 }, { "from", 30, 36 },
    { "gray", 30, 39 }, { "grey", 30, 39 }, { "in", 30, 5 }, { "inverse", 30, 40 },
    { "iris", 30, 18 }, { "left", 30, 8 }, { "normal", 30, 32 }, { "open", 30, 4 },
    { "option", 30, 45 }, { "out", 30, 6 }, { "plain", 30, 19 }, { "push", 30, 20 },
    { "reveal", 30, 21 }, { "right", 30, 9 }, { "scroll", 30, 22 }, { "shrink", 30, 23 },
    { "slow", 30, 31 }, { "slowly", 30, 31 }, { "sound", 30, 43 }, { "stretch", 30, 24 },
    { "to", 30, 35 }, { "top", 30, 13 }, { "up", 30, 10 }, { "venetian", 30, 25 },
    { "very", 30, 29 }, { "white", 30, 41 }, { "wipe", 30, 27 }, { "with", 30, 42 },
    { "zoom", 30, 28 },
};

// Table 33, server output words of put (9 entries).
constexpr QVKeywordEntry kServerWords[] = {
    { "binary", 23, 19 }, { "content", 23, 17 }, { "cookie", 23, 20 }, { "header", 23, 15 },
    { "httponly", 31, 6 }, { "markup", 23, 18 }, { "new", 31, 3 }, { "secure", 31, 5 },
    { "unicode", 31, 4 },
};

// Compile-time form of the lookup's caseless order. The names are ASCII apart
// from three Mac OS Roman operator bytes, which have no case partner, so
// lowering ASCII letters alone gives the order of the native comparison.
constexpr int CompareNamesCaseless(const char* a, const char* b)
{
    for (;; a++, b++) {
        int lowered_a = static_cast<unsigned char>(*a);
        int lowered_b = static_cast<unsigned char>(*b);
        if (lowered_a >= 'A' && lowered_a <= 'Z')
            lowered_a += 'a' - 'A';
        if (lowered_b >= 'A' && lowered_b <= 'Z')
            lowered_b += 'a' - 'A';
        if (lowered_a != lowered_b || lowered_a == 0)
            return lowered_a - lowered_b;
    }
}

template<size_t count> constexpr bool IsSorted(const QVKeywordEntry (&table)[count])
{
    for (size_t index = 0; index < count; index++) {
        if (std::char_traits<char>::length(table[index].name) > kQVKeywordMaximumLength)
            return false;
    }
    for (size_t index = 1; index < count; index++) {
        if (CompareNamesCaseless(table[index - 1].name, table[index].name) >= 0)
            return false;
    }
    return true;
}

static_assert(IsSorted(kSocketWords));
static_assert(IsSorted(kAppleEventWords));
static_assert(IsSorted(kDialogWords));
static_assert(IsSorted(kStatementWords));
static_assert(IsSorted(kDateFormatWords));
static_assert(IsSorted(kEncryptionWords));
static_assert(IsSorted(kExitWords));
static_assert(IsSorted(kImportExportWords));
static_assert(IsSorted(kFactorWords));
static_assert(IsSorted(kFindModeWords));
static_assert(IsSorted(kFlipWords));
static_assert(IsSorted(kGoWords));
static_assert(IsSorted(kHandlerWords));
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

const QVKeywordEntry* const QVKeywordTables[kQVKeywordTableCount] = {
    kSocketWords,
    kAppleEventWords,
    kDialogWords,
    kStatementWords,
    kDateFormatWords,
    kEncryptionWords,
    kExitWords,
    kImportExportWords,
    kFactorWords,
    kFindModeWords,
    kFlipWords,
    kGoWords,
    kHandlerWords,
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

const uint16_t QVKeywordTableCounts[kQVKeywordTableCount] = {
    std::size(kSocketWords),
    std::size(kAppleEventWords),
    std::size(kDialogWords),
    std::size(kStatementWords),
    std::size(kDateFormatWords),
    std::size(kEncryptionWords),
    std::size(kExitWords),
    std::size(kImportExportWords),
    std::size(kFactorWords),
    std::size(kFindModeWords),
    std::size(kFlipWords),
    std::size(kGoWords),
    std::size(kHandlerWords),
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

const uint16_t QVBuiltinConstantCount = std::size(QVBuiltinConstants);

namespace {

constexpr bool ConstantsAreSorted()
{
    for (size_t index = 1; index < std::size(QVBuiltinConstants); index++) {
        if (CompareNamesCaseless(QVBuiltinConstants[index - 1].name, QVBuiltinConstants[index].name)
            >= 0)
            return false;
    }
    return true;
}
static_assert(std::size(QVBuiltinConstants) == 48);
static_assert(ConstantsAreSorted());

// Classes of the code points 0 to 255.
constexpr std::array<uint8_t, 256> MakeByteClasses()
{
    std::array<uint8_t, 256> classes {};
    auto set = [&classes](unsigned first, unsigned last, uint8_t cls) {
        for (unsigned code = first; code <= last; code++)
            classes[code] = cls;
    };
    // Control codes are word characters, except those named below.
    set(1, 31, kQVTokenTypeWord);
    classes[0] = kQVTokenTypeEndOfScript;
    classes['\n'] = kQVTokenTypeLineEnd;
    classes['\r'] = kQVTokenTypeLineEnd;
    classes['\t'] = kQVTokenTypeSpace;
    classes[' '] = kQVTokenTypeSpace;
    classes[160] = kQVTokenTypeSpace;
    classes['#'] = kQVTokenTypeComment;
    for (char operator_char : { '!', '%', '&', '*', '+', '/', ':', '<', '=', '>', '^', '|', '~' })
        classes[static_cast<unsigned char>(operator_char)] = kQVTokenTypeOperator;
    classes['-'] = kQVTokenTypeMinus;
    classes['.'] = kQVTokenTypeNumber;
    set('0', '9', kQVTokenTypeNumber);
    classes['('] = kQVTokenTypeOpenParenthesis;
    classes[')'] = kQVTokenTypeCloseParenthesis;
    classes['['] = kQVTokenTypeOpenBracket;
    classes[']'] = kQVTokenTypeCloseBracket;
    classes[','] = kQVTokenTypeComma;
    classes[';'] = kQVTokenTypeSemicolon;
    for (char word_char : { '$', '\'', '@', '_', '`' })
        classes[static_cast<unsigned char>(word_char)] = kQVTokenTypeWord;
    set('A', 'Z', kQVTokenTypeWord);
    set('a', 'z', kQVTokenTypeWord);
    classes[127] = kQVTokenTypeWord;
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
    classes[255] = kQVTokenTypeWord;
    return classes;
}

constexpr std::array<uint8_t, 256> kByteClasses = MakeByteClasses();

struct CodepointClass {
    uint32_t codepoint;
    uint8_t cls;
};

// The characters of the Mac OS Roman upper half that are not in Latin-1,
// sorted by code point.
constexpr CodepointClass kWideClasses[] = {
    { 0x0131, kQVTokenTypeWord }, { 0x0152, kQVTokenTypeWord }, { 0x0153, kQVTokenTypeWord },
    { 0x0178, kQVTokenTypeWord }, { 0x0192, kQVTokenTypeWord }, { 0x02C6, kQVTokenTypeWord },
    { 0x02C7, kQVTokenTypeWord }, { 0x02D8, kQVTokenTypeWord }, { 0x02D9, kQVTokenTypeWord },
    { 0x02DA, kQVTokenTypeWord }, { 0x02DB, kQVTokenTypeWord }, { 0x02DC, kQVTokenTypeWord },
    { 0x02DD, kQVTokenTypeWord }, { 0x03A9, kQVTokenTypeWord }, { 0x03C0, kQVTokenTypeWord },
    { 0x2013, kQVTokenTypeWord }, { 0x2014, kQVTokenTypeWord }, { 0x2018, kQVTokenTypeWord },
    { 0x2019, kQVTokenTypeWord }, { 0x201A, kQVTokenTypeWord }, { 0x201C, kQVTokenTypeWord },
    { 0x201D, kQVTokenTypeWord }, { 0x201E, kQVTokenTypeWord }, { 0x2020, kQVTokenTypeWord },
    { 0x2021, kQVTokenTypeWord }, { 0x2022, kQVTokenTypeWord }, { 0x2026, kQVTokenTypeWord },
    { 0x2030, kQVTokenTypeWord }, { 0x2039, kQVTokenTypeWord }, { 0x203A, kQVTokenTypeWord },
    { 0x2044, kQVTokenTypeWord }, { 0x20AC, kQVTokenTypeWord }, { 0x2122, kQVTokenTypeWord },
    { 0x2202, kQVTokenTypeWord }, { 0x2206, kQVTokenTypeWord }, { 0x220F, kQVTokenTypeWord },
    { 0x2211, kQVTokenTypeWord }, { 0x221A, kQVTokenTypeWord }, { 0x221E, kQVTokenTypeWord },
    { 0x222B, kQVTokenTypeWord }, { 0x2248, kQVTokenTypeWord }, { 0x2260, kQVTokenTypeOperator },
    { 0x2264, kQVTokenTypeOperator }, { 0x2265, kQVTokenTypeOperator },
    { 0x25CA, kQVTokenTypeWord }, { 0xF8FF, kQVTokenTypeWord }, { 0xFB01, kQVTokenTypeWord },
    { 0xFB02, kQVTokenTypeWord },
};

static_assert(std::size(kWideClasses) == 48);

constexpr bool WideClassesAreSorted()
{
    for (size_t index = 1; index < std::size(kWideClasses); index++) {
        if (kWideClasses[index - 1].codepoint >= kWideClasses[index].codepoint)
            return false;
    }
    return true;
}
static_assert(WideClassesAreSorted());

// The caseless order of a token, already lowered, against an entry name:
// the token's n characters against the name's first n, a longer name sorting
// after the token. The same order as QVUtilCharsCompareCaseless, with the
// token lowered once instead of at every comparison.
int CompareLoweredWithName(const uint8_t* lowered_text, uint32_t length, const char* name,
                           const uint8_t* lowered)
{
    for (uint32_t index = 0; index < length; index++) {
        int name_byte = static_cast<unsigned char>(name[index]);
        if (lowered_text[index] != name_byte) {
            // Names are stored in lower case but for a few; lower only then.
            name_byte = lowered[name_byte];
            if (lowered_text[index] != name_byte)
                return lowered_text[index] - name_byte;
        }
    }
    return name[length] != '\0' ? -1 : 0;
}

// The binary search shared by the keyword tables and the constants, over
// the entries from low to high, for lowered text.
template<typename Entry>
const Entry* SearchSorted(const Entry* entries, uint32_t low, uint32_t high,
                          const uint8_t* lowered_text, uint32_t length)
{
    const uint8_t* lowered = QVUtilNativeLowercaseTable();
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        int order = CompareLoweredWithName(lowered_text, length, entries[middle].name, lowered);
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
    if (length > kQVKeywordMaximumLength)
        return false;
    const uint8_t* lowered = QVUtilNativeLowercaseTable();
    for (uint32_t index = 0; index < length; index++)
        r_lowered[index] = lowered[static_cast<unsigned char>(text[index])];
    return true;
}

// For each table, where the entries of each lowered first byte begin: the
// search then starts within the entries that share the token's first byte.
struct FirstByteIndex {
    uint16_t start[kQVKeywordTableCount][257];

    FirstByteIndex()
    {
        const uint8_t* lowered = QVUtilNativeLowercaseTable();
        for (uint32_t table = 0; table < kQVKeywordTableCount; table++) {
            uint32_t entry = 0;
            for (uint32_t byte = 0; byte <= 256; byte++) {
                while (entry < QVKeywordTableCounts[table]
                       && lowered[static_cast<unsigned char>(QVKeywordTables[table][entry].name[0])]
                           < byte)
                    entry++;
                start[table][byte] = static_cast<uint16_t>(entry);
            }
        }
    }
};

const FirstByteIndex& GetFirstByteIndex()
{
    static const FirstByteIndex s_index;
    return s_index;
}

} // namespace

const QVKeywordEntry* QVKeywordTableLookup(uint32_t table, const char* text, uint32_t length)
{
    uint8_t lowered[kQVKeywordMaximumLength];
    if (!LowerText(text, length, lowered))
        return nullptr;
    return QVKeywordTableLookupLowered(table, lowered, length);
}

const QVKeywordEntry* QVKeywordTableLookupLowered(uint32_t table, const uint8_t* lowered_text,
                                                  uint32_t length)
{
    if (table >= kQVKeywordTableCount || length == 0 || length > kQVKeywordMaximumLength)
        return nullptr;
    const uint16_t* start = GetFirstByteIndex().start[table];
    unsigned first = lowered_text[0];
    return SearchSorted(QVKeywordTables[table], start[first], start[first + 1], lowered_text,
                        length);
}

const QVBuiltinConstant* QVBuiltinConstantLookup(const char* text, uint32_t length)
{
    uint8_t lowered[kQVKeywordMaximumLength];
    if (!LowerText(text, length, lowered))
        return nullptr;
    return QVBuiltinConstantLookupLowered(lowered, length);
}

const QVBuiltinConstant* QVBuiltinConstantLookupLowered(const uint8_t* lowered_text,
                                                        uint32_t length)
{
    if (length == 0 || length > kQVKeywordMaximumLength)
        return nullptr;
    return SearchSorted(QVBuiltinConstants, 0, QVBuiltinConstantCount, lowered_text, length);
}

bool QVBuiltinConstantIsNumber(const QVBuiltinConstant& constant)
{
    return constant.number != kNoNumber;
}

uint32_t QVCharClassify(QVCodepoint codepoint)
{
    if (codepoint < 256 && kByteClasses[codepoint] != kQVTokenTypeNone)
        return kByteClasses[codepoint];
    uint32_t low = 0;
    uint32_t high = std::size(kWideClasses);
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if (kWideClasses[middle].codepoint < codepoint)
            low = middle + 1;
        else if (kWideClasses[middle].codepoint > codepoint)
            high = middle;
        else
            return kWideClasses[middle].cls;
    }
    return kQVTokenTypeNone;
}
