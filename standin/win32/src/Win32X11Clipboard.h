// The OLE clipboard on an X display (QV_WIN32_BACKEND=x11): the display's
// CLIPBOARD selection. What this process publishes is served from a copy of
// its bytes by a thread of its own on a connection of its own, answering
// TARGETS and each target, large ones piece by piece (INCR); what another
// client owns is asked for on a second connection, each target only when
// its format is wanted, waiting a bounded time for each answer, and read
// piece by piece when it comes that way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct IDataObject;

namespace win32 {

struct SelectionTarget {
    std::string name; // the target's atom name ("UTF8_STRING", "text/html" ...)
    std::vector<uint8_t> bytes;
};

// Whether the OLE clipboard is the display's: the x11 backend is chosen and
// its display can be reached (asked once, until X11ClipboardClose).
bool X11ClipboardActive();
// Owns the selection (CLIPBOARD, or the one named) with these targets (the
// list may be empty); false when the display refuses the ownership.
bool X11ClipboardPublish(std::vector<SelectionTarget> targets, const char* selection = "CLIPBOARD");
// Gives up the selection if this process holds it.
void X11ClipboardRelease();
// Whether this process still owns the selection (no other client took it).
bool X11ClipboardOwned();
// The targets the selection's owner offers (CLIPBOARD, or the one named);
// false when there is no owner or it does not answer in time.
bool X11ClipboardTargets(std::vector<std::string>& r_targets, const char* selection = "CLIPBOARD");
// One target's bytes from the owner; false when it refuses or does not
// answer in time.
bool X11ClipboardFetch(const std::string& target, std::vector<uint8_t>& r_bytes, const char* selection = "CLIPBOARD");
// Stops serving and closes both connections.
void X11ClipboardClose();

// The OLE clipboard's formats and the display's targets (Win32OleX11.cpp).
struct ClipboardFormatBytes {
    unsigned format; // a clipboard format id
    std::vector<uint8_t> bytes;
};
// The targets that carry the formats: text as UTF-8, the HTML document of
// "HTML Format", RTF, PNG, a file list as file URIs, and registered formats
// under their own names.
std::vector<SelectionTarget> TargetsOfFormats(const std::vector<ClipboardFormatBytes>& formats);
// What offered targets give, fetched and converted the other way, for
// targets whose bytes the fetch hands over (false for a target it cannot):
// the conversion alone, for any source of targets.
using TargetFetch = std::function<bool(const std::string& target, std::vector<uint8_t>& r_bytes)>;
std::vector<ClipboardFormatBytes> FormatsOfTargets(const std::vector<std::string>& targets, const TargetFetch& fetch);
// The format a selection target comes in as (0 for the display's own
// targets).
unsigned FormatOfTarget(const std::string& target);
// A data object over another client's selection offering the formats of its
// targets, each fetched and converted only when it is first asked for
// (CLIPBOARD, or the selection named), with one reference.
IDataObject* CreateSelectionDataObject(const std::vector<std::string>& targets, const char* selection = "CLIPBOARD");
// A data object of this process offering the formats in global memory, each
// one's bytes got from the fetch when first asked for and kept (a refusal
// too), with one reference (Win32Ole.cpp).
using FormatFetch = std::function<bool(unsigned format, std::vector<uint8_t>& r_bytes)>;
IDataObject* CreateDeferredDataObject(const std::vector<unsigned>& formats, FormatFetch fetch);
// Every format a data object offers in global memory, read at once
// (Win32Ole.cpp); false when it cannot list its formats.
bool ReadDataObjectFormats(IDataObject* data_object, std::vector<ClipboardFormatBytes>& r_formats);

} // namespace win32
