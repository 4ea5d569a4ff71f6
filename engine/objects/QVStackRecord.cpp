// The stack's record in stack files (tag 3): its fields after the object
// record, the cards, controls and clips it owns, its substacks, the
// shared-group fix-up after reading, and the two text forms that end in a
// stack (script-only stacks and a plain script file).

#include "QVStack.h"

#include "QVAutoValue.h"
#include "QVByteStream.h"
#include "QVCard.h"
#include "QVCardObjectRef.h"
#include "QVControlClasses.h"
#include "QVGroup.h"
#include "QVLogicalFontTable.h"
#include "QVGlobals.h"
#include "QVModeHooks.h"
#include "QVObjectRing.h"
#include "QVObjectStream.h"
#include "QVOpaqueControl.h"
#include "QVRecordReader.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"
#include "QVStackInternal.h"

#include "QVScriptErrorList.h"
#include "QVScriptHandlerList.h"

#include "QVMemory.h"
#include "QVName.h"
#include "QVProperList.h"
#include "QVString.h"
#include "QVStringSplit.h"
#include "QVValue.h"

#include <stdio.h>

#include <algorithm>
#include <new>
#include <vector>

namespace {

constexpr uint16_t kDecorationsWindowShape = 1u << 5;
// When this bit is set, the window shape bit is not looked at, in writing or in reading. Both
// sides must apply the same test, or the reader would expect four bytes that are not there.
constexpr uint16_t kDecorationsAsNumber = 1u << 15;

// The callback returns true to go on. A false return ends the walk and becomes the result, which
// the && chains in WriteFields and ResolveBehaviors depend on.
template<typename Function> bool ForEachInRing(QVListNode* ring, Function function)
{
    return QVRingForEach<QVObject>(ring, function);
}

// The object and, for a group, its children, depth first.
template<typename Function> bool ForEachControlDeep(QVObject& control, Function& function)
{
    if (!function(control)) return false;
    // An object can report the group type without being a QVGroup. It is then visited as a single
    // object, because the static_cast below would be invalid for it.
    if (control.GetType() != kQVObjectTypeGroup || dynamic_cast<QVGroup*>(&control) == nullptr)
        return true;
    return ForEachInRing(static_cast<QVGroup&>(control).ChildrenRing(),
        [&](QVObject& child) { return ForEachControlDeep(child, function); });
}

// The result is borrowed, with no retain, so callers must not release it.
QVStringRef OrEmpty(QVStringRef string)
{
    return string != nullptr ? string : kQVEmptyString;
}

// The title in the form of the file's version.
QVStreamStatus WriteTitle(QVStringRef title, QVByteStream* stream, uint32_t version)
{
    // The form depends on the version alone and nothing in the stream records it, so these tests
    // must stay in step with ReadTitle. A version from 5500 up to, but not including, 7000 takes
    // the UTF-8 form.
    if (version >= kQVStackFileVersion7000) return QVByteStreamWriteString(title, stream, true);
    if (version >= kQVStackFileVersion5500) return QVByteStreamWriteUTF8CString(title, stream, 2);
    return QVByteStreamWriteString(title, stream, false);
}

QVStreamStatus ReadTitle(QVStringRef& r_title, QVByteStream* stream, uint32_t version)
{
    if (version >= kQVStackFileVersion7000) return QVByteStreamReadString(r_title, stream, true);
    if (version >= kQVStackFileVersion5500) return QVByteStreamReadUTF8CString(r_title, stream, 2);
    return QVByteStreamReadString(r_title, stream, false);
}

// A string read into a slot: an empty or missing string becomes none when
// asked, else the empty string.
void StoreString(QVStringRef& x_slot, QVStringRef string, bool empty_is_none)
{
    // The slot takes over the caller's reference to the string and gives up the one it held. The
    // slot must therefore hold null or a valid string on entry, not uninitialised memory.
    if (x_slot != nullptr) QVValueRelease(x_slot);
    if (string != nullptr && QVStringIsEmpty(string) && empty_is_none) {
        QVValueRelease(string);
        string = nullptr;
    }
    x_slot = string;
}

} // namespace

// Takes a snapshot of the shared font table for one stack. The outputs are overwritten without
// being freed, so an old array must go through QVStackFreeLoadedFonts first. An empty table
// succeeds with a null array and count 0, and a failed allocation leaves the same values but
// returns false.
bool QVStackCopyLoadedFonts(QVStackLoadedFont*& r_fonts, uint32_t& r_count)
{
    r_fonts = nullptr;
    r_count = 0;
    uint32_t count = QVLogicalFontTableGetCount();
    if (count == 0) return true;
    QVStackLoadedFont* fonts = nullptr;
    if (!QVMemoryNewArray(count, sizeof(QVStackLoadedFont), reinterpret_cast<void**>(&fonts)))
        return false;
    for (uint32_t index = 0; index < count; index++) {
        QVStackLoadedFont& font = fonts[index];
        QVLogicalFontTableGetEntry(index, font.name, font.style, font.size, font.unicode);
        // The array needs its own reference to each name, because Save clears the shared table
        // before it adds these entries back from the array. QVStackFreeLoadedFonts releases it.
        QVValueRetain(font.name);
    }
    r_fonts = fonts;
    r_count = count;
    return true;
}

void QVStackFreeLoadedFonts(QVStackLoadedFont*& x_fonts, uint32_t& x_count)
{
    for (uint32_t index = 0; index < x_count; index++)
        QVValueRelease(x_fonts[index].name);
    QVMemoryDeleteArray(x_fonts);
    x_fonts = nullptr;
    x_count = 0;
}

void QVStack::FreeStackFiles()
{
    // The count covers the filled entries, not the allocated ones. SetStackFilesFromText may
    // allocate more room than it fills, and the unused slots must not be released.
    for (uint32_t index = 0; index < m_stackFileCount; index++) {
        QVValueRelease(m_stackFiles[index].name);
        QVValueRelease(m_stackFiles[index].path);
    }
    QVMemoryDeleteArray(m_stackFiles);
    m_stackFiles = nullptr;
    m_stackFileCount = 0;
}

void QVStack::FreeLinkAttributes()
{
    if (m_linkAttributes == nullptr) return;
    // A name can be null here, since ReadFields stores an empty name as none.
    for (QVStringRef name : { m_linkAttributes->color_name, m_linkAttributes->hilite_name,
             m_linkAttributes->visited_name })
        if (name != nullptr) QVValueRelease(name);
    QVMemoryDelete(m_linkAttributes);
    m_linkAttributes = nullptr;
}

// Replaces the whole list from text with one "name,path" pair on each line, split at the first
// comma. The text "a,b", "c", "d,", "e,f" on four lines allocates four slots and fills two: a with
// path b, and e with path f. Skipped lines are not errors; false means that splitting or
// allocation failed.
bool QVStack::SetStackFilesFromText(QVStringRef text)
{
    // The old list goes before anything can fail, so after a false return the stack has no stack
    // files rather than the earlier ones.
    FreeStackFiles();
    QVAutoProperList lines;
    if (!QVStringSplitByDelimiter(text, QVSTR("\n"), kQVStringCompareExact, lines.Out()))
        return false;
    uint32_t count = QVProperListGetLength(lines);
    // The number of lines is an upper bound on the entries, so the array does not have to grow in
    // the loop.
    bool succeeded = count == 0
        || QVMemoryNewArray(
            count, sizeof(QVStackFileEntry), reinterpret_cast<void**>(&m_stackFiles));
    for (uint32_t index = 0; succeeded && index < count; index++) {
        QVStringRef line = static_cast<QVStringRef>(QVProperListFetchElementAtIndex(lines, index));
        QVAutoString name;
        QVAutoString path;
        uint32_t comma = 0;
        // A line without a comma, or with nothing after it, names no file.
        if (!QVStringFirstIndexOfChar(line, ',', 0, kQVStringCompareExact, &comma)) continue;
        if (!QVStringDivideAtIndex(line, comma, name.Out(), path.Out())) {
            succeeded = false;
            break;
        }
        if (QVStringIsEmpty(path)) continue;
        // Take hands both references to the entry, and the count rises in the same step. If a
        // later line fails, FreeStackFiles releases exactly what was stored so far.
        m_stackFiles[m_stackFileCount++] = QVStackFileEntry { name.Take(), path.Take() };
    }
    lines.Reset();
    if (!succeeded) FreeStackFiles();
    // If every line was skipped, the unused array is dropped, so that a count of zero goes with a
    // null pointer.
    if (m_stackFileCount == 0) {
        QVMemoryDeleteArray(m_stackFiles);
        m_stackFiles = nullptr;
    }
    return succeeded;
}

// Builds the text that SetStackFilesFromText reads back. The caller owns the result; an empty list
// gives an empty string, and on failure r_text is left untouched.
bool QVStack::CopyStackFilesText(QVStringRef& r_text) const
{
    QVStringRef text = nullptr;
    if (!QVStringCreateMutable(0, &text)) return false;
    // The newline goes in front of every entry except the first, so the text does not end in an
    // empty line.
    for (uint32_t index = 0; index < m_stackFileCount; index++)
        if (!QVStringAppendFormat(text, index == 0 ? "%@,%@" : "\n%@,%@", m_stackFiles[index].name,
                m_stackFiles[index].path)) {
            QVValueRelease(text);
            return false;
        }
    r_text = text;
    return true;
}

// Writing.

QVStreamStatus QVStack::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    // The flag is global so that it reaches across the nested saves of objects and substacks. The
    // top-level stack clears it on entry and on each way out after writing, so it cannot leak into
    // the next save.
    if (IsTopLevel()) g_recordTailWritten = false;
    // Once the flag is set, the rest of the file counts as written. A substack that went on would
    // put its record in the stream a second time.
    if (g_recordTailWritten) return kQVStreamStatusNormal;
    // A group being edited goes back into its group first.
    StopEditingGroup();
    g_objectSaveOffset = QVPoint { 0, 0 };

    // 1. The font table: the entries the file had first, so that indices
    // inside kept records stay right, then those the objects need.
    QVLogicalFontTableClear();
    for (uint32_t index = 0; index < m_loadedFontCount; index++) {
        const QVStackLoadedFont& font = m_loadedFonts[index];
        QVLogicalFontTableFindOrAdd(font.name, font.style, font.size, font.unicode, true);
    }
    // GetFontIndex is called for its effect on the table, and its result is dropped. This has to
    // happen before WriteFields, which writes the table ahead of the cards and controls; a font
    // added while those are being saved would be missing from the file.
    auto add_font = [](QVObject& object) {
        if (object.NeedsFontRecord()) object.GetFontIndex();
        return true;
    };
    // Substacks are left out. Each one's Save clears the shared table and builds its own, which
    // works because WriteFields saves the substacks last, after this stack's table and objects are
    // out.
    add_font(*this);
    ForEachInRing(m_cards, add_font);
    ForEachInRing(
        m_controls, [&](QVObject& control) { return ForEachControlDeep(control, add_font); });

    // 3. The flags that announce the optional fields, and before 2700 the
    // old-format flag, for this save only.
    SetFlag(m_linkAttributes != nullptr, kQVStackFlagLinkAttributes);
    // These flags are recomputed from the fields because the reader has nothing else to tell it
    // which optional fields follow. An empty title counts as no title, so WriteFields gets a real
    // string whenever the flag is set.
    SetFlag(m_title != nullptr && !QVStringIsEmpty(m_title), kQVStackFlagTitle);
    SetFlag(m_stackFileCount != 0, kQVStackFlagStackFiles);
    // Cleared before the flags are copied and written, so neither the record nor the stack in
    // memory keeps it.
    m_flags &= ~kQVStackFlagNeverSaved;
    uint32_t saved_flags = m_flags;
    if (version < kQVStackFileVersion2700) m_flags |= kQVStackFlagOld;

    // 4 and 5. The stack's id in the record is its id counter.
    m_id = m_idCounter;
    // The record holds the height with the scrolled-off part added: a height of 400 with a scroll
    // of 20 is written as 420. The real rectangle is put back right after the object record,
    // before the status is checked, so a failed write restores it too.
    QVRectangle saved_rect = m_rect;
    m_rect.height = uint16_t(m_rect.height + m_verticalScroll);
    QVStreamStatus status = QVByteStreamWriteUInt8(kQVRecordTagStack, stream);
    if (status == kQVStreamStatusNormal)
        status = QVObject::Save(stream, part, force_extended, version);
    m_rect = saved_rect;
    // Just the old-format bit is put back. Restoring saved_flags whole would undo any other flag
    // change made while the object record was written.
    m_flags = (m_flags & ~kQVStackFlagOld) | (saved_flags & kQVStackFlagOld);
    if (status != kQVStreamStatusNormal) {
        if (IsTopLevel()) g_recordTailWritten = false;
        return status;
    }

    // 6 and 7. A kept record swallows what follows it only within this save.
    status = WriteFields(stream, part, force_extended, version);
    if (IsTopLevel()) g_recordTailWritten = false;
    return status;
}

// Writes the fields in exactly the order in which ReadRecord and ReadFields take them. Optional
// fields carry no marker of their own, so adding, dropping or moving one here needs the same
// change there, or everything after it is misread.
QVStreamStatus QVStack::WriteFields(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    const bool unicode = version >= kQVStackFileVersion7000;
    // Two empty strings of the 16-bit-prefix form.
    QV_TRY_STREAM(QVByteStreamWriteUInt32(0, stream));
    QV_TRY_STREAM(QVByteStreamWriteUInt32(m_iconId, stream));
    if ((m_flags & kQVStackFlagTitle) != 0) QV_TRY_STREAM(WriteTitle(m_title, stream, version));
    if ((m_flags & kQVStackFlagDecorations) != 0) {
        QV_TRY_STREAM(QVByteStreamWriteUInt16(m_decorations, stream));
        // Decorations of 0x0020 are followed by a four-byte window shape. With 0x8020 the
        // as-number bit is set as well, and nothing follows.
        if ((m_decorations & kDecorationsAsNumber) == 0
            && (m_decorations & kDecorationsWindowShape) != 0)
            QV_TRY_STREAM(QVByteStreamWriteUInt32(m_windowShape, stream));
    }
    if ((m_flags & kQVStackFlagResizable) != 0)
        for (uint16_t limit : { m_minWidth, m_minHeight, m_maxWidth, m_maxHeight })
            QV_TRY_STREAM(QVByteStreamWriteUInt16(limit, stream));
    QV_TRY_STREAM(QVByteStreamWriteString(OrEmpty(m_externals), stream, unicode));
    QV_TRY_STREAM(QVLogicalFontTableSave(stream, version));
    if ((m_flags & kQVStackFlagStackFiles) != 0) {
        QVAutoString text;
        if (!CopyStackFilesText(text.Out())) return kQVStreamStatusError;
        QV_TRY_STREAM(QVByteStreamWriteString(text, stream, unicode));
    }
    // The menubar flag is not recomputed by Save, so it can be set while no name is held. An empty
    // name is then written to fill the place the reader expects.
    if ((m_flags & kQVStackFlagMenubar) != 0)
        QV_TRY_STREAM(QVByteStreamWriteName(
            m_menubar != nullptr ? m_menubar : kQVEmptyName, stream, unicode));
    if ((m_flags & kQVStackFlagLinkAttributes) != 0) {
        // The pointer can be followed without a check because Save sets this flag from whether the
        // attributes exist.
        const QVStackLinkAttributes& link = *m_linkAttributes;
        const std::pair<const QVColor*, QVStringRef> colors[] = { { &link.color, link.color_name },
            { &link.hilite_color, link.hilite_name }, { &link.visited_color, link.visited_name } };
        for (const auto& [color, name] : colors) {
            QV_TRY_STREAM(QVByteStreamWriteColor(*color, stream));
            QV_TRY_STREAM(QVByteStreamWriteString(OrEmpty(name), stream, unicode));
        }
        QV_TRY_STREAM(QVByteStreamWriteUInt8(link.underline, stream));
    }
    QV_TRY_STREAM(SavePropertySets(stream, version));

    QVStreamStatus status = kQVStreamStatusNormal;
    // A false return has two meanings here: a failed save, with the error left in status, or a
    // tail that is already written, with status still normal. The second ends the loops early and
    // counts as success.
    auto save = [&](QVObject& object) {
        if (g_recordTailWritten) return false;
        status = object.Save(stream, part, force_extended, version);
        return status == kQVStreamStatusNormal;
    };
    // Substacks must come last. ReadObjects stops at the first tag that is not a card, control or
    // clip, so an object written after a substack would not be read as part of this stack.
    ForEachInRing(m_cards, save) && ForEachInRing(m_controls, save)
        && ForEachInRing(m_audioClips, save) && ForEachInRing(m_videoClips, save)
        && ForEachInRing(m_substacks, save);
    return status;
}

QVStreamStatus QVStack::SaveExtended(QVObjectOutputStream& stream, uint32_t part, uint32_t version)
{
    return SaveExtendedEmptyBlock(stream, part, version);
}

// Reading.

QVStreamStatus QVStack::Load(QVRecordReader&, uint32_t)
{
    // A stack is not read through the general object path. ReadRecord does the work, since it
    // needs the byte stream itself for the fields that follow the object record.
    return kQVStreamStatusError;
}

QVStreamStatus QVStack::LoadExtended(QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    // The stack's own record may lead with a word that is read and dropped;
    // skipping the record covers it.
    return LoadExtendedSkipBlock(stream, version, length);
}

// The caller has already consumed the tag byte and passes it in. Substacks are not read here;
// ReadSubstacks handles the stack records that follow.
QVStreamStatus QVStack::ReadRecord(QVByteStream* stream, uint32_t version, uint8_t tag)
{
    if (tag != kQVRecordTagStack) return kQVStreamStatusError;
    {
        // The block ends the reader's life before the stream is read directly again below.
        QVRecordReader reader(stream);
        QV_TRY_STREAM(LoadRecord(reader, version, QVObjectNameReading::AtOnce));
    }
    // These are the four zero bytes that WriteFields puts first. The value is dropped, but it must
    // be consumed for the icon id to start in the right place.
    uint32_t reserved = 0;
    QV_TRY_STREAM(QVByteStreamReadUInt32(reserved, stream));
    // Save stores the id counter as the stack's id, so the counter is recovered from it: a counter
    // of 1042 is saved as id 1042 and both are 1042 after reading.
    m_idCounter = m_id;
    return ReadFields(stream, version);
}

// Fills the stack step by step and returns at the first failure, leaving the fields read so far in
// place. The order of the flag steps matters: step 2 sets the old-format flag below 2700 and step
// 5 clears it below 2300, so of these versions just those from 2300 up to 2700 end with it set.
QVStreamStatus QVStack::ReadFields(QVByteStream* stream, uint32_t version)
{
    const bool unicode = version >= kQVStackFileVersion7000;
    // 2. The state the version and the character set give the stack.
    if (version < kQVStackFileVersion2700) m_flags |= kQVStackFlagOld;
    if (QVCharsetTranslateFlag != 0) m_stateFlags |= kQVStackStateCharset;
    // 3. The icon id.
    QV_TRY_STREAM(QVByteStreamReadUInt32(m_iconId, stream));
    // 4. The title and the decorations, which files up to 1000 do not have.
    if (version <= kQVStackFileVersion1000) {
        // The record's flags may claim fields that such a file does not hold. Clearing them keeps
        // later code from relying on values that were not read.
        m_flags &= ~(kQVStackFlagDecorations | kQVStackFlagTitle);
    } else {
        if ((m_flags & kQVStackFlagTitle) != 0) {
            QVStringRef title = nullptr;
            QV_TRY_STREAM(ReadTitle(title, stream, version));
            StoreString(m_title, title, false);
        }
        if ((m_flags & kQVStackFlagDecorations) != 0) {
            QV_TRY_STREAM(QVByteStreamReadUInt16(m_decorations, stream));
            if ((m_decorations & kDecorationsAsNumber) == 0
                && (m_decorations & kDecorationsWindowShape) != 0)
                QV_TRY_STREAM(QVByteStreamReadUInt32(m_windowShape, stream));
        }
    }
    // 5. Before 2300, the link-attribute, old-format, 0x100 and print-format
    // flags are cleared.
    if (version < kQVStackFileVersion2300)
        m_flags &= ~(
            kQVStackFlagLinkAttributes | kQVStackFlagOld | 0x100u | kQVStackFlagFormatForPrinting);
    // 6. The size limits of a resizable stack; a maximum of 1280 by 1024
    // reads as no limit.
    if ((m_flags & kQVStackFlagResizable) != 0) {
        for (uint16_t* limit : { &m_minWidth, &m_minHeight, &m_maxWidth, &m_maxHeight })
            QV_TRY_STREAM(QVByteStreamReadUInt16(*limit, stream));
        // Both values must match. A maximum of 1280 by 1024 becomes 65535 by 65535, while 1280 by
        // 800 is kept as it is.
        if (m_maxWidth == 1280 && m_maxHeight == 1024) m_maxWidth = m_maxHeight = 65535;
    }
    // 7. The externals.
    QVStringRef externals = nullptr;
    QV_TRY_STREAM(QVByteStreamReadString(externals, stream, unicode));
    StoreString(m_externals, externals, true);
    // 8. After 1300, the font table, kept for the next save, and the stack's
    // own font from it.
    if (version > kQVStackFileVersion1300) {
        QV_TRY_STREAM(QVLogicalFontTableLoad(stream, version));
        // The load fills the shared table, which the next save of a stack clears, so this stack
        // keeps its own copy. The old copy is freed first because the copy function overwrites the
        // pointer.
        QVStackFreeLoadedFonts(m_loadedFonts, m_loadedFontCount);
        if (!QVStackCopyLoadedFonts(m_loadedFonts, m_loadedFontCount)) return kQVStreamStatusError;
        // The object record comes before the font table in the stream, so the font index it gave
        // cannot be applied until the table has been loaded.
        if ((m_flags & kQVObjectFlagFontPair) != 0) {
            m_flags &= ~kQVObjectFlagFontPair;
            ApplyFontIndex(g_stackRecordFontIndex);
        }
    }
    // 9. The stack files, one "name,path" line each.
    if ((m_flags & kQVStackFlagStackFiles) != 0) {
        QVAutoString text;
        QV_TRY_STREAM(QVByteStreamReadString(text.Out(), stream, unicode));
        if (!SetStackFilesFromText(OrEmpty(text))) return kQVStreamStatusError;
    }
    // 10. The menubar's name.
    if ((m_flags & kQVStackFlagMenubar) != 0) {
        QVNameRef menubar = nullptr;
        QV_TRY_STREAM(QVByteStreamReadName(menubar, stream, unicode));
        if (m_menubar != nullptr) QVValueRelease(m_menubar);
        m_menubar = menubar;
    }
    // 11. The link colours with their names, and the underline setting.
    if ((m_flags & kQVStackFlagLinkAttributes) != 0) {
        // The old block must go first, since the allocation overwrites the pointer. The new
        // block's names have to start as null, because StoreString releases whatever a slot
        // already holds.
        FreeLinkAttributes();
        if (!QVMemoryNew(
                sizeof(QVStackLinkAttributes), reinterpret_cast<void**>(&m_linkAttributes)))
            return kQVStreamStatusError;
        QVStackLinkAttributes& link = *m_linkAttributes;
        const std::pair<QVColor*, QVStringRef*> colors[]
            = { { &link.color, &link.color_name }, { &link.hilite_color, &link.hilite_name },
                  { &link.visited_color, &link.visited_name } };
        for (const auto& [color, name] : colors) {
            QV_TRY_STREAM(QVByteStreamReadColor(*color, stream));
            QVStringRef read = nullptr;
            QV_TRY_STREAM(QVByteStreamReadString(read, stream, unicode));
            StoreString(*name, read, true);
        }
        QV_TRY_STREAM(QVByteStreamReadUInt8(link.underline, stream));
    }
    // 12. The property sets.
    QV_TRY_STREAM(LoadPropertySets(stream, version));
    QVModeStackFieldsRead();
    // 13. The cards and controls.
    return ReadObjects(stream, version);
}

// Reads cards, controls and clips in whatever order they come, until another tag appears. An end
// of the stream in place of a tag is not a normal finish here, unlike in ReadSubstacks, so
// something must follow the last object.
QVStreamStatus QVStack::ReadObjects(QVByteStream* stream, uint32_t version)
{
    QVRecordReader reader(stream);
    for (;;) {
        uint8_t tag = 0;
        QV_TRY_STREAM(reader.ReadUInt8(tag));
        // Cards are most of a stack's records: read in runs, without a
        // virtual call.
        if (tag == kQVRecordTagCard) {
            // The card tag is already consumed at this point. Nothing is appended here, so
            // LoadCards has to add the cards to the stack it is given.
            QV_TRY_STREAM(QVCard::LoadCards(reader, version, *this));
            continue;
        }
        QVObject* object = nullptr;
        if (QVRecordTagIsControl(tag) || QVRecordTagIsClip(tag))
            object = QVObjectCreateForTag(tag);
        else {
            // A foreign tag is the normal end of the list. The byte is given back so that whoever
            // reads the stream next sees the tag.
            m_savedRect = m_rect;
            return reader.StepBack();
        }
        if (object == nullptr) return kQVStreamStatusError;
        object->SetParent(this);
        QVStreamStatus status = object->Load(reader, version);
        if (status != kQVStreamStatusNormal) {
            // The failure is noted while the object still exists. It has not joined a ring yet, so
            // it must be deleted here.
            reader.NoteFailedObject(*object);
            delete object;
            return status;
        }
        if (tag == kQVRecordTagAudioClip)
            object->AppendTo(m_audioClips);
        else if (tag == kQVRecordTagVideoClip)
            object->AppendTo(m_videoClips);
        else
            AddControl(object);
    }
}

// Reads stack records one after another and makes each a direct substack of this stack. The end of
// the stream and a foreign tag both count as success; for the latter the stream moves back one
// byte, so the tag can be read again.
QVStreamStatus QVStack::ReadSubstacks(QVByteStream* stream, uint32_t version)
{
    for (;;) {
        uint8_t tag = 0;
        QVStreamStatus status = QVByteStreamReadUInt8(tag, stream);
        if (status == kQVStreamStatusEnd) return kQVStreamStatusNormal;
        if (status != kQVStreamStatusNormal) return status;
        if (tag != kQVRecordTagStack) return QVByteStreamSeekRelative(stream, -1);
        QVStack* substack = nullptr;
        if (!QVModeCreateStack(substack)) return kQVStreamStatusError;
        substack->SetParent(this);
        status = substack->ReadRecord(stream, version, tag);
        if (status != kQVStreamStatusNormal) {
            QVObjectReadFailureNoteObject(*substack, stream);
            delete substack;
            return status;
        }
        AppendSubstack(substack);
        // This needs the substack's cards and controls, so it can run no earlier than after
        // ReadRecord.
        substack->ComputeSharedGroups();
    }
}

void QVStack::MarkSharedGroups()
{
    ComputeSharedGroups();
}

// Counts how many card references each group has and marks those that do not have exactly one.
// Only groups directly in the control ring are considered, and the flag is set but not cleared
// here, so groups that already carry it are skipped.
void QVStack::ComputeSharedGroups()
{
    if (m_cards == nullptr || m_controls == nullptr) return;
    struct Entry {
        uint32_t id;
        uint32_t count;
        QVObject* group;
    };
    std::vector<Entry> groups;
    ForEachInRing(m_controls, [&](QVObject& control) {
        if (control.GetType() == kQVObjectTypeGroup
            && (control.GetFlags() & kQVObjectFlagSharedGroup) == 0)
            groups.push_back(Entry { control.GetId(), 0, &control });
        return true;
    });
    if (groups.empty()) return;
    // The signed difference keeps the order across a wrap of the counter: 5 - 9 gives -4, so 5
    // comes before 9, and 0xFFFFFFFF - 1 gives -2, so 0xFFFFFFFF comes before 1. This is a
    // consistent order only while the ids span less than half the 32-bit range. The sort and the
    // search must share it.
    auto before = [](const Entry& entry, uint32_t id) { return int32_t(entry.id - id) < 0; };
    std::sort(groups.begin(), groups.end(),
        [&](const Entry& left, const Entry& right) { return before(left, right.id); });
    ForEachInRing(m_cards, [&](QVObject& object) {
        return QVRingForEach<QVCardObjectRef>(
            static_cast<QVCard&>(object).References(), [&](QVCardObjectRef& reference) {
                auto found
                    = std::lower_bound(groups.begin(), groups.end(), reference.GetId(), before);
                // lower_bound gives the first entry not before the id, which may belong to another
                // group, so the id is compared. References to ordinary controls or to groups
                // already marked find no match and are ignored.
                if (found != groups.end() && found->id == reference.GetId()) found->count += 1;
                return true;
            });
    });
    // With one reference to group 1003, three to 1010 and none to 1020, the groups 1010 and 1020
    // are marked. A group that is on no card counts as shared too.
    for (const Entry& entry : groups)
        if (entry.count != 1) entry.group->SetFlagOn(kQVObjectFlagSharedGroup);
}

// Goes through the stack, its cards, its controls with their nested children, and then each
// substack in the same way. The first failure stops the walk, so the objects after it stay
// unresolved.
bool QVStack::ResolveBehaviors()
{
    auto resolve = [](QVObject& object) { return object.ResolveBehavior(); };
    return ResolveBehavior() && ForEachInRing(m_cards, resolve)
        && ForEachInRing(
            m_controls, [&](QVObject& control) { return ForEachControlDeep(control, resolve); })
        && ForEachInRing(m_substacks,
            [](QVObject& substack) { return static_cast<QVStack&>(substack).ResolveBehaviors(); });
}

// The text forms.

void QVStack::InitScriptOnly(QVStringRef script)
{
    SetScriptValue(script);
    // The old list was built from the previous script. It is dropped without parsing the new one
    // here.
    delete m_handlerList;
    m_handlerList = nullptr;
    SetScriptOnly(true);
    // A script-only text brings no cards, so one is made. A stack that already has cards keeps
    // them when its script is set again.
    if (m_cards == nullptr) EnsureCard();
}

// Parses at once and reports problems on stderr. The script stays set even when this returns
// false. A parse error leaves no handler list, while a script without handlers keeps its empty
// list.
bool QVStack::ReportScriptCompile(QVStringRef script)
{
    SetScriptValue(script);
    delete m_handlerList;
    m_handlerList = new QVScriptHandlerList();
    if (!m_handlerList->Parse(this, script)) {
        delete m_handlerList;
        m_handlerList = nullptr;
        uint16_t line = 0;
        uint16_t column = 0;
        QVParseErrors().GetFirstPosition(&line, &column);
        fprintf(stderr, "%s: Script parsing error at line %d, column %d\n",
            QVMessagePathGetCommandName(), line, column);
        return false;
    }
    uint32_t handlers = 0;
    // Handler kinds are numbered from 1 up to and including kKindCount. A script that parses but
    // holds nothing except comments adds up to 0 and is refused below.
    for (uint32_t kind = 1; kind <= QVScriptHandlerList::kKindCount; kind++)
        handlers += m_handlerList->GetHandlerCount(kind);
    if (handlers == 0) {
        fprintf(stderr, "%s: Script has no handlers\n", QVMessagePathGetCommandName());
        return false;
    }
    return true;
}

bool QVStack::SetCommandLineScript(QVStringRef script)
{
    return ReportScriptCompile(script);
}
