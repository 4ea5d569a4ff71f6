// The stack's property accessors for its settings and its family: each
// converts the script's value and forwards to the stack's own operation
// (QVStackSettings.cpp, QVStackFamily.cpp), raising the setters' errors.

#include "QVStackSettingsProperties.h"

#include "QVErrorNumbers.h"
#include "QVObjectProperties.h"
#include "QVStack.h"

#include "QVEngineUtil.h"
#include "QVExecContext.h"
#include "QVSystemServices.h"

#include "QVAutoValue.h"
#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

namespace {

// The cast checks nothing, so an accessor that goes through here must be given a target whose
// object is a stack.
QVStack& StackOf(const QVPropertyTarget& target)
{
    return static_cast<QVStack&>(*target.object);
}

// Adds a reference that passes to whoever receives the value, with null read as the empty string,
// so text getters need no null case of their own.
QVStringRef Retained(QVStringRef text)
{
    return static_cast<QVStringRef>(QVValueRetain(text != nullptr ? text : kQVEmptyString));
}

} // namespace

namespace qv_stack_rows {

// -- The label as UTF-16.

void GetUnicodeLabel(QVExecContext& context, const QVPropertyTarget& target, QVDataRef& r_value)
{
    QVStringRef label = StackOf(target).GetTitle();
    // A stack without a title encodes the empty string, so reading the label is not an error then.
    if (!QVStringEncode(label != nullptr ? label : kQVEmptyString, kQVStringEncodingUTF16, false,
            &r_value))
        context.SetStatus(kQVExecStatusError);
}

void SetUnicodeLabel(QVExecContext& context, const QVPropertyTarget& target, QVDataRef value)
{
    QVAutoString text;
    // Decoding comes before the stack is touched: text that fails to decode leaves the old title
    // in place.
    if (!QVStringDecode(value, kQVStringEncodingUTF16, false, text.Out())) {
        context.SetStatus(kQVExecStatusError);
        return;
    }
    QVStack& stack = StackOf(target);
    // Text of no length is stored as null, the same state as a stack that has no title.
    stack.SetTitleValue(QVStringGetLength(text) != 0 ? QVStringRef(text) : nullptr);
    stack.MarkTitleDirty();
    stack.UpdateWindowTitle();
}

// -- The family.

void SetMainStack(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    StackOf(target).SetMainStack(context, value);
}

void SetSubstacks(QVExecContext& context, const QVPropertyTarget& target, const QVStringRef* value)
{
    // A missing list changes nothing and raises no error.
    if (value == nullptr) return;
    StackOf(target).SetSubstacksFromText(context, *value);
}

// The long id of a substack's main stack; nothing for a main stack.
void GetMainStackLongId(QVExecContext& context, const QVPropertyTarget& target, QVStringRef*& r_value)
{
    // A null r_value tells the caller there is no value. Otherwise the string is written through
    // the pointer, which must already point at storage when the getter is called; the other
    // optional getters here work the same way.
    QVStack* owner = StackOf(target).GetOwnerStack();
    if (owner == nullptr) {
        r_value = nullptr;
        return;
    }
    if (!owner->GetNameProperty(kQVNameFormLongId, 0, *r_value)) context.ThrowOutOfMemory();
}

// -- The screen lock and the menubar.

void GetLockScreen(QVExecContext&, const QVPropertyTarget&, bool& r_value)
{
    // The lock is one global count, so every stack reads the same answer, whichever one is the
    // target.
    r_value = g_screenLock != 0;
}

// Each true locks once more and each false unlocks once; the visual effects
// queued meanwhile are dropped, as nothing plays them yet.
void SetLockScreen(QVExecContext&, const QVPropertyTarget&, bool value)
{
    // After two trues and one false the count is 1 and the screen still reads as locked. A false
    // at zero is ignored, so unmatched unlocks cannot cancel a later lock.
    if (value)
        g_screenLock++;
    else if (g_screenLock > 0)
        g_screenLock--;
}

void GetMenubar(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    QVNameRef name = StackOf(target).GetMenubar();
    // A stack with no menubar gives the empty string. The name's string belongs to the name, hence
    // the extra reference.
    r_value = Retained(name != nullptr ? QVNameGetString(name) : nullptr);
}

void SetMenubar(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    QVAutoName name;
    if (!QVNameCreate(value, name.Out())) return context.ThrowOutOfMemory();
    // The stack retains the name itself, so the local one can let go on return. It takes an empty
    // name as no menubar, and a name differing only in case from the present one as no change.
    StackOf(target).SetMenubar(name);
}

void GetEditMenus(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (target.object->GetStateFlags() & kQVStackStateEditMenus) != 0;
}

void SetEditMenus(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    StackOf(target).SetEditMenus(value);
}

// -- Link settings.

template <uint32_t Slot, bool Effective>
void GetLinkColor(QVExecContext&, const QVPropertyTarget& target, void* r_value)
{
    // The untyped pointers in this pair must point at a QVNamedColor.
    auto& color = *static_cast<QVNamedColor*>(r_value);
    color = {};
    QVStringRef name = nullptr;
    // This fails only in the non-effective form, on a stack with no link record. The empty name
    // then marks the colour as unset, while a null name further down means a set colour that has
    // no name. Writing an unset result back therefore clears the record and leaves the colour
    // unset.
    if (!StackOf(target).GetLinkColor(QVStackLinkSlot(Slot), Effective, color.color, name)) {
        color.name = Retained(nullptr);
        return;
    }
    color.name = name != nullptr ? Retained(name) : nullptr;
}

template <uint32_t Slot>
void SetLinkColor(QVExecContext& context, const QVPropertyTarget& target, const void* value)
{
    const auto& color = *static_cast<const QVNamedColor*>(value);
    QVStack& stack = StackOf(target);
    // An empty colour gives every link setting back to the defaults.
    if (color.name != nullptr && QVStringGetLength(color.name) == 0) {
        stack.ClearLinkAttributes();
        return;
    }
    // The first colour set creates a record filled from the global defaults, so from then on the
    // other link colours and the underline setting are fixed for this stack too and stop following
    // the globals. False means that record could not be allocated.
    if (!stack.SetLinkColor(QVStackLinkSlot(Slot), color.color, color.name))
        context.ThrowOutOfMemory();
}

// The template bodies live in this source file, so code elsewhere can link only to the
// combinations instantiated here. Another slot needs both getters and its setter added.
template void GetLinkColor<0, false>(QVExecContext&, const QVPropertyTarget&, void*);
template void GetLinkColor<0, true>(QVExecContext&, const QVPropertyTarget&, void*);
template void GetLinkColor<1, false>(QVExecContext&, const QVPropertyTarget&, void*);
template void GetLinkColor<1, true>(QVExecContext&, const QVPropertyTarget&, void*);
template void GetLinkColor<2, false>(QVExecContext&, const QVPropertyTarget&, void*);
template void GetLinkColor<2, true>(QVExecContext&, const QVPropertyTarget&, void*);
template void SetLinkColor<0>(QVExecContext&, const QVPropertyTarget&, const void*);
template void SetLinkColor<1>(QVExecContext&, const QVPropertyTarget&, const void*);
template void SetLinkColor<2>(QVExecContext&, const QVPropertyTarget&, const void*);

void GetUnderlineLinks(QVExecContext&, const QVPropertyTarget& target, bool*& r_value)
{
    bool underline = false;
    // Without a link record the stack has no setting of its own, reported as null rather than as
    // false.
    if (!StackOf(target).GetUnderlineLinks(false, underline)) {
        r_value = nullptr;
        return;
    }
    *r_value = underline;
}

void GetEffectiveUnderlineLinks(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    // The result can be ignored because the effective form fills r_value either way, from the
    // record or from the global setting.
    StackOf(target).GetUnderlineLinks(true, r_value);
}

void SetUnderlineLinks(QVExecContext& context, const QVPropertyTarget& target, const bool* value)
{
    // Null drops the whole link record, so the stack's own link colours go back to the defaults
    // along with the underline.
    if (!StackOf(target).SetUnderlineLinks(value)) context.ThrowOutOfMemory();
}

// -- The window.

void GetWindowShape(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    r_value = StackOf(target).GetWindowShape();
}

void SetWindowShape(QVExecContext&, const QVPropertyTarget& target, uint32_t value)
{
    // Zero takes the shape away. An id whose image cannot be found is still stored, but an open
    // stack then has its window recreated instead of masked.
    StackOf(target).SetWindowShape(value);
}

void GetScreen(QVExecContext&, const QVPropertyTarget& target, int32_t& r_value)
{
    // Displays count from 1, and the one sharing the largest area with the stack wins: 200 by 300
    // on the first beats 100 by 300 on the second. Equal areas go to the earlier display, and 0
    // means none holds the stack or its centre.
    r_value = StackOf(target).GetScreenNumber();
}

void GetModifiedMark(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (StackOf(target).GetExtraState() & kQVStackExtraModifiedMark) != 0;
}

void SetModifiedMark(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    StackOf(target).SetExtraState(value, kQVStackExtraModifiedMark);
}

void GetIgnoreMouseEvents(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = (StackOf(target).GetExtraState() & kQVStackExtraIgnoreMouseEvents) != 0;
}

void SetIgnoreMouseEvents(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    StackOf(target).SetIgnoreMouseEvents(value);
}

// -- The compositor.

void GetAcceleratedRendering(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    // No separate flag exists: having a tile cache is what reads as true, so a cache made by
    // choosing a compositor type counts as well.
    r_value = StackOf(target).GetTileCache() != nullptr;
}

void SetAcceleratedRendering(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    StackOf(target).SetAcceleratedRendering(value);
}

// The table names more kinds than can be set: SetCompositorType refuses the CoreGraphics and
// OpenGL ones with an error.
const QVEnumEntry kCompositorTypeEntries[] = {
    { "", kQVCompositorNone, 0 },
    { "none", kQVCompositorNone, 0 },
    { "Software", kQVCompositorSoftware, 0 },
    { "CoreGraphics", kQVCompositorCoreGraphics, 0 },
    { "opengl", kQVCompositorOpenGL, 0 },
    { "Static OpenGL", kQVCompositorStaticOpenGL, 0 },
    { "Dynamic OpenGL", kQVCompositorDynamicOpenGL, 0 },
};
const QVEnumDescriptor kCompositorTypeType = { "Interface.CompositorType",
    uint32_t(sizeof kCompositorTypeEntries / sizeof kCompositorTypeEntries[0]),
    kCompositorTypeEntries };

void GetCompositorType(QVExecContext&, const QVPropertyTarget& target, uint32_t& r_value)
{
    const QVStackTileCache* cache = StackOf(target).GetTileCache();
    r_value = cache != nullptr ? cache->compositor_type : kQVCompositorNone;
}

// "opengl" asks for the dynamic kind where it exists, else the static one;
// this build composites in software only.
void SetCompositorType(QVExecContext& context, const QVPropertyTarget& target, uint32_t value)
{
    constexpr bool kDynamicOpenGLSupported = false;
    // The general name is narrowed before the check below, so "opengl" becomes the static kind and
    // is then refused like it. The error comes before the stack is touched, so a cache it already
    // has stays.
    if (value == kQVCompositorOpenGL)
        value = kDynamicOpenGLSupported ? kQVCompositorDynamicOpenGL : kQVCompositorStaticOpenGL;
    if (value != kQVCompositorNone && value != kQVCompositorSoftware)
        return context.Throw(kQVExecErrorUnsupportedCompositor);
    StackOf(target).SetCompositorType(value);
}

void GetCompositorCacheLimit(QVExecContext&, const QVPropertyTarget& target, uint32_t*& r_value)
{
    const QVStackTileCache* cache = StackOf(target).GetTileCache();
    // The limit is kept with the cache, so without one there is nothing to report.
    if (cache == nullptr) {
        r_value = nullptr;
        return;
    }
    *r_value = cache->cache_limit;
}

void SetCompositorCacheLimit(QVExecContext& context, const QVPropertyTarget& target, const uint32_t* value)
{
    if (value == nullptr) return context.Throw(kQVExecErrorBadSettingValue);
    // A stack without a tile cache ignores the value, so the cache has to be turned on first.
    StackOf(target).SetCompositorCacheLimit(*value);
}

void GetCompositorTileSize(QVExecContext&, const QVPropertyTarget& target, uint32_t*& r_value)
{
    const QVStackTileCache* cache = StackOf(target).GetTileCache();
    if (cache == nullptr) {
        r_value = nullptr;
        return;
    }
    *r_value = cache->tile_size;
}

void SetCompositorTileSize(QVExecContext& context, const QVPropertyTarget& target, const uint32_t* value)
{
    if (value == nullptr) return context.Throw(kQVExecErrorBadSettingValue);
    // Valid sizes are the powers of two from 16 to 256. 64 passes, as 64 & 63 is 0; 48 fails, as
    // 48 & 47 is 32. The check runs even when there is no cache to take the size.
    if (!QVStack::IsValidTileSize(*value)) return context.Throw(kQVExecErrorBadTileSize);
    StackOf(target).SetCompositorTileSize(*value);
}

void GetDeferScreenUpdates(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = StackOf(target).GetDeferScreenUpdates();
}

void GetEffectiveDeferScreenUpdates(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    QVStack& stack = StackOf(target);
    // Deferring needs a tile cache to act on. The plain getter still reports the stored setting
    // when there is none.
    r_value = stack.GetDeferScreenUpdates() && stack.GetTileCache() != nullptr;
}

void SetDeferScreenUpdates(QVExecContext&, const QVPropertyTarget& target, bool value)
{
    StackOf(target).SetDeferScreenUpdates(value);
}

// -- The document and invisible objects.

void GetDocumentFilename(QVExecContext&, const QVPropertyTarget& target, QVStringRef& r_value)
{
    r_value = Retained(StackOf(target).GetDocumentFilename());
}

// Empty text is kept as it is; other text is stored as the path it
// resolves to.
void SetDocumentFilename(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value)
{
    QVStack& stack = StackOf(target);
    if (QVStringGetLength(value) == 0) return stack.SetDocumentFilename(value);
    QVAutoString resolved;
    // A path that cannot be resolved raises the error before anything is stored, so the earlier
    // file name survives.
    if (!QVServicesResolvePath(value, resolved.Out()))
        return context.Throw(kQVExecErrorUnresolvedDocumentPath);
    // The stack takes its own reference, so the local string may be released on return.
    stack.SetDocumentFilename(resolved);
}

void GetShowInvisibles(QVExecContext&, const QVPropertyTarget& target, bool*& r_value)
{
    QVStackInvisibles mode = StackOf(target).GetShowInvisiblesMode();
    // Null stands for following the global setting, and the setter reads null the same way, so a
    // value read here can be written back unchanged.
    if (mode == QVStackInvisibles::FollowGlobal) {
        r_value = nullptr;
        return;
    }
    *r_value = mode == QVStackInvisibles::Shown;
}

void GetEffectiveShowInvisibles(QVExecContext&, const QVPropertyTarget& target, bool& r_value)
{
    r_value = StackOf(target).ShowsInvisibles();
}

void SetShowInvisibles(QVExecContext&, const QVPropertyTarget& target, const bool* value)
{
    QVStackInvisibles mode = value == nullptr ? QVStackInvisibles::FollowGlobal
        : *value                              ? QVStackInvisibles::Shown
                                              : QVStackInvisibles::Hidden;
    // The stack redraws only if what it shows changes: going from following the global to Shown
    // while the global is on redraws nothing.
    StackOf(target).SetShowInvisiblesMode(mode);
}

} // namespace qv_stack_rows
