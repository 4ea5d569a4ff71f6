// The button's stack-file record: the object record, the icon ids, label,
// label width, margins, menu name and text, family, menu mode, history and
// lines, the accelerator and mnemonic, the custom property sets, and then one
// record (tag 9) per card hilite. The extension block holds the hover icon
// and the icon gravity.

#include "QVButton.h"

#include "QVOpaqueControl.h"

#include "QVObjectStream.h"
#include "QVPropertySet.h"
#include "QVRecordReader.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"

#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <algorithm>
#include <new>

namespace {

// Writes a button to the stack file and reads it back as a run of fields in one fixed order, so
// Save and LoadButtonFields have to change together. The flags travel in the object part and tell
// the loader which optional fields follow, which is why Save settles them before it calls
// QVObject::Save. Load goes through the same stages: the object part, the button's fields, the
// property sets and the card records. The version number chooses between two string forms and
// between older and newer layouts.
constexpr uint32_t kLegacyStringWidth = 2;
// Files up to this version kept two icon ids; up to the other, the focus
// border and the default ring lay inside the rectangle.
constexpr uint32_t kLastTwoIconVersion = kQVStackFileVersion2300;
constexpr uint32_t kLastInsideFocusVersion = 2000;
constexpr int32_t kOldDefaultRing = 4;
// The extension block's record that holds the icon gravity.
constexpr uint32_t kExtensionGravity = 1;
// A stored menu mode above this is one less than the mode.
constexpr uint8_t kLastUnshiftedMode = 5;

// The icon ids in the order the record keeps them.
constexpr QVButtonIconSlot kSavedIcons[] = { kQVButtonIconArmed, kQVButtonIconDisabled,
    kQVButtonIconHilited, kQVButtonIconPlain, kQVButtonIconVisited };

// Chooses the form of legacy strings only; WriteText and ReadText do not ask it from
// kQVStackFileVersion7000 on.
bool Unicode(const QVObject& object)
{
    return (object.GetFontFlags() & kQVFontFlagUnicode) != 0;
}

// Branches on the version and the Unicode flag just as ReadText does, so the flag must be settled
// before the first text goes out.
QVStreamStatus WriteText(
    const QVObject& object, QVStringRef text, QVByteStream* stream, uint32_t version)
{
    if (version >= kQVStackFileVersion7000) return QVByteStreamWriteString(text, stream, true);
    return QVByteStreamWriteStringLegacy(text, stream, Unicode(object), kLegacyStringWidth);
}

QVStreamStatus ReadText(
    const QVObject& object, QVStringRef& r_text, QVByteStream* stream, uint32_t version)
{
    if (version >= kQVStackFileVersion7000) return QVByteStreamReadString(r_text, stream, true);
    return QVByteStreamReadStringLegacy(r_text, stream, Unicode(object), kLegacyStringWidth);
}

// A null text asks for nothing, and neither does one the native character set can hold.
bool NeedsUnicode(QVStringRef text)
{
    return text != nullptr && !QVStringCanBeNative(text);
}

// Save and LoadButtonFields share this test, so the two history bytes are there exactly when the
// reader expects them. The mode passed is the one in memory, not the stored byte.
bool HistorySaved(uint8_t mode, bool has_menu)
{
    return has_menu && (mode == kQVButtonMenuOption || mode == kQVButtonMenuTabbed);
}

// Moves the corner in and takes twice the inset from each side: 100 by 30 at 10,10 inset by 4
// becomes 92 by 22 at 14,14. The sums are signed 32-bit, so a height of 6 gives -2 and then 0
// instead of wrapping.
QVRectangle Inset(const QVRectangle& rect, int32_t by)
{
    return { int16_t(std::clamp<int32_t>(rect.x + by, INT16_MIN, INT16_MAX)),
        int16_t(std::clamp<int32_t>(rect.y + by, INT16_MIN, INT16_MAX)),
        uint16_t(std::max<int32_t>(0, int32_t(rect.width) - 2 * by)),
        uint16_t(std::max<int32_t>(0, int32_t(rect.height) - 2 * by)) };
}

} // namespace

// Saving can change the button: it may take a new label from the entry and alter the margin, icon
// and Unicode flags. The first stream error ends it, with the bytes before it already written.
QVStreamStatus QVButton::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    if (g_recordTailWritten) return kQVStreamStatusNormal;
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagButton, stream));
    // What a combobox's entry shows is saved as its label.
    TakeLabelFromEntry();
    // A reader that finds the no-margins flag reads no margins, so it is dropped when the four
    // differ or are not the default. It is only cleared here; LoadButtonFields sets it again.
    const int16_t left = GetMargin(QVMarginSide::Left);
    bool uniform = true;
    for (QVMarginSide side : { QVMarginSide::Right, QVMarginSide::Top, QVMarginSide::Bottom })
        uniform = uniform && GetMargin(side) == left;
    if (!uniform || left != kQVControlDefaultMargin) m_flags &= ~kQVButtonFlagNoMargins;
    // Follows the allocation, not the ids, so a set made only for a hover icon still has its five
    // other ids written.
    SetFlag(m_icons != nullptr, kQVButtonFlagHasIcons);
    // One Unicode choice covers the button's legacy strings, so a single text outside the native
    // set turns it on for the others and the menu name too.
    if (version < kQVStackFileVersion7000
        && (NeedsUnicode(m_label) || NeedsUnicode(m_menuText) || NeedsUnicode(m_acceleratorText)))
        m_fontFlags |= kQVFontFlagUnicode;
    // The hover icon and the gravity have no place in the plain record, so either one being set
    // asks for the extension block.
    const bool extended
        = force_extended || m_iconGravity != 0 || GetIconId(kQVButtonIconHover) != 0;
    QV_TRY_STREAM(QVObject::Save(stream, part, extended, version));

    if (Has(kQVButtonFlagHasIcons))
        for (QVButtonIconSlot slot : kSavedIcons)
            QV_TRY_STREAM(QVByteStreamWriteUInt32(GetIconId(slot), stream));
    if (Has(kQVButtonFlagHasLabel)) QV_TRY_STREAM(WriteText(*this, m_label, stream, version));
    if (Has(kQVButtonFlagHasLabelWidth))
        QV_TRY_STREAM(QVByteStreamWriteUInt16(m_labelWidth, stream));
    if (!Has(kQVButtonFlagNoMargins))
        for (QVMarginSide side :
            { QVMarginSide::Left, QVMarginSide::Right, QVMarginSide::Top, QVMarginSide::Bottom })
            QV_TRY_STREAM(QVByteStreamWriteInt16(GetMargin(side), stream));
    if (version >= kQVStackFileVersion7000)
        QV_TRY_STREAM(QVByteStreamWriteName(GetMenuName(), stream, true));
    else
        QV_TRY_STREAM(
            QVByteStreamWriteNameLegacy(GetMenuName(), stream, Unicode(*this), kLegacyStringWidth));
    if (Has(kQVButtonFlagHasMenuText)) QV_TRY_STREAM(WriteText(*this, m_menuText, stream, version));
    // Family 3 with mouse button 1 gives 0x31; bits above the low four of either value are
    // dropped.
    QV_TRY_STREAM(QVByteStreamWriteUInt8(
        uint8_t(((m_family & 0xF) << 4) | (m_menuMouseButton & 0xF)), stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt8(
        m_menuMode > kLastUnshiftedMode ? uint8_t(m_menuMode - 1) : m_menuMode, stream));
    if (HistorySaved(m_menuMode, m_menuName != nullptr || m_menuText != nullptr))
        QV_TRY_STREAM(QVByteStreamWriteUInt16(m_menuHistory, stream));
    if (Has(kQVButtonFlagHasMenuLines)) QV_TRY_STREAM(QVByteStreamWriteUInt16(m_menuLines, stream));
    QV_TRY_STREAM(WriteText(*this, GetAcceleratorText(), stream, version));
    // A key below 256 is stored as its Mac Roman character, which the reader
    // maps back: written as it is, every save and load would move it on.
    const uint16_t key
        = m_acceleratorKey < 256 ? QVNativeToMacRomanTable[m_acceleratorKey] : m_acceleratorKey;
    QV_TRY_STREAM(QVByteStreamWriteUInt16(key, stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt8(m_acceleratorModifiers, stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt8(m_mnemonic, stream));
    QV_TRY_STREAM(SavePropertySets(stream, version));

    // A save for one card writes that card's hilite as the shared one; a
    // shared hilite then goes with the button's own copy.
    if (part != 0 && Has(kQVButtonFlagSharedHilite)) return kQVStreamStatusNormal;
    const uint32_t filter = part != 0 ? part : kQVCardDataNoFilter;
    if (m_cardData == nullptr) return kQVStreamStatusNormal;
    QVListNode* node = m_cardData;
    // The records form a ring, so the walk ends on coming back to the first one. The test stands
    // at the end because it would already fail on the starting node.
    do {
        QV_TRY_STREAM(static_cast<QVFieldCardData*>(node)->Save(
            stream, QVCardDataKind::Button, filter, nullptr, version));
        node = node->GetNext();
    } while (node != m_cardData);
    return kQVStreamStatusNormal;
}

// The hover id is written even when it is 0, as LoadExtended takes the first four bytes for it. A
// tag follows in either case, of four bytes with a gravity and of none without, and then the base
// class's part.
QVStreamStatus QVButton::SaveExtended(QVObjectOutputStream& stream, uint32_t part, uint32_t version)
{
    QV_TRY_STREAM(stream.WriteUInt32(GetIconId(kQVButtonIconHover)));
    if (m_iconGravity != 0) {
        QV_TRY_STREAM(stream.WriteTag(kExtensionGravity, 4));
        QV_TRY_STREAM(stream.WriteUInt32(uint32_t(m_iconGravity)));
    } else {
        QV_TRY_STREAM(stream.WriteTag(0, 0));
    }
    return QVObject::SaveExtended(stream, part, version);
}

// Counts the length down so that the base class gets just what remains. Of 20 bytes, the hover id
// leaves 16, and a gravity record with a 4-byte header leaves 8 to pass on. A block under four
// bytes goes whole to the base class.
QVStreamStatus QVButton::LoadExtended(
    QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    if (length < 4) return QVObject::LoadExtended(stream, version, length);
    uint32_t hover = 0;
    QV_TRY_STREAM(stream.ReadUInt32(hover));
    // The flag word read already says whether the record holds the other
    // ids: the hover icon alone leaves it as it is.
    if (hover != 0) {
        if (m_icons == nullptr) m_icons = new (std::nothrow) Icons;
        if (m_icons == nullptr) return kQVStreamStatusError;
        m_icons->ids[kQVButtonIconHover] = hover;
    }
    uint32_t left = length - 4;
    if (left == 0) return kQVStreamStatusNormal;
    uint32_t flags = 0, record_length = 0, header_size = 0;
    QV_TRY_STREAM(stream.ReadTag(flags, record_length, header_size));
    // The sum is made in 64 bits so that a huge record length cannot wrap past the check, which
    // the last subtraction relies on.
    if (uint64_t(record_length) + header_size > left) return kQVStreamStatusError;
    uint32_t used = 0;
    if ((flags & kExtensionGravity) != 0) {
        if (record_length < 4) return kQVStreamStatusError;
        uint32_t gravity = 0;
        QV_TRY_STREAM(stream.ReadUInt32(gravity));
        SetIconGravityValue(int8_t(gravity & 0x1F));
        used = 4;
    }
    // Reads on to the record's end without keeping the bytes, so a longer record, or one without a
    // gravity, still leaves the stream at the base class's part.
    QV_TRY_STREAM(stream.Read(nullptr, record_length - used));
    return QVObject::LoadExtended(stream, version, left - record_length - header_size);
}

// Needs the object part loaded first, since its flags decide what is read here. On an error the
// fields read so far stay set.
QVStreamStatus QVButton::LoadButtonFields(QVByteStream* stream, uint32_t version)
{
    if ((m_fontFlags & kQVFontFlagInheritsUnicode) != 0) m_fontFlags |= kQVFontFlagUnicode;
    // The places follow kSavedIcons, so ids[3] is the plain icon and ids[2] the hilited one. The
    // two-icon layout has the plain id in any case and the hilited one only with the flag; the
    // newer layout has five ids or none.
    uint32_t ids[kQVButtonIconCount - 1] = {};
    if (version <= kLastTwoIconVersion) {
        QV_TRY_STREAM(QVByteStreamReadUInt32(ids[3], stream));
        if (Has(kQVButtonFlagHasIcons)) QV_TRY_STREAM(QVByteStreamReadUInt32(ids[2], stream));
    } else if (Has(kQVButtonFlagHasIcons)) {
        for (uint32_t& id : ids)
            QV_TRY_STREAM(QVByteStreamReadUInt32(id, stream));
    }
    const bool any_icon
        = std::any_of(std::begin(ids), std::end(ids), [](uint32_t id) { return id != 0; });
    if (m_icons == nullptr
        && (any_icon || (version > kLastTwoIconVersion && Has(kQVButtonFlagHasIcons)))) {
        m_icons = new (std::nothrow) Icons;
        if (m_icons == nullptr) return kQVStreamStatusError;
    }
    // The hover slot is not in kSavedIcons, so an id set by LoadExtended survives even when the
    // other five become 0.
    if (m_icons != nullptr)
        for (uint32_t index = 0; index < 5; index++)
            m_icons->ids[kSavedIcons[index]] = ids[index];
    // The flag can now differ from the file's: a two-icon file with a plain icon gains it, and one
    // whose ids are both 0 loses it unless a hover icon made the set.
    SetFlag(m_icons != nullptr, kQVButtonFlagHasIcons);

    if (Has(kQVButtonFlagHasLabel)) {
        // Read into a local so that the old label is let go only after a good read; the member
        // then takes over the new reference.
        QVStringRef label = nullptr;
        QV_TRY_STREAM(ReadText(*this, label, stream, version));
        if (m_label != nullptr) QVValueRelease(m_label);
        m_label = label;
    }
    if (Has(kQVButtonFlagHasLabelWidth))
        QV_TRY_STREAM(QVByteStreamReadUInt16(m_labelWidth, stream));
    if (!Has(kQVButtonFlagNoMargins)) {
        int16_t margins[4] = {};
        for (int16_t& margin : margins)
            QV_TRY_STREAM(QVByteStreamReadInt16(margin, stream));
        SetMargins(margins[0], margins[1], margins[2], margins[3]);
        // A file may spell out the default margins; with the flag back on, the next save leaves
        // them out.
        if (HasDefaultMargins()) m_flags |= kQVButtonFlagNoMargins;
    }
    QVNameRef menu_name = nullptr;
    if (version >= kQVStackFileVersion7000)
        QV_TRY_STREAM(QVByteStreamReadName(menu_name, stream, true));
    else
        QV_TRY_STREAM(
            QVByteStreamReadNameLegacy(menu_name, stream, Unicode(*this), kLegacyStringWidth));
    SetMenuNameValue(menu_name);
    if (menu_name != nullptr) QVValueRelease(menu_name);
    if (Has(kQVButtonFlagHasMenuText)) {
        QVStringRef text = nullptr;
        QV_TRY_STREAM(ReadText(*this, text, stream, version));
        if (m_menuText != nullptr) QVValueRelease(m_menuText);
        m_menuText = text;
    }
    uint8_t family = 0;
    QV_TRY_STREAM(QVByteStreamReadUInt8(family, stream));
    m_family = uint16_t(family >> 4);
    m_menuMouseButton = uint8_t(family & 0xF);
    QV_TRY_STREAM(QVByteStreamReadUInt8(m_menuMode, stream));
    if (m_menuMode > kLastUnshiftedMode) m_menuMode = uint8_t(m_menuMode + 1);
    // Must come after the mode is shifted back and the menu name and text are stored, as they
    // decide whether these two bytes are in the record.
    if (HistorySaved(m_menuMode, m_menuName != nullptr || m_menuText != nullptr))
        QV_TRY_STREAM(QVByteStreamReadUInt16(m_menuHistory, stream));
    if (Has(kQVButtonFlagHasMenuLines)) QV_TRY_STREAM(QVByteStreamReadUInt16(m_menuLines, stream));
    QVStringRef accelerator_text = nullptr;
    QV_TRY_STREAM(ReadText(*this, accelerator_text, stream, version));
    if (m_acceleratorText != nullptr) QVValueRelease(m_acceleratorText);
    m_acceleratorText = accelerator_text;
    QV_TRY_STREAM(QVByteStreamReadUInt16(m_acceleratorKey, stream));
    if (m_acceleratorKey < 256) m_acceleratorKey = QVMacRomanToNativeTable[m_acceleratorKey];
    QV_TRY_STREAM(QVByteStreamReadUInt8(m_acceleratorModifiers, stream));
    QV_TRY_STREAM(QVByteStreamReadUInt8(m_mnemonic, stream));

    // The ring is tested first, so a default button is inset by 4 once and not by the focus width
    // as well.
    if (version <= kLastInsideFocusVersion) {
        if (Has(kQVButtonFlagDefault))
            m_rect = Inset(m_rect, kOldDefaultRing);
        else if (Has(kQVObjectFlagTraversalOn) && !Has(kQVButtonFlagAutoArm))
            m_rect = Inset(m_rect, kQVButtonMotifFocusWidth);
        if (m_menuName != nullptr) {
            // Has to come before the auto-arm test below, or a menu button that is not a cascade
            // would get traversal from the old flag.
            if (m_menuMode != kQVButtonMenuCascade) m_flags &= ~kQVButtonFlagAutoArm;
            m_flags
                = (m_flags & ~kQVButtonFlagStyleMask) | kQVButtonStyleMenu | kQVObjectFlagOpaque;
        }
        if (Has(kQVButtonFlagAutoArm)) m_flags |= kQVObjectFlagTraversalOn | kQVObjectFlagOpaque;
    }
    return kQVStreamStatusNormal;
}

// The records carry no count: reading goes on until a byte that is not their tag, which is put
// back because it belongs to what follows.
QVStreamStatus QVButton::LoadCardRecords(QVByteStream* stream, uint32_t version)
{
    for (;;) {
        uint8_t tag = 0;
        QV_TRY_STREAM(QVByteStreamReadUInt8(tag, stream));
        if (tag != kQVRecordTagButtonCardData) return QVByteStreamPutBack(stream, char(tag));
        auto* record = new (std::nothrow) QVFieldCardData;
        if (record == nullptr) return kQVStreamStatusError;
        const QVStreamStatus status
            = record->Load(stream, QVCardDataKind::Button, nullptr, version);
        // The record joins the list only once it is fully loaded, so until then it has to be
        // deleted here.
        if (status != kQVStreamStatusNormal) {
            delete record;
            return status;
        }
        record->AppendTo(m_cardData);
    }
}

QVStreamStatus QVButton::Load(QVRecordReader& reader, uint32_t version)
{
    QV_TRY_STREAM(QVObject::Load(reader, version));
    QV_TRY_STREAM(
        reader.WithStream([&](QVByteStream* stream) { return LoadButtonFields(stream, version); }));
    QV_TRY_STREAM(LoadPropertySets(reader, version));
    return reader.WithStream(
        [&](QVByteStream* stream) { return LoadCardRecords(stream, version); });
}
