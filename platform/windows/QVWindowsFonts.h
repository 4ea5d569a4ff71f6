// The platform's font records: one GDI font with its metrics for each
// distinct name, size, style and printer flag, made on first request and
// kept in the order made; and the lists of font names, sizes and styles.
// Main thread only.
#pragma once

#include "QVFont.h"

#include "QVBase.h"

#include <stdint.h>

#include <memory>
#include <vector>

// The text style bits a platform font reads.
enum : uint16_t {
    kQVWin32StyleWeightMask = 0x000F,
    kQVWin32StyleItalic = 0x0100,
    kQVWin32StyleOblique = 0x0200,
};

// Face names hold at most this many UTF-16 units before their terminator.
constexpr uint32_t kQVWin32FaceLength = 31;

// One record of the list: the name exactly as asked for (suffix included),
// the size, style and printer flag, and the record it owns.
struct QVWin32Font {
    QVWin32Font(QVNameRef name, uint16_t size, uint16_t style, bool printer);
    ~QVWin32Font();
    QVWin32Font(const QVWin32Font&) = delete;
    QVWin32Font& operator=(const QVWin32Font&) = delete;

    QVNameRef name;
    uint16_t size;
    uint16_t style;
    bool printer;
    QVPlatformFont record {};
};

class QVWin32FontList {
public:
    // The record of the first entry with the name (caseless) and the printer
    // flag whose size and style match, or any size and style when the size
    // asked for is 0; a new entry at the end when none does. Null only when
    // memory runs out.
    const QVPlatformFont* GetFont(QVNameRef name, uint16_t size, uint16_t style, bool printer);
    // The name (lent), size, style and printer flag of the entry holding the
    // record; false, nothing written, when none does.
    bool GetFontAttributes(QVNameRef& r_name, uint16_t& r_size, uint16_t& r_style, bool& r_printer,
        const QVPlatformFont* record) const;
    uint32_t GetCount() const { return uint32_t(m_entries.size()); }
    // Deletes every entry and its font; the records handed out are gone.
    void Flush() { m_entries.clear(); }

private:
    std::vector<std::unique_ptr<QVWin32Font>> m_entries;
};

// The process's list, made on first use and kept to the end of the process.
QVWin32FontList& QVWin32Fonts();

// The font names (the system's families, then the loaded font files', in
// code-unit order), the sizes (the one 0: every size) and the styles
// ("plain", "bold", "italic", "bold-italic") as line lists; each empty
// without a user interface. The font arguments are not looked at.
bool QVWin32ListFontNames(QVStringRef kind, QVListRef& r_names);
bool QVWin32ListFontSizes(QVStringRef font, QVListRef& r_sizes);
bool QVWin32ListFontStyles(QVStringRef font, uint16_t size, QVListRef& r_styles);

// Fills the core's font services with the list above.
void QVWindowsFontsInstall();
