// What the scripts ask of the screen, through its virtual operations.

#include "QVScreenQueries.h"

#include "QVExecContext.h"

#include "QVScreen.h"

#include "QVName.h"
#include "QVValue.h"

#include <iterator>
#include <string>

namespace {

// Gives scripts the name of the screen's visual class and its display name. The class number is
// the index into this table, so the order of the entries is the mapping: class 3 gives
// "PseudoColor". Without a screen the first query leaves its name null, while the second gives the
// empty name.
constexpr const char* kVisualClassNames[] = {
    "StaticGray",
    "GrayScale",
    "StaticColor",
    "PseudoColor",
    "TrueColor",
    "DirectColor",
};

} // namespace

void QVInterfaceEvalScreenType(QVExecContext& context, QVNameRef& r_type)
{
    r_type = nullptr;
    QVScreen* screen = QVScreenGet();
    if (screen == nullptr) return;
    uint32_t visual_class = screen->GetVisualClass();
    if (visual_class >= std::size(kVisualClassNames)) return;
    const char* name = kVisualClassNames[visual_class];
    if (!QVNameCreateWithNativeChars(
            name, uint32_t(std::char_traits<char>::length(name)), &r_type)) {
        r_type = nullptr;
        context.ThrowOutOfMemory();
    }
}

void QVInterfaceEvalScreenVendor(QVExecContext&, QVNameRef& r_vendor)
{
    QVScreen* screen = QVScreenGet();
    QVNameRef vendor = screen != nullptr ? screen->GetDisplayName() : nullptr;
    // Retained in both cases, so the caller holds a reference to release whether it got the
    // screen's name or the shared empty one.
    r_vendor = static_cast<QVNameRef>(QVValueRetain(vendor != nullptr ? vendor : kQVEmptyName));
}
