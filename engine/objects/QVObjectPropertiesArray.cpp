// The "properties" array of an object: reading answers one fixed list of
// properties for each object type, keyed by property name; writing applies
// the keys that must come first in a fixed order (the lock, the rectangle
// and size, the style, ... the patterns), then every other property the
// array names. A property that cannot be read is left out, and one that
// cannot be set does not stop the others.

#include "QVObjectProperties.h"

#include "QVEngineGlobals.h"
#include "QVExecContext.h"
#include "QVKeywordEntry.h"
#include "QVKeywordTables.h"
#include "QVPropertyIds.h"
#include "QVScriptPoint.h"

#include "QVObject.h"

#include "QVArray.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <cstring>

namespace {

// One row of the type table: GetArray finds it through ListOf and walks its keys. The count is
// stored beside the pointer because a pointer to the first key no longer knows the length of its
// array.
struct PropertiesList {
    uint32_t type;
    const char* const* keys;
    uint32_t count;
};

// Takes the array by reference so that its length is deduced at compile time; a plain pointer does
// not compile here. A key added to a list is therefore counted without touching the table of
// lists.
template <size_t N> constexpr uint32_t CountOf(const char* const (&)[N])
{
    return uint32_t(N);
}

// Each key is stored in the answer exactly as spelled here, and is resolved through the keyword
// table when read. A key that does not resolve to a single property word is skipped without an
// error, so a misspelling shows only as a missing entry.
const char* const kStackKeys[] = {
    "altId",
    "alwaysBuffer",
    "backColor",
    "backPattern",
    "behavior",
    "blendLevel",
    "borderColor",
    "borderPattern",
    "bottomColor",
    "bottomPattern",
    "cantAbort",
    "cantDelete",
    "cantModify",
    "decorations",
    "destroyStack",
    "destroyWindow",
    "dynamicPaths",
    "editMenus",
    "externals",
    "fileName",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "formatForPrinting",
    "fullscreen",
    "fullscreenmode",
    "hcAddressing",
    "hiliteColor",
    "hilitePattern",
    "icon",
    "iconic",
    "id",
    "linkColor",
    "linkHiliteColor",
    "linkVisitedColor",
    "liveResizing",
    "maxHeight",
    "maxWidth",
    "menubar",
    "metal",
    "minHeight",
    "minWidth",
    "name",
    "rect",
    "resizable",
    "scalefactor",
    "shadow",
    "shadowColor",
    "shadowPattern",
    "shadowOffset",
    "showInvisibles",
    "startUpIconic",
    "style",
    "stackFiles",
    "systemWindow",
    "textFont",
    "textSize",
    "textStyle",
    "title",
    "topColor",
    "topPattern",
    "underlineLinks",
    "visible",
    "windowManagerPlace",
    "windowShape",
};
const char* const kAudioClipKeys[] = {
    "altID",
    "id",
    "name",
    "playLoudness",
};
const char* const kVideoClipKeys[] = {
    "altID",
    "dontRefresh",
    "frameRate",
    "id",
    "name",
    "playLoudness",
    "scale",
};
// A card has no rect or visible key, so an array read from one carries no geometry. Its pattern
// keys are written in the order of kFirstKeys, not in the order of this list.
const char* const kCardKeys[] = {
    "altId",
    "backColor",
    "backPattern",
    "behavior",
    "borderColor",
    "borderPattern",
    "borderWidth",
    "bottomColor",
    "bottomPattern",
    "blendLevel",
    "cantDelete",
    "defaultButton",
    "dontSearch",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "hiliteColor",
    "hilitePattern",
    "id",
    "ink",
    "layer",
    "mark",
    "name",
    "shadowColor",
    "shadowPattern",
    "shadowOffset",
    "showBorder",
    "textFont",
    "textSize",
    "textStyle",
    "threeD",
    "topColor",
    "topPattern",
};
const char* const kGroupKeys[] = {
    "altId",
    "backColor",
    "backPattern",
    "backgroundBehavior",
    "behavior",
    "blendLevel",
    "borderColor",
    "borderPattern",
    "borderWidth",
    "bottomColor",
    "bottomPattern",
    "boundingRect",
    "cantDelete",
    "cantSelect",
    "clipsToRect",
    "colorOverlay",
    "disabled",
    "dontSearch",
    "dropShadow",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "hiliteColor",
    "hilitedButton",
    "hilitePattern",
    "hScroll",
    "hScrollbar",
    "id",
    "ink",
    "innerGlow",
    "innerShadow",
    "layer",
    "layerMode",
    "lockLoc",
    "margins",
    "name",
    "outerGlow",
    "opaque",
    "radioBehavior",
    "rect",
    "selectGroupedControls",
    "scrollbarWidth",
    "shadowColor",
    "shadowPattern",
    "shadowOffset",
    "sharedBehavior",
    "showBorder",
    "showFocusBorder",
    "showName",
    "tabGroupBehavior",
    "textFont",
    "textSize",
    "textStyle",
    "threeD",
    "topColor",
    "topPattern",
    "traversalOn",
    "unboundedHScroll",
    "unboundedVScroll",
    "label",
    "toolTip",
    "visible",
    "vScroll",
    "vScrollbar",
};
// When an array read from a button is written back, lockLoc and rect go first, then style,
// textSize, text and menuHistory, then the patterns; label, icon and the rest follow in the second
// pass.
const char* const kButtonKeys[] = {
    "accelKey",
    "accelMods",
    "accelText",
    "altId",
    "armed",
    "armedIcon",
    "armBorder",
    "armFill",
    "autoArm",
    "autoHilite",
    "backColor",
    "backPattern",
    "behavior",
    "blendLevel",
    "borderColor",
    "borderPattern",
    "borderWidth",
    "bottomColor",
    "bottomPattern",
    "cantSelect",
    "colorOverlay",
    "default",
    "disabled",
    "disabledIcon",
    "dropShadow",
    "family",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "hilited",
    "hiliteBorder",
    "hiliteColor",
    "hiliteFill",
    "hiliteIcon",
    "hilitePattern",
    "hoverIcon",
    "icon",
    "iconGravity",
    "id",
    "ink",
    "innerGlow",
    "innerShadow",
    "label",
    "labelWidth",
    "layer",
    "layerMode",
    "lockLoc",
    "margins",
    "menuHistory",
    "menuLines",
    "menuMouseButton",
    "menuMode",
    "menuName",
    "mnemonic",
    "name",
    "outerGlow",
    "opaque",
    "rect",
    "shadow",
    "shadowColor",
    "shadowOffset",
    "shadowPattern",
    "sharedHilite",
    "showBorder",
    "showFocusBorder",
    "showHilite",
    "showIcon",
    "showName",
    "style",
    "textAlign",
    "textFont",
    "textSize",
    "textStyle",
    "threeD",
    "titleWidth",
    "topColor",
    "topPattern",
    "traversalOn",
    "text",
    "toolTip",
    "visible",
    "visitedIcon",
};
// Of these, style is written in the first pass, while startValue, endValue and thumbPosition are
// left to the second, where the order among them is whatever the array's iteration gives.
const char* const kScrollbarKeys[] = {
    "altId",
    "backColor",
    "backPattern",
    "behavior",
    "blendLevel",
    "borderColor",
    "borderPattern",
    "borderWidth",
    "bottomColor",
    "bottomPattern",
    "cantSelect",
    "colorOverlay",
    "disabled",
    "dropShadow",
    "endValue",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "hiliteColor",
    "hilitePattern",
    "id",
    "ink",
    "innerGlow",
    "innerShadow",
    "layer",
    "layerMode",
    "lineInc",
    "lockLoc",
    "name",
    "numberFormat",
    "outerGlow",
    "opaque",
    "pageInc",
    "rect",
    "shadowColor",
    "shadowPattern",
    "shadowOffset",
    "showBorder",
    "showFocusBorder",
    "showValue",
    "startValue",
    "style",
    "textFont",
    "textSize",
    "textStyle",
    "threeD",
    "thumbPosition",
    "toolTip",
    "topColor",
    "topPattern",
    "traversalOn",
    "visible",
    "thumbSize",
};
// Writing sets fileName in the first pass, so startTime, endTime and playSelection reach the
// player after its file has been named.
const char* const kPlayerKeys[] = {
    "altId",
    "alwaysBuffer",
    "backColor",
    "backPattern",
    "behavior",
    "blendLevel",
    "borderColor",
    "borderPattern",
    "borderWidth",
    "bottomColor",
    "bottomPattern",
    "callbacks",
    "cantSelect",
    "colorOverlay",
    "disabled",
    "dropShadow",
    "endTime",
    "fileName",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "hiliteColor",
    "hilitePattern",
    "id",
    "ink",
    "innerGlow",
    "innerShadow",
    "layer",
    "layerMode",
    "lockLoc",
    "looping",
    "name",
    "outerGlow",
    "opaque",
    "playRate",
    "playSelection",
    "rect",
    "shadowColor",
    "shadowPattern",
    "shadowOffset",
    "showBadge",
    "showBorder",
    "showController",
    "showFocusBorder",
    "showSelection",
    "startTime",
    "textFont",
    "textSize",
    "textStyle",
    "threeD",
    "toolTip",
    "topColor",
    "topPattern",
    "traversalOn",
    "visible",
};
// An image lists both fileName and text. On writing, fileName is applied before text, and an empty
// fileName is normally dropped by SetOne.
const char* const kImageKeys[] = {
    "altId",
    "angle",
    "alwaysBuffer",
    "backColor",
    "backPattern",
    "behavior",
    "blendLevel",
    "borderColor",
    "borderPattern",
    "borderWidth",
    "bottomColor",
    "bottomPattern",
    "cantSelect",
    "centerRect",
    "colorOverlay",
    "constantMask",
    "currentFrame",
    "disabled",
    "dontDither",
    "dropShadow",
    "fileName",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "hiliteColor",
    "hilitePattern",
    "hotSpot",
    "id",
    "ink",
    "innerGlow",
    "innerShadow",
    "layer",
    "layerMode",
    "lockLoc",
    "name",
    "outerGlow",
    "opaque",
    "palindromeFrames",
    "rect",
    "repeatCount",
    "resizeQuality",
    "shadowColor",
    "shadowPattern",
    "shadowOffset",
    "showBorder",
    "showFocusBorder",
    "text",
    "threeD",
    "topColor",
    "topPattern",
    "traversalOn",
    "toolTip",
    "visible",
    "xHot",
    "yHot",
};
// Both rect and points are read. On writing, rect belongs to the first pass and points to the
// second, so the points are applied after the rectangle.
const char* const kGraphicKeys[] = {
    "altId",
    "angle",
    "antialiased",
    "arcAngle",
    "arrowSize",
    "backColor",
    "backPattern",
    "behavior",
    "blendLevel",
    "borderColor",
    "borderPattern",
    "borderWidth",
    "bottomColor",
    "bottomPattern",
    "cantSelect",
    "colorOverlay",
    "dashes",
    "disabled",
    "dontResize",
    "dropShadow",
    "endArrow",
    "filled",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "hiliteColor",
    "hilitePattern",
    "id",
    "ink",
    "innerGlow",
    "innerShadow",
    "label",
    "layer",
    "layerMode",
    "lineSize",
    "lockLoc",
    "margins",
    "markerDrawn",
    "markerFilled",
    "markerPoints",
    "name",
    "points",
    "polySides",
    "outerGlow",
    "opaque",
    "rect",
    "roundEnds",
    "roundRadius",
    "shadowColor",
    "shadowPattern",
    "shadowOffset",
    "showBorder",
    "showFocusBorder",
    "showName",
    "startArrow",
    "style",
    "textFont",
    "textSize",
    "textStyle",
    "threeD",
    "topColor",
    "topPattern",
    "traversalOn",
    "toolTip",
    "visible",
    "markerLineSize",
    "startAngle",
    "fillRule",
    "fillGradient",
    "strokeGradient",
    "editMode",
    "capStyle",
    "joinStyle",
    "miterLimit",
};
const char* const kEpsKeys[] = {
    "altId",
    "backColor",
    "backPattern",
    "behavior",
    "blendLevel",
    "borderColor",
    "borderPattern",
    "borderWidth",
    "bottomColor",
    "bottomPattern",
    "boundingBox",
    "cantSelect",
    "currentPage",
    "disabled",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "hiliteColor",
    "hilitePattern",
    "id",
    "ink",
    "layer",
    "lockLoc",
    "name",
    "opaque",
    "pageCount",
    "postScript",
    "prolog",
    "rect",
    "retainImage",
    "retainPostScript",
    "scale",
    "scaleIndependently",
    "shadowColor",
    "shadowPattern",
    "showBorder",
    "showFocusBorder",
    "threeD",
    "toolTip",
    "topColor",
    "topPattern",
    "traversalOn",
    "visible",
    "xExtent",
    "xOffset",
    "xScale",
    "yExtent",
    "yOffset",
    "xScale",
    "yScale",
};
const char* const kColorPaletteKeys[] = {
    "name",
    "id",
    "selectedColor",
    "rect",
};
// The content of a field is read as htmlText; there is no plain text key. Writing such an array
// back therefore restores the content through htmlText, after style, textSize and listBehavior
// have been set.
const char* const kFieldKeys[] = {
    "altId",
    "autoHilite",
    "autoTab",
    "backColor",
    "backPattern",
    "behavior",
    "blendLevel",
    "borderColor",
    "borderPattern",
    "borderWidth",
    "bottomColor",
    "bottomPattern",
    "cantSelect",
    "colorOverlay",
    "cursorMovement",
    "disabled",
    "dontSearch",
    "dontWrap",
    "dropShadow",
    "firstIndent",
    "fixedLineHeight",
    "focusColor",
    "focusPattern",
    "foreColor",
    "forePattern",
    "hGrid",
    "hiliteColor",
    "hilitedLines",
    "hilitePattern",
    "hScroll",
    "hScrollbar",
    "htmlText",
    "id",
    "ink",
    "innerGlow",
    "innerShadow",
    "layer",
    "layerMode",
    "listBehavior",
    "lockLoc",
    "lockText",
    "margins",
    "multipleHilites",
    "name",
    "noncontiguousHilites",
    "outerGlow",
    "opaque",
    "rect",
    "scrollbarWidth",
    "shadow",
    "shadowColor",
    "shadowOffset",
    "shadowPattern",
    "sharedText",
    "showBorder",
    "showFocusBorder",
    "showLines",
    "style",
    "tabStops",
    "textAlign",
    "textDirection",
    "textFont",
    "textHeight",
    "textSize",
    "textStyle",
    "threeD",
    "threeDHilite",
    "toggleHilites",
    "topColor",
    "topPattern",
    "toolTip",
    "traversalOn",
    "vGrid",
    "visible",
    "vScroll",
    "vScrollbar",
};
// The numbers must equal what GetType answers for each kind of object. A type without a row has no
// list, and GetArray then answers null instead of an array; widgets need no row because they are
// handled before the lookup.
const PropertiesList kPropertiesLists[] = {
    { 41, kStackKeys, CountOf(kStackKeys) },
    { 43, kAudioClipKeys, CountOf(kAudioClipKeys) },
    { 44, kVideoClipKeys, CountOf(kVideoClipKeys) },
    { 46, kCardKeys, CountOf(kCardKeys) },
    { 48, kGroupKeys, CountOf(kGroupKeys) },
    { 50, kButtonKeys, CountOf(kButtonKeys) },
    { 52, kScrollbarKeys, CountOf(kScrollbarKeys) },
    { 53, kPlayerKeys, CountOf(kPlayerKeys) },
    { 54, kImageKeys, CountOf(kImageKeys) },
    { 55, kGraphicKeys, CountOf(kGraphicKeys) },
    { 56, kEpsKeys, CountOf(kEpsKeys) },
    { 58, kColorPaletteKeys, CountOf(kColorPaletteKeys) },
    { 60, kFieldKeys, CountOf(kFieldKeys) },
};

// The keys applied first when the array is set, in this order, with the
// property each names.
struct FirstKey {
    // The spelling looked up in the array. Several spellings may share an id: with both
    // "rectangle" and "rect" present, property 263 is set twice and the later row, "rect", has the
    // last word.
    const char* key;
    // Must be the id the keyword table gives for the same word. With a different id the second
    // pass would not recognise the property as done and would apply it again.
    uint32_t id;
};
// Later rows override earlier ones where they touch the same state: width and height come after
// the rectangle, and the single patterns come before "patterns". The table also decides what the
// second pass skips, by id and not by spelling, so every spelling that resolves to one of these
// ids needs its own row to be applied at all.
const FirstKey kFirstKeys[] = {
    { "lockLocation", 259 },
    { "lockLoc", 259 },
    { "rectangle", 263 },
    { "rect", 263 },
    { "width", 273 },
    { "height", 256 },
    { "style", 459 },
    { "textSize", 299 },
    { "fileName", 309 },
    { "listBehavior", 570 },
    { "htmlText", 573 },
    { "text", 571 },
    { "menuHistory", 481 },
    { "forePattern", 247 },
    { "foregroundPattern", 247 },
    { "textPattern", 247 },
    { "thumbPattern", 247 },
    { "backPattern", 248 },
    { "backgroundPattern", 248 },
    { "fillPat", 248 },
    { "hilitePattern", 249 },
    { "markerPattern", 249 },
    { "thirdPattern", 249 },
    { "borderPattern", 250 },
    { "topPattern", 251 },
    { "bottomPattern", 252 },
    { "shadowPattern", 253 },
    { "focusPattern", 254 },
    { "patterns", 255 },
};

// Tested against the flags of an image in SetOne: with this bit set, an empty fileName is passed
// on to the object instead of being dropped.
constexpr uint32_t kImageFlagKeepsFileName = 1u << 16;
// The same id as the "fileName" row of kFirstKeys; the two have to change together, or SetOne no
// longer recognises the property.
constexpr uint32_t kFileNameProperty = 309;

// Compares ids so that a synonym counts as handled too: "foregroundPattern" and "forePattern" both
// resolve to 247, and neither is applied again in the second pass.
bool IsFirstKeyId(uint32_t id)
{
    for (const FirstKey& first : kFirstKeys)
        if (first.id == id) return true;
    return false;
}

// The id of the one property word the text is, or false.
bool PropertyIdOfText(QVStringRef text, uint32_t& r_id)
{
    // The text is read with the script tokenizer and the factor keyword table, so a key names the
    // same property here as the word does in a script. The first token must be a word and its
    // entry a property; other kinds of factor are refused.
    QVScriptPoint point(text);
    QVTokenType type;
    const QVKeywordEntry* entry = nullptr;
    if (point.NextToken(type) != kQVParseNormal || type != kQVTokenTypeWord
        || point.LookupKeyword(kQVKeywordTableFactor, entry) != kQVParseNormal
        || entry->type != kQVFactorTypeProperty)
        return false;
    // Written before the last check, so r_id may have changed even when the answer is false;
    // callers use it only after a true answer.
    r_id = entry->id;
    // A further token means the text is more than one word. "textSize" ends here and is accepted,
    // while "textSize 12" still yields a token and is refused.
    return point.NextToken(type) != kQVParseNormal;
}

// Wraps the C string in a temporary string for PropertyIdOfText and releases it whether or not the
// word was found. Failing to create the string counts as not found.
bool PropertyIdOfKey(const char* key, uint32_t& r_id)
{
    QVStringRef text = nullptr;
    if (!QVStringCreateWithCString(key, &text)) return false;
    bool found = PropertyIdOfText(text, r_id);
    QVValueRelease(text);
    return found;
}

// The answer points into the static table and must not be freed; null means that the type has no
// row.
const PropertiesList* ListOf(uint32_t type)
{
    for (const PropertiesList& list : kPropertiesLists)
        if (list.type == type) return &list;
    return nullptr;
}

// On success r_value holds a reference the caller must release. It stays null for a type without a
// list, where no error is raised, and when the array cannot be created, where out of memory is
// thrown.
void GetArray(QVExecContext& context, const QVPropertyTarget& target, bool effective,
    QVArrayRef& r_value)
{
    QVObject& object = *target.object;
    uint32_t type = object.GetType();
    r_value = nullptr;
    if (type == kQVObjectTypeWidget) {
        // The empty array is a shared constant, so it is retained: the caller releases its result
        // in the same way for a widget as for an array built below.
        r_value = static_cast<QVArrayRef>(QVValueRetain(kQVEmptyArray));
        return;
    }
    const PropertiesList* list = ListOf(type);
    if (list == nullptr) return;
    QVArrayRef array = nullptr;
    if (!QVArrayCreateMutable(&array)) {
        context.ThrowOutOfMemory();
        return;
    }
    bool clip = type == kQVObjectTypeAudioClip || type == kQVObjectTypeVideoClip;
    // Errors of the properties an object does not have are not reported.
    QVSpeculativeParse quiet;
    // Walks the list from its last key to its first. The test compares before it decrements, so a
    // count of 4 visits 3, 2, 1 and 0, and a count of 0 visits nothing although the index is
    // unsigned.
    for (uint32_t index = list->count; index-- > 0;) {
        const char* key = list->keys[index];
        uint32_t id = 0;
        // The name bypasses the keyword lookup because the property behind it depends on the type:
        // audio and video clips answer kQVPropertyName, other objects kQVPropertyShortName.
        if (std::strcmp(key, "name") == 0)
            id = clip ? kQVPropertyName : kQVPropertyShortName;
        else if (!PropertyIdOfKey(key, id))
            continue;
        QVExecValue value = QVExecValueMakeNone();
        // Saved before each read, so that a failing property can be undone without losing the
        // status the context had before it.
        QVExecStatus status = context.GetStatus();
        bool got = object.GetProp(context, target.partId, id, nullptr, effective, value);
        QVValueRef plain = nullptr;
        // The conversion is tried only on a value that was read without an error. If any of the
        // three tests fails, the other branch releases the value and restores the status, and the
        // key is left out.
        if (got && !context.HasError() && context.ExecValueToValue(value, plain)) {
            QVNameRef name = QVNAME(key);
            QVArrayStoreValue(array, false, name, plain);
        } else {
            QVExecValueRelease(value);
            context.SetStatus(status);
        }
        // Released whether or not it was stored, so the array has to hold its own reference. It is
        // null when the read failed or the conversion produced nothing.
        if (plain != nullptr) QVValueRelease(plain);
    }
    r_value = array;
}

// Sets one property for both passes of QVObjectSetPropertiesArray. The result of SetProp is not
// examined, so the caller never learns that a property was refused.
void SetOne(QVExecContext& context, const QVPropertyTarget& target, uint32_t id, QVValueRef value)
{
    QVObject& object = *target.object;
    // An empty fileName is not passed to an image unless bit 16 of its flags is set: with flags of
    // 0 the call returns here, with 0x10000 it goes on to SetProp. Other object types receive the
    // empty name.
    if (id == kFileNameProperty && object.GetType() == kQVObjectTypeImage
        && QVStringGetLength(static_cast<QVStringRef>(value)) == 0
        && (object.GetFlags() & kImageFlagKeepsFileName) == 0)
        return;
    // The value belongs to the array, so it is retained before being handed over; SetProp gets a
    // reference of its own and the array's stays intact.
    QVExecValue incoming = QVExecValueFromValue(QVValueRetain(value));
    object.SetProp(context, target.partId, id, nullptr, false, incoming);
    // Clears whatever SetProp left in the context, so that the next property starts from a normal
    // status.
    context.SetStatus(kQVExecStatusNormal);
}

} // namespace

// Reads with effective false, which is handed to GetProp for each key of the list.
void QVObjectGetPropertiesArray(
    QVExecContext& context, const QVPropertyTarget& target, QVArrayRef& r_value)
{
    GetArray(context, target, false, r_value);
}

// The same walk with effective true, so the keys are identical and only the values GetProp answers
// can differ.
void QVObjectGetEffectivePropertiesArray(
    QVExecContext& context, const QVPropertyTarget& target, QVArrayRef& r_value)
{
    GetArray(context, target, true, r_value);
}

void QVObjectSetPropertiesArray(
    QVExecContext& context, const QVPropertyTarget& target, QVArrayRef array)
{
    // Lives until the function returns, so it covers both passes.
    QVSpeculativeParse quiet;
    // Loops over the table and not over the array, which makes the order independent of how the
    // array stores its keys. An array with "height", "rect" and "style" is applied as rect,
    // height, style.
    for (const FirstKey& first : kFirstKeys) {
        QVValueRef value = nullptr;
        if (QVArrayFetchValue(array, false, QVNAME(first.key), &value))
            SetOne(context, target, first.id, value);
    }
    // Zero starts the iteration from the beginning; QVArrayIterate then keeps its position here
    // between calls, so it must not be changed inside the loop.
    uintptr_t iterator = 0;
    QVNameRef key = nullptr;
    QVValueRef value = nullptr;
    while (QVArrayIterate(array, &iterator, &key, &value)) {
        uint32_t id = 0;
        // Skips keys that are not a single property word, the id, which is read into the array but
        // never written from it, and the properties the first pass owns. With "id", "rect" and
        // "layer" in the array, only layer is set here.
        if (!PropertyIdOfText(QVNameGetString(key), id) || id == kQVPropertyId || IsFirstKeyId(id))
            continue;
        SetOne(context, target, id, value);
    }
    // SetOne already resets the status after each property; this also covers an array from which
    // nothing was set, so the caller always gets a normal status back.
    context.SetStatus(kQVExecStatusNormal);
}
