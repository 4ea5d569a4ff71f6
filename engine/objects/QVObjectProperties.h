// The object base's property table, which every class's table chains to,
// the tables of the stack, card and group classes (their own rows come with
// those classes; for now each answers the base's), and the value types the
// base's rows define: layers, shadows and text styles.
#pragma once

#include "QVPropertyTypes.h"
#include "QVTextStyle.h"

#include <stdint.h>

extern const QVPropertyTable kQVObjectPropertyTable;
extern const QVPropertyTable kQVStackPropertyTable;
extern const QVPropertyTable kQVCardPropertyTable;
extern const QVPropertyTable kQVControlPropertyTable;
extern const QVPropertyTable kQVGroupPropertyTable;

// The number of rows of the object base's table.
constexpr uint32_t kQVObjectPropertyRowCount = 157;

extern const QVCustomTypeDescriptor kQVLayerType;
extern const QVCustomTypeDescriptor kQVNamedColorType;
extern const QVCustomTypeDescriptor kQVShadowType;
extern const QVCustomTypeDescriptor kQVTextStyleType;
// The controls' margins (one value, or left, top, right, bottom) and layer
// modes (static, dynamic, scrolling, container).
extern const QVCustomTypeDescriptor kQVMarginsType;
extern const QVEnumDescriptor kQVLayerModeType;
extern const QVEnumDescriptor kQVTextAlignType;
extern const QVEnumDescriptor kQVInkNamesType;
extern const QVEnumDescriptor kQVEncodingType;
extern const QVEnumDescriptor kQVThemeType;
extern const QVEnumDescriptor kQVControlTypeType;
extern const QVEnumDescriptor kQVScriptStatusType;

// The "properties" array: the object type's list of properties (effective
// values for the effective form), and setting many properties at once.
void QVObjectGetPropertiesArray(
    QVExecContext& context, const QVPropertyTarget& target, QVArrayRef& r_value);
void QVObjectGetEffectivePropertiesArray(
    QVExecContext& context, const QVPropertyTarget& target, QVArrayRef& r_value);
void QVObjectSetPropertiesArray(
    QVExecContext& context, const QVPropertyTarget& target, QVArrayRef array);

// The eight colour and pattern slots (0 foreground to 7 focus): a slot's
// colour (the empty name for an unset plain slot), its pixel (0 when unset),
// its pattern id (none when unset), and the eight-line lists of them.
void QVObjectGetColorOfSlot(QVExecContext& context, const QVPropertyTarget& target, uint32_t slot,
    bool effective, void* r_value);
void QVObjectSetColorOfSlot(
    QVExecContext& context, const QVPropertyTarget& target, uint32_t slot, const void* value);
void QVObjectGetPixelOfSlot(QVExecContext& context, const QVPropertyTarget& target, uint32_t slot,
    bool effective, uint32_t& r_pixel);
void QVObjectSetPixelOfSlot(
    QVExecContext& context, const QVPropertyTarget& target, uint32_t slot, const uint32_t* pixel);
void QVObjectGetPatternOfSlot(QVExecContext& context, const QVPropertyTarget& target,
    uint32_t slot, bool effective, uint32_t*& r_id);
void QVObjectSetPatternOfSlot(
    QVExecContext& context, const QVPropertyTarget& target, uint32_t slot, const uint32_t* id);
void QVObjectGetColorList(
    QVExecContext& context, const QVPropertyTarget& target, bool effective, QVStringRef& r_value);
void QVObjectSetColorList(QVExecContext& context, const QVPropertyTarget& target, QVStringRef value);
void QVObjectGetPatternList(
    QVExecContext& context, const QVPropertyTarget& target, bool effective, QVStringRef& r_value);
void QVObjectSetPatternList(
    QVExecContext& context, const QVPropertyTarget& target, QVStringRef value);
