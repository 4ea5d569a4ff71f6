// The part of every stack-file record that all objects share (id, name,
// flags, font, script, colours, patterns, rectangle, the optional look
// fields) and the base extension record, for every stack-file version.

#include "QVObject.h"

#include "QVAutoValue.h"
#include "QVByteStream.h"
#include "QVLogicalFontTable.h"
#include "QVObjectPlainRecord.h"
#include "QVObjectStream.h"
#include "QVParentScript.h"
#include "QVLayerServices.h"
#include "QVPropertySet.h"
#include "QVRecordReader.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"


#include "QVMemory.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <cstring>
#include <new>

QVPoint g_objectSaveOffset { 0, 0 };
uint32_t g_stackRecordFontIndex { 0 };

namespace {

// The set bits of each byte value: without a population-count instruction
// in the target, std::popcount is a library call, and every object read
// counts two masks.
constexpr auto kBitsOfByte = [] {
    struct Table {
        uint8_t counts[256];
    } table {};
    for (unsigned byte = 0; byte < 256; byte++)
        table.counts[byte] = uint8_t((byte & 1) + table.counts[byte >> 1]);
    return table;
}();

unsigned CountBitsOfByte(unsigned byte)
{
    return kBitsOfByte.counts[byte & 0xFFu];
}

// Bits of the second flag word.
enum : uint16_t {
    kSecondPatternCount = 0x000F,
    kSecondExtension = 0x0010,
    kSecondBlendLevel = 0x0020,
    kSecondFocusBorderHidden = 0x0040,
    kSecondLookKept = 0x0080,
    kSecondDeferredScript = 0x0100,
    kSecondCantSelect = 0x0200,
    kSecondInk = 0x0400,
    kSecondAltId = 0x0800,
    kSecondTooltip = 0x1000,
    kSecondShadowOffset = 0x2000,
    kSecondBorderWidth = 0x4000,
    kSecondPropertySets = 0x8000,
    // The bits that announce fields between the rectangle and the blend level.
    kSecondAnnounced = kSecondExtension | kSecondFocusBorderHidden | kSecondDeferredScript
        | kSecondCantSelect | kSecondInk | kSecondAltId | kSecondTooltip | kSecondShadowOffset
        | kSecondBorderWidth | kSecondPropertySets,
};

// Sections of the base extension record.
enum : uint32_t {
    kSectionPropertySets = 0x01,
    kSectionBehavior = 0x02,
    kSectionBitmapEffects = 0x04,
    kSectionLayerMode = 0x08,
    kSectionFontFlags = 0x10,
    kSectionTheme = 0x20,
};

constexpr uint32_t kLongestInlineScript = 65534;
constexpr uint32_t kCheckByteMix = 0x9E3779B9u;

// The theme and theme-class names by value.
const char* const kThemeNames[] = { "", "native", "legacy" };
const char* const kThemeClassNames[] = { "", "button", "checkbox", "radiobutton", "tabbutton",
    "tabpane", "label", "inputfield", "list", "menu", "menuitem", "optionmenu", "pulldownmenu",
    "combobox", "popupmenu", "progressbar", "richtext", "scrollbar", "slider", "spinarrows",
    "tooltip", "window", "messagebox" };

template<size_t N> const char* FormatEnum(const char* const (&names)[N], uint32_t value)
{
    return value < N ? names[value] : nullptr;
}

template<size_t N> uint32_t ParseEnum(const char* const (&names)[N], QVStringRef text)
{
    for (uint32_t index = 0; index < N; index++)
        if (QVStringIsEqualToCString(text, names[index], kQVStringCompareCaseless)) return index;
    return 0;
}

bool IsUnicodeVersion(uint32_t version)
{
    return version >= kQVStackFileVersion7000;
}

QVStringRef OrEmpty(QVStringRef string)
{
    return string != nullptr ? string : kQVEmptyString;
}

// Readers ignore the check byte; it only has to be the same for every writer.
uint8_t CheckByte(uint32_t id, uint32_t flags)
{
    uint32_t mixed = (id * kCheckByteMix) ^ flags ^ kCheckByteMix;
    return uint8_t((mixed >> 24) ^ (mixed >> 11) ^ mixed);
}

// Runs a script write between the stack's two script-access hooks.
template<typename Write> QVStreamStatus WithScriptAccess(const QVObject& object, Write write)
{
    QVObject* stack = object.GetStackObject();
    const QVObjectTreeServices& tree = QVObjectTreeServicesGet();
    if (stack != nullptr && tree.begin_script_access != nullptr) tree.begin_script_access(*stack);
    QVStreamStatus status = write();
    if (stack != nullptr && tree.end_script_access != nullptr) tree.end_script_access(*stack);
    return status;
}

bool IsControl(const QVObject& object)
{
    return object.GetType() >= kQVObjectTypeGroup;
}

// The layer mode of a control, which the object tree keeps.
uint8_t LayerModeOf(const QVObject& control)
{
    auto get_mode = QVObjectTreeServicesGet().get_layer_mode;
    return get_mode != nullptr ? get_mode(control) : 0;
}

// The length of a control's stored bitmap effects, 0 when it has none.
uint32_t BitmapEffectsSize(const QVObject& object)
{
    auto measure = QVObjectTreeServicesGet().measure_bitmap_effects;
    return IsControl(object) && measure != nullptr ? measure(object) : 0;
}

bool HasLayerMode(const QVObject& object)
{
    return IsControl(object) && LayerModeOf(object) != 0;
}

// The tooltip in the form of the file's version.
QVStreamStatus WriteTooltip(QVStringRef tooltip, QVByteStream* stream, uint32_t version)
{
    if (version < kQVStackFileVersion5500)
        return QVByteStreamWriteString(tooltip, stream, false, 2);
    if (version < kQVStackFileVersion7000) return QVByteStreamWriteUTF8CString(tooltip, stream, 2);
    return QVByteStreamWriteString(tooltip, stream, true);
}

QVStreamStatus ReadTooltip(QVStringRef& r_tooltip, QVByteStream* stream, uint32_t version)
{
    if (version < kQVStackFileVersion5500)
        return QVByteStreamReadString(r_tooltip, stream, false, 2);
    if (version < kQVStackFileVersion7000) return QVByteStreamReadUTF8CString(r_tooltip, stream, 2);
    return QVByteStreamReadString(r_tooltip, stream, true);
}

} // namespace

// Font condition F: the record names a font of its own, a text height, or a
// Unicode tag other than its parent's.
bool QVObject::NeedsFontRecord() const
{
    if ((m_fontFlags & (kQVFontFlagsOwnAny | kQVFontFlagUnicode)) != 0) return true;
    if (m_textHeight != 0) return true;
    QVObject* parent = m_parent.GetObject();
    return parent != nullptr && ((parent->GetFontFlags() ^ m_fontFlags) & kQVFontFlagUnicode) != 0;
}

uint32_t QVObject::GetFontIndex() const
{
    // Each attribute comes from the nearest object (this one first) that
    // owns it.
    QVNameRef font = nullptr;
    uint16_t style = 0x55;
    uint16_t size = 0;
    uint8_t found = 0;
    for (const QVObject* object = this; object != nullptr && found != kQVFontFlagsOwnAny;
         object = object->GetParent()) {
        const QVObjectFontAttributes* attributes = object->m_fontAttributes;
        uint8_t own = object->m_fontFlags & kQVFontFlagsOwnAny & ~found;
        if (attributes == nullptr || own == 0) continue;
        if ((own & kQVFontFlagOwnFont) != 0) font = attributes->text_font;
        if ((own & kQVFontFlagOwnStyle) != 0) style = uint16_t(attributes->text_style);
        if ((own & kQVFontFlagOwnSize) != 0) size = uint16_t(attributes->text_size);
        found |= own;
    }
    return QVLogicalFontTableFindOrAdd(font != nullptr ? font : kQVEmptyName, style, size,
        (m_fontFlags & kQVFontFlagUnicode) != 0, true);
}

void QVObject::SetFontAttributesValue(QVNameRef font, uint16_t style, uint16_t size)
{
    if (m_fontAttributes == nullptr) {
        m_fontAttributes = new (std::nothrow) QVObjectFontAttributes { nullptr, 0x55, 0 };
        if (m_fontAttributes == nullptr) return;
    }
    if (font != nullptr) {
        QVValueRetain(font);
        if (m_fontAttributes->text_font != nullptr) QVValueRelease(m_fontAttributes->text_font);
        m_fontAttributes->text_font = font;
    }
    m_fontAttributes->text_style = int16_t(style);
    m_fontAttributes->text_size = int16_t(size);
}

void QVObject::ApplyFontIndex(uint32_t index)
{
    QVNameRef name;
    uint16_t style, size;
    bool unicode;
    QVLogicalFontTableGetEntry(index, name, style, size, unicode);
    const QVObjectFontAttributes* current = m_fontAttributes;
    QVNameRef font = (m_fontFlags & kQVFontFlagOwnFont) != 0 ? name
        : current != nullptr                                 ? current->text_font
                                                             : nullptr;
    uint16_t own_style = (m_fontFlags & kQVFontFlagOwnStyle) != 0 ? style
        : current != nullptr                                      ? uint16_t(current->text_style)
                                                                  : uint16_t(0x55);
    uint16_t own_size = (m_fontFlags & kQVFontFlagOwnSize) != 0 ? size
        : current != nullptr                                    ? uint16_t(current->text_size)
                                                                : uint16_t(0);
    if ((m_fontFlags & kQVFontFlagsOwnAny) != 0) SetFontAttributesValue(font, own_style, own_size);
    if (unicode) m_fontFlags |= kQVFontFlagInheritsUnicode;
}

QVStreamStatus QVObject::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    const bool unicode = IsUnicodeVersion(version);
    // 1. An object with a script says so in its flags from now on.
    if (m_script != nullptr && !QVStringIsEmpty(m_script)) m_flags |= kQVObjectFlagHasScript;

    const bool font_record = NeedsFontRecord();
    const bool needs_nested_sets = !unicode && QVPropertySetsNeedNestedSection(m_propertySets);
    const bool extended = (force_extended && version >= kQVStackFileVersion2700)
        || needs_nested_sets || m_behavior != nullptr || HasLayerMode(*this)
        || BitmapEffectsSize(*this) != 0
        || (font_record && (m_fontFlags & kQVFontFlagsOwnAny) != kQVFontFlagsOwnAny);

    // 2. The id (0 in a part's record) and the name.
    QV_TRY_STREAM(QVByteStreamWriteUInt32(part != 0 ? 0 : m_id, stream));
    QV_TRY_STREAM(QVByteStreamWriteName(GetName(), stream, unicode));

    // 3. The flag word as written: before 7000 a script that goes into the
    // extension block, or that is too long for the inline form, is deferred.
    uint32_t flags = m_flags;
    uint16_t second = 0;
    if (font_record)
        flags |= kQVObjectFlagFontPair;
    else
        flags &= ~kQVObjectFlagFontPair;
    if (!unicode && (flags & kQVObjectFlagHasScript) != 0
        && (extended || QVStringGetLength(GetScript()) > kLongestInlineScript)) {
        flags &= ~kQVObjectFlagHasScript;
        second |= kSecondDeferredScript;
    }
    QV_TRY_STREAM(QVByteStreamWriteUInt32(flags, stream));
    // 4. The font index and the text height.
    if (font_record) {
        QV_TRY_STREAM(QVByteStreamWriteUInt16(uint16_t(GetFontIndex()), stream));
        QV_TRY_STREAM(QVByteStreamWriteUInt16(m_textHeight, stream));
    }
    // 5. The inline script.
    if ((flags & kQVObjectFlagHasScript) != 0)
        QV_TRY_STREAM(WithScriptAccess(
            *this, [&] { return QVByteStreamWriteString(GetScript(), stream, unicode); }));

    // 6. The colour mask, then each colour with its name.
    QV_TRY_STREAM(QVByteStreamWriteUInt16(m_colorMask, stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt16(m_colorCount, stream));
    for (uint32_t index = 0; index < m_colorCount; index++) {
        QV_TRY_STREAM(QVByteStreamWriteColor(m_colors[index], stream));
        QV_TRY_STREAM(QVByteStreamWriteString(OrEmpty(m_colorNames[index]), stream, unicode));
    }

    // 7. The second flag word, then the pattern ids it counts.
    second |= uint16_t(m_patternCount & kSecondPatternCount);
    if (extended) second |= kSecondExtension;
    if (version >= kQVStackFileVersion2700 && m_blendLevel != 100) second |= kSecondBlendLevel;
    if ((m_lookFlags & kQVLookFlagFocusBorderHidden) != 0) second |= kSecondFocusBorderHidden;
    if ((m_lookFlags & kQVLookFlagKept) != 0) second |= kSecondLookKept;
    if ((m_lookFlags & kQVLookFlagCantSelect) != 0) second |= kSecondCantSelect;
    if (m_ink != 3) second |= kSecondInk;
    if (m_altId != 0) second |= kSecondAltId;
    if (!QVStringIsEmpty(GetTooltip())) second |= kSecondTooltip;
    if (m_shadowOffset != 4) second |= kSecondShadowOffset;
    if (m_borderWidth != 2) second |= kSecondBorderWidth;
    if (m_propertySets != nullptr) second |= kSecondPropertySets;
    QV_TRY_STREAM(QVByteStreamWriteUInt16(second, stream));
    for (uint32_t index = 0; index < (second & 0xF); index++)
        QV_TRY_STREAM(QVByteStreamWriteUInt32(m_patterns[index].image_id, stream));

    // 8. The rectangle, moved by the save offset.
    QV_TRY_STREAM(QVByteStreamWriteInt16(int16_t(m_rect.x + g_objectSaveOffset.x), stream));
    QV_TRY_STREAM(QVByteStreamWriteInt16(int16_t(m_rect.y + g_objectSaveOffset.y), stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt16(m_rect.width, stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt16(m_rect.height, stream));

    // 9. Before 7000, the default property set.
    if (!unicode && (second & kSecondPropertySets) != 0)
        QV_TRY_STREAM(QVPropertySetsWriteDefaultLegacy(m_propertySets, stream));

    // 10. The look fields the second flag word announces.
    if ((second & kSecondBorderWidth) != 0)
        QV_TRY_STREAM(QVByteStreamWriteUInt8(m_borderWidth, stream));
    if ((second & kSecondShadowOffset) != 0)
        QV_TRY_STREAM(QVByteStreamWriteInt8(m_shadowOffset, stream));
    if ((second & kSecondTooltip) != 0) QV_TRY_STREAM(WriteTooltip(GetTooltip(), stream, version));
    if ((second & kSecondAltId) != 0) QV_TRY_STREAM(QVByteStreamWriteUInt16(m_altId, stream));
    if ((second & kSecondInk) != 0)
        QV_TRY_STREAM(QVByteStreamWriteUInt8(
            // (A byte with the top bit set is a class's own older form.)
            version < kQVStackFileVersion2700 && m_ink > 24 && m_ink < 0x80 ? 3 : m_ink, stream));

    // 11 and 12. The deferred script, or the extension block behind its
    // length (the script first before 7000, then the extended fields).
    if (!extended) {
        if ((second & kSecondDeferredScript) != 0)
            QV_TRY_STREAM(WithScriptAccess(
                *this, [&] { return QVByteStreamWriteString(GetScript(), stream, false, 4); }));
    } else {
        int64_t start = QVByteStreamTell(stream);
        QV_TRY_STREAM(QVByteStreamWriteUInt32(0, stream));
        {
            QVObjectOutputStream output(stream);
            if (!unicode)
                QV_TRY_STREAM(WithScriptAccess(
                    *this, [&] { return output.WriteStringRef(OrEmpty(m_script), false); }));
            QV_TRY_STREAM(SaveExtended(output, part, version));
            QV_TRY_STREAM(output.Flush());
        }
        if (!unicode) QV_TRY_STREAM(QVByteStreamWriteUInt8(0, stream));
        int64_t end = QVByteStreamTell(stream);
        uint32_t length = uint32_t(end - start - 4);
        uint8_t bytes[4] = { uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
            uint8_t(length) };
        QV_TRY_STREAM(QVByteStreamWriteAt(bytes, 4, start, stream));
    }

    // 13. From 2700, the blend level and the check byte.
    if (version < kQVStackFileVersion2700) return kQVStreamStatusNormal;
    if ((second & kSecondBlendLevel) != 0)
        QV_TRY_STREAM(QVByteStreamWriteUInt8(m_blendLevel, stream));
    return QVByteStreamWriteUInt8(CheckByte(part != 0 ? 0 : m_id, flags), stream);
}

QVStreamStatus QVObject::SaveExtended(QVObjectOutputStream& stream, uint32_t, uint32_t version)
{
    const bool unicode = IsUnicodeVersion(version);
    uint32_t sections = 0;
    uint32_t size = 0;
    if (!unicode && QVPropertySetsNeedNestedSection(m_propertySets)) {
        sections |= kSectionPropertySets;
        size += QVPropertySetsMeasureNestedSection(m_propertySets);
    }
    QVParentScript* behavior = GetBehaviorParentScript();
    if (behavior != nullptr) {
        sections |= kSectionBehavior;
        size += 6
            + QVObjectOutputStream::MeasureStringRef(
                QVNameGetString(behavior->GetStackName()), unicode)
            + QVObjectOutputStream::MeasureStringRef(kQVEmptyString, unicode);
    }
    const uint32_t effects_size = BitmapEffectsSize(*this);
    if (effects_size != 0) {
        sections |= kSectionBitmapEffects;
        size += effects_size;
    }
    if (HasLayerMode(*this)) {
        sections |= kSectionLayerMode;
        size += 1;
    }
    if (NeedsFontRecord() && (m_fontFlags & kQVFontFlagsOwnAny) != kQVFontFlagsOwnAny) {
        sections |= kSectionFontFlags;
        size += 1;
    }
    QVAutoString theme_name;
    QVAutoString theme_class_name;
    if (GetThemeValue() != 0 || GetThemeClassValue() != 0) {
        const char* theme = FormatEnum(kThemeNames, GetThemeValue());
        const char* theme_class = FormatEnum(kThemeClassNames, GetThemeClassValue());
        if (theme == nullptr || theme_class == nullptr) return kQVStreamStatusError;
        if (!QVStringCreateWithCString(theme, theme_name.Out())) return kQVStreamStatusError;
        if (!QVStringCreateWithCString(theme_class, theme_class_name.Out()))
            return kQVStreamStatusError;
        sections |= kSectionTheme;
        size += QVObjectOutputStream::MeasureStringRef(theme_name, unicode)
            + QVObjectOutputStream::MeasureStringRef(theme_class_name, unicode);
    }
    if (size == 0) return kQVStreamStatusNormal;
    QV_TRY_STREAM(stream.WriteTag(sections, size));
    if ((sections & kSectionPropertySets) != 0)
        QV_TRY_STREAM(QVPropertySetsWriteNestedSection(m_propertySets, stream));
    if ((sections & kSectionBehavior) != 0) {
        QV_TRY_STREAM(stream.WriteUInt8(1));
        QV_TRY_STREAM(stream.WriteUInt8(0x80));
        QV_TRY_STREAM(stream.WriteUInt32(behavior->GetObjectId()));
        QV_TRY_STREAM(stream.WriteNameRef(behavior->GetStackName(), unicode));
        QV_TRY_STREAM(stream.WriteStringRef(kQVEmptyString, unicode));
    }
    if ((sections & kSectionBitmapEffects) != 0)
        QV_TRY_STREAM(QVObjectTreeServicesGet().write_bitmap_effects(*this, stream));
    if ((sections & kSectionLayerMode) != 0)
        QV_TRY_STREAM(stream.WriteUInt8(LayerModeOf(*this)));
    if ((sections & kSectionFontFlags) != 0)
        QV_TRY_STREAM(stream.WriteUInt8(m_fontFlags & kQVFontFlagsOwnAny));
    if ((sections & kSectionTheme) != 0) {
        QV_TRY_STREAM(stream.WriteStringRef(theme_name, unicode));
        QV_TRY_STREAM(stream.WriteStringRef(theme_class_name, unicode));
    }
    return kQVStreamStatusNormal;
}

QVStreamStatus QVObject::SaveExtendedEmptyBlock(
    QVObjectOutputStream& stream, uint32_t part, uint32_t version)
{
    QV_TRY_STREAM(stream.WriteTag(0, 0));
    return QVObject::SaveExtended(stream, part, version);
}

QVStreamStatus QVObject::LoadExtendedSkipBlock(
    QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    if (length == 0) return kQVStreamStatusNormal;
    uint32_t tag, record_length, header_size;
    QV_TRY_STREAM(stream.ReadTag(tag, record_length, header_size));
    if (uint64_t(record_length) + header_size > length) return kQVStreamStatusError;
    QV_TRY_STREAM(stream.Read(nullptr, record_length));
    return QVObject::LoadExtended(stream, version, length - record_length - header_size);
}

namespace {

void FreeColorArrays(QVColor*& x_colors, QVStringRef*& x_names, uint16_t& x_count)
{
    for (uint32_t index = 0; index < x_count; index++)
        if (x_names[index] != nullptr) QVValueRelease(x_names[index]);
    QVMemoryDeleteArray(x_colors);
    QVMemoryDeleteArray(x_names);
    x_colors = nullptr;
    x_names = nullptr;
    x_count = 0;
}

inline void FreeColors(QVColor*& x_colors, QVStringRef*& x_names, uint16_t& x_count)
{
    // A new object, the one every load reads into, has none.
    if (x_colors != nullptr || x_names != nullptr || x_count != 0)
        FreeColorArrays(x_colors, x_names, x_count);
}

} // namespace

static_assert(QVPlainRecord::kSecondNotPlain
        == (kSecondPatternCount | kSecondAnnounced | kSecondBlendLevel),
    "a plain record leaves clear every bit of the second word that adds a field");

void QVObject::FreeColorsAndPatterns()
{
    FreeColors(m_colors, m_colorNames, m_colorCount);
    if (m_patterns != nullptr || m_patternCount != 0) {
        ReleasePatterns();
        QVMemoryDeleteArray(m_patterns);
        m_patterns = nullptr;
        m_patternCount = 0;
    }
}

void QVObject::ResetNameToEmpty()
{
    QVValueRelease(m_name);
    m_name = nullptr;
}

// Inline in the field-by-field reading, which most older records go through.
[[gnu::always_inline]] inline bool QVObject::LoadPlainRecordTail(QVRecordReader& reader)
{
    const char* tail = reader.PeekInPlace(QVPlainRecord::kTailSize);
    if (tail == nullptr || !QVPlainRecord::IsPlainTail(tail)) return false;
    reader.SkipInPlace(QVPlainRecord::kTailSize);
    QVRectangle rect;
    QVPlainRecord::TakeRectangle(rect, tail + 10);
    TakePlainRecordFields(QVPlainRecord::LongAt(tail), rect, GetParent(), QVObjectLoadTarget::Any);
    return true;
}

QVStreamStatus QVObject::Load(QVByteStream* stream, uint32_t version)
{
    QVRecordReader reader(stream);
    return Load(reader, version);
}

QVStreamStatus QVObject::Load(QVRecordReader& reader, uint32_t version)
{
    return LoadRecord(reader, version, QVObjectNameReading::Deferred);
}

QVStreamStatus QVObject::LoadRecord(
    QVRecordReader& reader, uint32_t version, QVObjectNameReading names)
{
    if (LoadPlainRecord(reader, version, names)) return kQVStreamStatusNormal;
    return LoadRecordInParts(reader, version, names);
}

// Out of line, so that the plain records' path saves no registers for it.
[[gnu::noinline]] QVStreamStatus QVObject::LoadRecordInParts(
    QVRecordReader& reader, uint32_t version, QVObjectNameReading names)
{
    const bool unicode = IsUnicodeVersion(version);
    // 1. The id, the name and the flag word.
    QV_TRY_STREAM(reader.ReadUInt32(m_id));
    uint32_t name_count = 0;
    if (unicode
        && (reader.TakeEmptyName()
            || (names == QVObjectNameReading::Deferred
                && reader.TakeShortAsciiName(
                    m_pendingNameBytes, name_count, kQVObjectPendingNameLimit)))) {
        if (m_name != nullptr) ResetNameToEmpty();
        m_pendingNameLength = uint8_t(name_count);
    } else {
        QV_TRY_STREAM(LoadName(reader, unicode));
    }
    // Most records of a large stack are plain: what follows the name is read
    // in one piece.
    if (version >= kQVStackFileVersion2700 && LoadPlainRecordTail(reader))
        return kQVStreamStatusNormal;
    return LoadRecordFields(reader, version);
}

QVStreamStatus QVObject::LoadName(QVRecordReader& reader, bool unicode)
{
    QVAutoName name;
    QV_TRY_STREAM(reader.ReadName(name.Out(), unicode));
    m_pendingNameLength = 0;
    if (name != m_name) {
        // The object takes the reference read.
        QVNameRef old = m_name;
        m_name = name.Take();
        QVValueRelease(old);
    }
    return kQVStreamStatusNormal;
}

QVStreamStatus QVObject::LoadRecordFields(QVRecordReader& reader, uint32_t version)
{
    const bool unicode = IsUnicodeVersion(version);
    QV_TRY_STREAM(reader.ReadUInt32(m_flags));

    // 2. An object with a font pair owns every font attribute; one without
    // inherits its parent's Unicode tag.
    QVObject* parent = m_parent.GetObject();
    if ((m_flags & kQVObjectFlagFontPair) != 0)
        m_fontFlags |= kQVFontFlagsOwnAny;
    else if (parent != nullptr && (parent->GetFontFlags() & kQVFontFlagInheritsUnicode) != 0)
        m_fontFlags |= kQVFontFlagInheritsUnicode;

    // 3. The font pair: the font itself up to 1300, an index into the font
    // table after, and the text height.
    bool has_font_index = false;
    uint16_t font_index = 0;
    if ((m_flags & kQVObjectFlagFontPair) != 0) {
        if (version <= kQVStackFileVersion1300) {
            char* font = nullptr;
            uint16_t size = 0, style = 0;
            QVStreamStatus status = reader.WithStream(
                [&](QVByteStream* from) { return QVByteStreamReadCString(font, from, 2); });
            if (status == kQVStreamStatusNormal) status = reader.ReadUInt16(m_textHeight);
            if (status == kQVStreamStatusNormal) status = reader.ReadUInt16(size);
            if (status == kQVStreamStatusNormal) status = reader.ReadUInt16(style);
            // The font table that later saves keep the name in cuts a stored
            // name at its first comma (what follows marks a Unicode font), so
            // the name is cut here the same way: it then saves as it reads.
            const char* font_text = font != nullptr ? font : "";
            const char* comma = strchr(font_text, ',');
            uint32_t font_length
                = uint32_t(comma != nullptr ? comma - font_text : strlen(font_text));
            QVAutoName font_name;
            if (status == kQVStreamStatusNormal
                && !QVNameCreateWithNativeChars(
                    reinterpret_cast<const QVNativeChar*>(font_text), font_length,
                    font_name.Out()))
                status = kQVStreamStatusError;
            QVMemoryDeallocate(font);
            if (status != kQVStreamStatusNormal) return status;
            SetFontAttributesValue(font_name, style, size);
        } else {
            QV_TRY_STREAM(reader.ReadFields(font_index, m_textHeight));
            has_font_index = true;
        }
    }

    // 4. The inline script; an empty one clears the script flag.
    if ((m_flags & kQVObjectFlagHasScript) != 0) {
        QVAutoString script;
        QV_TRY_STREAM(reader.ReadString(script.Out(), unicode));
        if (script == nullptr || QVStringIsEmpty(script))
            m_flags &= ~kQVObjectFlagHasScript;
        else
            SetScriptValue(script);
    }

    // 5. The colour mask, then each colour with its name.
    FreeColors(m_colors, m_colorNames, m_colorCount);
    uint16_t count = 0;
    QV_TRY_STREAM(reader.ReadFields(m_colorMask, count));
    // The slots are found through the mask, so a count that the mask does
    // not match would send them past the arrays.
    if (CountBitsOfByte(m_colorMask & 0xFFu) != count && !ReadsColorTableAsList()) {
        m_colorMask = 0;
        return kQVStreamStatusError;
    }
    if (count != 0) {
        if (!QVMemoryNewArray(count, sizeof(QVColor), reinterpret_cast<void**>(&m_colors)))
            return kQVStreamStatusError;
        if (!QVMemoryNewArray(
                count, sizeof(QVStringRef), reinterpret_cast<void**>(&m_colorNames))) {
            QVMemoryDeleteArray(m_colors);
            m_colors = nullptr;
            return kQVStreamStatusError;
        }
        // The names are null until read, so the count can cover them all.
        m_colorCount = count;
        for (uint32_t index = 0; index < count; index++) {
            QV_TRY_STREAM(reader.ReadColor(m_colors[index]));
            QVAutoString color_name;
            QV_TRY_STREAM(reader.ReadString(color_name.Out(), unicode));
            if (color_name != nullptr && QVStringIsEmpty(color_name)) color_name.Reset();
            m_colorNames[index] = color_name.Take();
        }
    }

    // 6. The second flag word, then the pattern ids it counts.
    uint16_t second = 0;
    QV_TRY_STREAM(reader.ReadUInt16(second));
    if (m_patterns != nullptr || m_patternCount != 0) {
        ReleasePatterns();
        QVMemoryDeleteArray(m_patterns);
        m_patterns = nullptr;
        m_patternCount = 0;
    }
    uint16_t pattern_count = second & kSecondPatternCount;
    if (CountBitsOfByte(unsigned(m_colorMask >> 8) & 0xFFu) != pattern_count) {
        m_colorMask &= 0xFF;
        return kQVStreamStatusError;
    }
    if (pattern_count != 0) {
        if (!QVMemoryNewArray(
                pattern_count, sizeof(QVObjectPatternSlot), reinterpret_cast<void**>(&m_patterns)))
            return kQVStreamStatusError;
        m_patternCount = pattern_count;
        for (uint32_t index = 0; index < pattern_count; index++)
            QV_TRY_STREAM(reader.ReadUInt32(m_patterns[index].image_id));
    }

    // 7. The rectangle.
    QV_TRY_STREAM(reader.ReadFields(m_rect.x, m_rect.y, m_rect.width, m_rect.height));

    // 8 to 11. What the second flag word announces, which most records
    // leave out.
    if ((second & kSecondAnnounced) != 0) QV_TRY_STREAM(LoadAnnouncedFields(reader, second, version));

    // 12. The blend level, and from 2700 the check byte (never checked).
    if ((second & kSecondBlendLevel) != 0)
        QV_TRY_STREAM(reader.ReadUInt8(m_blendLevel));
    if (version >= kQVStackFileVersion2700) {
        uint8_t check = 0;
        QV_TRY_STREAM(reader.ReadUInt8(check));
    }

    // 13. The font index applies once the record is read; a stack's goes to
    // the stack record, which reads the font table after it.
    if (has_font_index) {
        if (GetType() == kQVObjectTypeStack) {
            g_stackRecordFontIndex = font_index;
        } else {
            m_flags &= ~kQVObjectFlagFontPair;
            ApplyFontIndex(font_index);
        }
    } else {
        m_flags &= ~kQVObjectFlagFontPair;
    }
    return kQVStreamStatusNormal;
}

QVStreamStatus QVObject::LoadAnnouncedFields(QVRecordReader& reader, uint16_t second, uint32_t version)
{
    const bool unicode = IsUnicodeVersion(version);
    // 8. Before 7000, the default property set.
    if (!unicode && (second & kSecondPropertySets) != 0)
        QV_TRY_STREAM(reader.WithStream([&](QVByteStream* from) {
            QVPropertySetIndexDrop(this);
            return QVPropertySetsReadDefaultLegacy(m_propertySets, from);
        }));

    // 9. The look fields the second flag word announces.
    if ((second & kSecondBorderWidth) != 0)
        QV_TRY_STREAM(reader.ReadUInt8(m_borderWidth));
    if ((second & kSecondShadowOffset) != 0)
        QV_TRY_STREAM(reader.ReadInt8(m_shadowOffset));
    if ((second & kSecondTooltip) != 0) {
        QVAutoString tooltip;
        QV_TRY_STREAM(reader.WithStream(
            [&](QVByteStream* from) { return ReadTooltip(tooltip.Out(), from, version); }));
        if (!SetTooltipValue(OrEmpty(tooltip))) return kQVStreamStatusError;
    }
    if ((second & kSecondAltId) != 0) QV_TRY_STREAM(reader.ReadUInt16(m_altId));
    if ((second & kSecondInk) != 0) QV_TRY_STREAM(reader.ReadUInt8(m_ink));
    if ((second & kSecondCantSelect) != 0) m_lookFlags |= kQVLookFlagCantSelect;
    if ((second & kSecondFocusBorderHidden) != 0) m_lookFlags |= kQVLookFlagFocusBorderHidden;

    if ((second & kSecondExtension) == 0) {
        // 10. Without an extension block, the deferred script.
        if ((second & kSecondDeferredScript) != 0) {
            QVAutoString script;
            QV_TRY_STREAM(reader.WithStream([&](QVByteStream* from) {
                return QVByteStreamReadString(script.Out(), from, false, 4);
            }));
            SetScriptValue(OrEmpty(script));
            if (script == nullptr || QVStringIsEmpty(script)) m_flags &= ~kQVObjectFlagHasScript;
        }
    } else {
        // 11. The extension block behind its length: before 7000 the script
        // first and a closing 0 byte, the extended fields in between.
        uint32_t length = 0;
        QV_TRY_STREAM(reader.ReadUInt32(length));
        auto read_block = [&](QVObjectInputStream& input) -> QVStreamStatus {
            if (!unicode) {
                if (length == 0) return kQVStreamStatusError;
                length -= 1;
                QVAutoString script;
                QV_TRY_STREAM(input.ReadStringRef(script.Out(), false));
                uint32_t used = (script != nullptr ? QVStringGetLength(script) : 0) + 1;
                if (used > length) return kQVStreamStatusError;
                length -= used;
                SetScriptValue(OrEmpty(script));
                // An empty script here is no script, whatever the flags said.
                if (script == nullptr || QVStringIsEmpty(script))
                    m_flags &= ~kQVObjectFlagHasScript;
            }
            if (length != 0) QV_TRY_STREAM(LoadExtended(input, version, length));
            if (!unicode) {
                // The block must end with its 0 byte.
                uint8_t last = 1;
                QV_TRY_STREAM(input.ReadUInt8(last));
                if (last != 0) return kQVStreamStatusError;
            }
            return input.Flush();
        };
        // The block's reads are buffered: the failure's offset is the
        // block's own position, not that of the stream behind it.
        QV_TRY_STREAM(reader.WithStream([&](QVByteStream* from) {
            QVObjectInputStream input(from, length, version);
            QVStreamStatus status = read_block(input);
            if (status != kQVStreamStatusNormal) QVObjectReadFailureNoteOffset(input.GetOffset());
            return status;
        }));
    }
    return kQVStreamStatusNormal;
}

QVStreamStatus QVObject::LoadExtended(
    QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    if (length == 0) return kQVStreamStatusNormal;
    const bool unicode = IsUnicodeVersion(version);
    uint32_t sections, record_length, header_size;
    QV_TRY_STREAM(stream.ReadTag(sections, record_length, header_size));
    stream.Mark();
    if ((sections & kSectionPropertySets) != 0) {
        QVPropertySetIndexDrop(this);
        QV_TRY_STREAM(QVPropertySetsReadNestedSection(m_propertySets, stream));
    }
    if ((sections & kSectionBehavior) != 0) {
        uint8_t lead = 0;
        uint32_t id = 0;
        QVAutoName stack_name;
        QV_TRY_STREAM(stream.ReadUInt8(lead));
        QV_TRY_STREAM(stream.ReadUInt8(lead));
        QV_TRY_STREAM(stream.ReadUInt32(id));
        QV_TRY_STREAM(stream.ReadNameRef(stack_name.Out(), unicode));
        QVAutoString trailing;
        QV_TRY_STREAM(stream.ReadStringRef(trailing.Out(), unicode));
        if (!SetBehaviorReference(id, stack_name)) return kQVStreamStatusError;
    }
    if ((sections & kSectionBitmapEffects) != 0) {
        // Only a control's effects can be read; the sections after them
        // cannot be found without reading them.
        auto read = QVObjectTreeServicesGet().read_bitmap_effects;
        if (!IsControl(*this) || read == nullptr) return stream.Skip(record_length);
        QV_TRY_STREAM(read(*this, stream));
    }
    if ((sections & kSectionLayerMode) != 0) {
        uint8_t mode = 0;
        QV_TRY_STREAM(stream.ReadUInt8(mode));
        auto set_mode = QVObjectTreeServicesGet().set_layer_mode;
        if (IsControl(*this) && set_mode != nullptr) set_mode(*this, uint8_t(mode & 0x7));
    }
    if ((sections & kSectionFontFlags) != 0) {
        // The section holds the own-attribute bits, the only ones a save
        // writes there; other bits of the byte are not read, so that what is
        // read saves back the same.
        uint8_t own = 0;
        QV_TRY_STREAM(stream.ReadUInt8(own));
        m_fontFlags = uint8_t(own & kQVFontFlagsOwnAny);
    }
    if ((sections & kSectionTheme) != 0) {
        QVAutoString theme;
        QVAutoString theme_class;
        QV_TRY_STREAM(stream.ReadStringRef(theme.Out(), unicode));
        QV_TRY_STREAM(stream.ReadStringRef(theme_class.Out(), unicode));
        if (!SetThemeValues(theme != nullptr ? ParseEnum(kThemeNames, theme) : 0,
                theme_class != nullptr ? ParseEnum(kThemeClassNames, theme_class) : 0))
            return kQVStreamStatusError;
    }
    return stream.Skip(record_length);
}
