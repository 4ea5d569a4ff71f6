// The accessors of the stack's property rows for its settings (links,
// invisibles, the compositor, the menubar, the window shape, the screen and
// the document file) and its family (mainStack, substacks): the rows are in
// the stack's table in QVStackProperties.cpp.
#pragma once

#include "QVPropertyTypes.h"

namespace qv_stack_rows {

// The value is data and not a string, for reading as well as for writing, so a caller holding a
// string has to convert it before it reaches this pair.
void GetUnicodeLabel(QVExecContext& context, const QVPropertyTarget& target, QVDataRef& r_value);
void SetUnicodeLabel(QVExecContext& context, const QVPropertyTarget& target, QVDataRef value);

// The new owner is given as a string, while GetMainStackLongId reports through a pointer to a
// string, so the two do not form a pair with matching types.
void SetMainStack(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value);
// There is one pointer and no count, so this is at most a single string that may be null, not an
// array of stack names.
void SetSubstacks(QVExecContext& context, const QVPropertyTarget& target, const QVStringRef* value);
// The result is a reference to a pointer, so its type leaves room for no value at all; check it
// for null before reading the string.
void GetMainStackLongId(
    QVExecContext& context, const QVPropertyTarget& target, QVStringRef*& r_value);
void GetLockScreen(QVExecContext& context, const QVPropertyTarget& target, bool& r_value);
void SetLockScreen(QVExecContext& context, const QVPropertyTarget& target, bool value);
void GetMenubar(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value);
void SetMenubar(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value);
void GetEditMenus(QVExecContext& context, const QVPropertyTarget& target, bool& r_value);
void SetEditMenus(QVExecContext& context, const QVPropertyTarget& target, bool value);

// The link colours by slot (0 link, 1 hilite, 2 visited), own or effective.
template <uint32_t Slot, bool Effective>
void GetLinkColor(QVExecContext& context, const QVPropertyTarget& target, void* r_value);
// The slot is fixed at compile time, so each colour has its own function address for a table row:
// SetLinkColor<1> writes the hilite colour. There is no Effective parameter because only reading
// distinguishes the two forms. The bodies are not in this header, so the instantiations in use
// must be made where the templates are defined.
template <uint32_t Slot>
void SetLinkColor(QVExecContext& context, const QVPropertyTarget& target, const void* value);
// The own value goes through a pointer, which can be null, while the effective getter fills in a
// plain bool and so has to settle on true or false.
void GetUnderlineLinks(QVExecContext& context, const QVPropertyTarget& target, bool*& r_value);
void GetEffectiveUnderlineLinks(QVExecContext& context, const QVPropertyTarget& target, bool& r_value);
void SetUnderlineLinks(QVExecContext& context, const QVPropertyTarget& target, const bool* value);

void GetWindowShape(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_value);
void SetWindowShape(QVExecContext& context, const QVPropertyTarget& target, uint32_t value);
void GetScreen(QVExecContext& context, const QVPropertyTarget& target, int32_t& r_value);
void GetModifiedMark(QVExecContext& context, const QVPropertyTarget& target, bool& r_value);
void SetModifiedMark(QVExecContext& context, const QVPropertyTarget& target, bool value);
void GetIgnoreMouseEvents(QVExecContext& context, const QVPropertyTarget& target, bool& r_value);
void SetIgnoreMouseEvents(QVExecContext& context, const QVPropertyTarget& target, bool value);

void GetAcceleratedRendering(QVExecContext& context, const QVPropertyTarget& target, bool& r_value);
void SetAcceleratedRendering(QVExecContext& context, const QVPropertyTarget& target, bool value);
// A const at namespace scope is private to its source file by default; extern gives this
// descriptor one definition that other files can share.
extern const QVEnumDescriptor kCompositorTypeType;
void GetCompositorType(QVExecContext& context, const QVPropertyTarget& target, uint32_t& r_value);
void SetCompositorType(QVExecContext& context, const QVPropertyTarget& target, uint32_t value);
// The limit and the tile size below travel as pointers in both directions, so null is a value that
// the code behind them has to expect.
void GetCompositorCacheLimit(QVExecContext& context, const QVPropertyTarget& target, uint32_t*& r_value);
void SetCompositorCacheLimit(QVExecContext& context, const QVPropertyTarget& target, const uint32_t* value);
void GetCompositorTileSize(QVExecContext& context, const QVPropertyTarget& target, uint32_t*& r_value);
void SetCompositorTileSize(QVExecContext& context, const QVPropertyTarget& target, const uint32_t* value);
// The own value is a plain bool here, unlike underlineLinks and showInvisibles, so this getter has
// no way to report an unset state.
void GetDeferScreenUpdates(QVExecContext& context, const QVPropertyTarget& target, bool& r_value);
void GetEffectiveDeferScreenUpdates(QVExecContext& context, const QVPropertyTarget& target, bool& r_value);
void SetDeferScreenUpdates(QVExecContext& context, const QVPropertyTarget& target, bool value);

void GetDocumentFilename(QVExecContext& context, const QVPropertyTarget& target, QVStringRef& r_value);
void SetDocumentFilename(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value);
void GetShowInvisibles(QVExecContext& context, const QVPropertyTarget& target, bool*& r_value);
void GetEffectiveShowInvisibles(QVExecContext& context, const QVPropertyTarget& target, bool& r_value);
void SetShowInvisibles(QVExecContext& context, const QVPropertyTarget& target, const bool* value);

} // namespace qv_stack_rows
