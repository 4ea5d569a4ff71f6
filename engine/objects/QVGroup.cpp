// The group's identity, children, record and visiting.

#include "QVGroup.h"

#include "QVObjectProperties.h"

#include "QVByteStream.h"
#include "QVErrorNumbers.h"
#include "QVLayerServices.h"
#include "QVObjectPlainRecord.h"
#include "QVObjectRing.h"
#include "QVObjectStream.h"
#include "QVObjectVisitor.h"
#include "QVOpaqueControl.h"
#include "QVPropertySet.h"
#include "QVRecordReader.h"
#include "QVStack.h"
#include "QVStackFileEncoding.h"
#include "QVStackFileVersion.h"

#include "QVGlobals.h"
#include "QVPredefinedNames.h"
#include "QVRedraw.h"

#include "QVMemory.h"
#include "QVString.h"
#include "QVStringEncoding.h"
#include "QVValue.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

// Groups nest in a file as deep as the file says, up to this depth (the
// outermost group is at depth 1).
constexpr uint32_t kMaximumGroupNesting = 256;

// The flags that announce the group's own fields after its record.
constexpr uint32_t kAnnouncedGroupFields
    = kQVGroupFlagLabel | kQVGroupFlagMargins | kQVGroupFlagBoundsLocked;

template<typename Function> void ForEachChild(QVListNode* ring, Function function)
{
    QVRingForEach<QVObject>(ring, [&](QVObject& child) {
        function(child);
        return true;
    });
}

// The label is UTF-8 in older files when the group's text is Unicode.
QVStreamStatus WriteLabel(QVStringRef label, QVByteStream* stream, uint32_t version, bool utf8)
{
    if (version >= kQVStackFileVersion7000) return QVByteStreamWriteString(label, stream, true);
    if (utf8) return QVByteStreamWriteUTF8CString(label, stream, 2);
    return QVByteStreamWriteString(label, stream, false);
}

QVStreamStatus ReadLabel(QVStringRef& r_label, QVByteStream* stream, uint32_t version, bool utf8)
{
    if (version >= kQVStackFileVersion7000) return QVByteStreamReadString(r_label, stream, true);
    if (utf8) return QVByteStreamReadUTF8CString(r_label, stream, 2);
    return QVByteStreamReadString(r_label, stream, false);
}

} // namespace

void QVGroupSetTemplateDefaults(QVGroup& group)
{
    group.SetFlagOn(
        kQVGroupFlagNoBackgroundBehavior | kQVGroupFlagRadioBehavior | kQVObjectFlagTraversalOn);
}

QVGroup::QVGroup(const QVGroup& other)
    : QVControl(other)
{
    // A copy left without a label (or these) when memory runs out, as
    // without a child it could not copy.
    if (other.m_extras != nullptr && EnsureExtras() != nullptr) {
        m_extras->clips_to_rect = other.m_extras->clips_to_rect;
        m_extras->scrollbar_width = other.m_extras->scrollbar_width;
        m_extras->bounds = other.m_extras->bounds;
        m_extras->h_scroll = other.m_extras->h_scroll;
        m_extras->v_scroll = other.m_extras->v_scroll;
    }
    if (!SetLabelValue(other.GetLabel())) SetFlagOff(kQVGroupFlagLabel);
    QVRingForEach<QVControl>(other.m_children, [&](QVControl& child) {
        QVControl* copy = child.Clone();
        if (copy == nullptr) return true;
        copy->SetParent(this);
        copy->AppendTo(m_children);
        return true;
    });
    // The copy's scrollbars are new ones, as the original's flags ask.
    for (QVScrollbarAxis axis : { QVScrollbarAxis::Horizontal, QVScrollbarAxis::Vertical }) {
        const QVControl* original = other.GetScrollbar(axis);
        if (original != nullptr && AdoptScrollbar(axis))
            GetScrollbar(axis)->SetRectValue(original->GetRect());
    }
}

QVControl* QVGroup::Clone()
{
    return new (std::nothrow) QVGroup(*this);
}

bool QVGroup::CheckDeletable()
{
    bool refused = (m_flags & kQVGroupFlagCantDelete) != 0;
    if (!refused && QVControl::CheckDeletable())
        return QVRingForEach<QVControl>(
            m_children, [](QVControl& child) { return child.CheckDeletable(); });
    if (!refused) return false;
    QVStringRef long_name = nullptr;
    if (!GetNamePropertyDefault(kQVNameFormLongName, long_name)) long_name = nullptr;
    auto add_error = QVScriptServicesGet().add_execution_error;
    if (add_error != nullptr) add_error(kQVExecErrorNotDeletable, long_name);
    if (long_name != nullptr) QVValueRelease(long_name);
    return false;
}

void QVGroup::RemoveReferences()
{
    QVRingForEach<QVControl>(m_children, [](QVControl& child) {
        child.RemoveReferences();
        return true;
    });
    QVControl::RemoveReferences();
}

QVGroup::~QVGroup()
{
    if (m_children != nullptr) DeleteChildren();
    delete m_extras;
}

// The children go in the order a call a level would delete them (each
// group's children, innermost first, before the group), but in one loop:
// groups nest a hundred deep in stack files, and a deletion recursing that
// deep returns through more frames than the processor predicts. 'open'
// holds the groups whose children are going, this one first; a group whose
// children are all gone goes from the group before it with nothing left to
// recurse into. Past the depth 'open' holds, a group's children go by the
// recursion of its own deletion. The group has children when called.
void QVGroup::DeleteChildren()
{
    constexpr uint32_t kOpenDepth = 64;
    QVGroup* open[kOpenDepth];
    uint32_t depth = 0;
    QVGroup* group = this;
    QVListNode* head = m_children;
    for (;;) {
        // Down the first children that are groups with children of their
        // own, to the first child with nothing left inside it.
        while ((static_cast<QVControl*>(head)->GetMiscFlags() & kQVMiscFlagGroup) != 0) {
            auto* inner = static_cast<QVGroup*>(head);
            if (inner->m_children == nullptr || depth == kOpenDepth) break;
            open[depth++] = group;
            group = inner;
            head = inner->m_children;
        }
        delete QVListNode::TakeHead(group->m_children);
        // Up while the groups are emptied, each going from the one before it.
        while ((head = group->m_children) == nullptr) {
            if (depth == 0) return;
            QVGroup* emptied = group;
            group = open[--depth];
            // The group emptied is its owner's head, gone into as the head:
            // alone in its ring (a chain of single groups), it is taken
            // without reading its owner's head again.
            if (emptied->IsAlone()) {
                group->m_children = nullptr;
                delete emptied;
            } else
                delete QVListNode::TakeHead(group->m_children);
        }
    }
}

QVGroup::Extras::~Extras()
{
    delete h_scrollbar;
    delete v_scrollbar;
    if (label != nullptr) QVValueRelease(label);
}

QVGroup::Extras* QVGroup::EnsureExtras()
{
    if (m_extras == nullptr) m_extras = new (std::nothrow) Extras;
    return m_extras;
}

void QVGroup::SetFocusChild(QVObjectHandle Extras::*slot, QVObject* child)
{
    if (child == nullptr && m_extras == nullptr) return;
    if (Extras* extras = EnsureExtras()) (extras->*slot).SetObject(child);
}

bool QVGroup::AdoptLabel(QVStringRef label)
{
    if (label == nullptr && m_extras == nullptr) return true;
    Extras* extras = EnsureExtras();
    if (extras == nullptr) {
        QVValueRelease(label);
        return false;
    }
    if (extras->label != nullptr) QVValueRelease(extras->label);
    extras->label = label;
    return true;
}

bool QVGroup::SetBoundsValue(const QVRectangle& bounds)
{
    if (m_extras == nullptr && bounds == QVRectangle { 0, 0, 0, 0 }) return true;
    if (EnsureExtras() == nullptr) return false;
    m_extras->bounds = bounds;
    return true;
}

void QVGroup::StoreBounds(const QVRectangle& bounds)
{
    (void)SetBoundsValue(bounds);
}

bool QVGroup::SetLockUpdates(bool lock)
{
    if (m_extras == nullptr && !lock) return true;
    if (EnsureExtras() == nullptr) return false;
    m_extras->lock_updates = lock;
    return true;
}

bool QVGroup::SetClipsToRect(bool clips)
{
    if (m_extras == nullptr && !clips) return true;
    if (EnsureExtras() == nullptr) return false;
    m_extras->clips_to_rect = clips;
    return true;
}

bool QVGroup::SetLabelValue(QVStringRef label)
{
    if (label != nullptr) QVValueRetain(label);
    if (!AdoptLabel(label)) return false;
    SetFlag(label != nullptr && !QVStringIsEmpty(label), kQVGroupFlagLabel);
    return true;
}

uint32_t QVGroup::GetType() const
{
    return kQVObjectTypeGroup;
}

const char* QVGroup::GetTypeString() const
{
    return "group";
}

const QVPropertyTable* QVGroup::GetPropertyTable() const
{
    return &kQVGroupPropertyTable;
}

bool QVGroup::Accept(QVObjectVisitor& visitor)
{
    return visitor.OnGroup(*this);
}

bool QVGroup::VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor)
{
    return QVObjectVisitRing(m_children, options, part, visitor);
}

QVStreamStatus QVGroup::Save(
    QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version)
{
    if (g_recordTailWritten) return kQVStreamStatusNormal;
    QV_TRY_STREAM(QVByteStreamWriteUInt8(kQVRecordTagGroup, stream));
    QV_TRY_STREAM(QVObject::Save(stream, part, force_extended || ClipsToRect(), version));
    if ((m_flags & kQVGroupFlagLabel) != 0)
        QV_TRY_STREAM(WriteLabel(GetLabel() != nullptr ? GetLabel() : kQVEmptyString, stream,
            version, (m_fontFlags & kQVFontFlagUnicode) != 0));
    if ((m_flags & kQVGroupFlagMargins) != 0)
        for (int16_t margin : m_margins)
            QV_TRY_STREAM(QVByteStreamWriteInt16(margin, stream));
    if ((m_flags & kQVGroupFlagBoundsLocked) != 0) {
        const QVRectangle bounds = GetBoundsValue();
        QV_TRY_STREAM(QVByteStreamWriteInt16(int16_t(bounds.x + g_objectSaveOffset.x), stream));
        QV_TRY_STREAM(QVByteStreamWriteInt16(int16_t(bounds.y + g_objectSaveOffset.y), stream));
        QV_TRY_STREAM(QVByteStreamWriteUInt16(bounds.width, stream));
        QV_TRY_STREAM(QVByteStreamWriteUInt16(bounds.height, stream));
    }
    QVStreamStatus status = SavePropertySets(stream, version);
    ForEachChild(m_children, [&](QVObject& child) {
        if (status == kQVStreamStatusNormal) status = child.Save(stream, part, false, version);
    });
    // A kept record wrote the group's end with the records it swallowed.
    if (status == kQVStreamStatusNormal && !g_recordTailWritten)
        status = QVByteStreamWriteUInt8(kQVRecordTagGroupEnd, stream);
    return status;
}

QVStreamStatus QVGroup::SaveExtended(QVObjectOutputStream& stream, uint32_t part, uint32_t version)
{
    QV_TRY_STREAM(stream.WriteTag(ClipsToRect() ? 1 : 0, 0));
    return QVObject::SaveExtended(stream, part, version);
}

QVStreamStatus QVGroup::LoadExtended(QVObjectInputStream& stream, uint32_t version, uint32_t length)
{
    if (length == 0) return kQVStreamStatusNormal;
    uint32_t tag, record_length, header_size;
    QV_TRY_STREAM(stream.ReadTag(tag, record_length, header_size));
    if (uint64_t(record_length) + header_size > length) return kQVStreamStatusError;
    if (!SetClipsToRect((tag & 1) != 0)) return kQVStreamStatusError;
    QV_TRY_STREAM(stream.Read(nullptr, record_length));
    return QVObject::LoadExtended(stream, version, length - record_length - header_size);
}

// Out of line, so that the common record's recursive reading stays small.
[[gnu::noinline]] QVStreamStatus QVGroup::LoadAnnouncedGroupFields(
    QVRecordReader& reader, uint32_t version)
{
    if ((m_flags & kQVGroupFlagLabel) != 0) {
        QVStringRef label = nullptr;
        QV_TRY_STREAM(reader.WithStream([&](QVByteStream* from) {
            return ReadLabel(label, from, version, (m_fontFlags & kQVFontFlagUnicode) != 0);
        }));
        if (!AdoptLabel(label)) return kQVStreamStatusError;
    }
    if ((m_flags & kQVGroupFlagMargins) != 0) {
        bool all_default = true;
        for (int16_t& margin : m_margins) {
            QV_TRY_STREAM(reader.ReadInt16(margin));
            all_default = all_default && margin == kQVControlDefaultMargin;
        }
        if (all_default) m_flags &= ~kQVGroupFlagMargins;
    }
    if ((m_flags & kQVGroupFlagBoundsLocked) != 0) {
        QVRectangle bounds = GetBoundsValue();
        QV_TRY_STREAM(reader.ReadInt16(bounds.x));
        QV_TRY_STREAM(reader.ReadInt16(bounds.y));
        QV_TRY_STREAM(reader.ReadUInt16(bounds.width));
        QV_TRY_STREAM(reader.ReadUInt16(bounds.height));
        if (!SetBoundsValue(bounds)) return kQVStreamStatusError;
    }
    return kQVStreamStatusNormal;
}

// The group's own record and what follows it before its children: the
// fields its flags announce and its property sets. 'parent' is a group the
// loader has just made this one in, null for any other.
[[gnu::always_inline]] inline QVStreamStatus QVGroup::LoadOwnFields(
    QVRecordReader& reader, uint32_t version, const QVGroup* parent)
{
    // Plain records are read inline; any other field by field.
    if (!(parent != nullptr ? LoadPlainRecordOfNew(reader, version, *parent)
                            : LoadPlainRecord(reader, version, QVObjectNameReading::Deferred)))
        QV_TRY_STREAM(LoadRecordInParts(reader, version, QVObjectNameReading::Deferred));
    // A nested group never behaves as a background (both bits in one
    // change); being new and in no ring yet, it is in no cache, so its
    // change is not counted as a watched one.
    if (parent != nullptr)
        m_flags = (m_flags & ~kQVObjectFlagSharedGroup) | kQVGroupFlagNoBackgroundBehavior;
    else if ((m_flags & kQVGroupFlagNoBackgroundBehavior) == 0)
        m_flags |= kQVObjectFlagSharedGroup;
    if ((m_fontFlags & kQVFontFlagInheritsUnicode) != 0) m_fontFlags |= kQVFontFlagUnicode;
    if ((m_flags & kAnnouncedGroupFields) != 0)
        QV_TRY_STREAM(LoadAnnouncedGroupFields(reader, version));
    // Most objects have no property set.
    if (!reader.NextIsNotTag(kQVPropertySetRecordTag))
        QV_TRY_STREAM(LoadPropertySets(reader, version));
    return kQVStreamStatusNormal;
}

// Nested groups are read in one loop rather than a call a level: 'open'
// holds the unfinished groups, this one first, and 'group' is the innermost,
// whose children are being read; once its end tag is read it goes into the
// one before it. A failure deletes the object that failed and every
// unfinished group around it, innermost first, each noted as the reader
// notes a failed object, and this group, the outermost, is left to the
// caller.
QVStreamStatus QVGroup::Load(QVRecordReader& reader, uint32_t version)
{
    QV_TRY_STREAM(LoadOwnFields(reader, version, nullptr));
    QVGroup* open[kMaximumGroupNesting];
    open[0] = this;
    QVGroup* group = this;
    // The innermost unfinished group's place in 'open'.
    QVGroup** top = open;
    // Whether each unfinished group holds a child yet, at its place in
    // 'open': a finished group goes into one still empty by a store alone,
    // without reading the head of its children, whose line was written a
    // hundred groups before in a deep nesting and is out of the nearest
    // cache by now.
    bool holds[kMaximumGroupNesting];
    holds[0] = m_children != nullptr;
    // A group is made inside the innermost only while its place is below
    // 'deepest', and from a plain record only while it is below
    // 'deepest_plain' (never in a file older than plain records).
    QVGroup** const deepest = open + kMaximumGroupNesting - 1;
    QVGroup** const deepest_plain = version >= kQVStackFileVersion7000 ? deepest : open;
    // What every nested group made from a plain record has from the load,
    // found once.
    QVDeletedObjectPool* const pool = g_currentDeletedObjectPool;
    // The groups made from plain records join the pool together, as many
    // as were made, before any other reading and before the load returns.
    uint32_t made_plain = 0;
    auto join_pool = [&] {
        if (pool != nullptr) pool->count += made_plain;
        made_plain = 0;
    };
    QVStreamStatus status = kQVStreamStatusNormal;
    // The reader's position, held here in a register while tags and plain
    // records are taken in place: the reader is given it back for any other
    // reading, and its position taken again after.
    const char* next = reader.NextInPlace();
    const char* end = reader.EndInPlace();
    auto with_reader = [&](auto read) {
        join_pool();
        reader.MoveInPlaceTo(next);
        QVStreamStatus result = read();
        next = reader.NextInPlace();
        end = reader.EndInPlace();
        return result;
    };
    // A failure, once the object that failed is deleted: every unfinished
    // group around it is deleted too, innermost first, each noted as the
    // reader notes a failed object.
    auto fail = [&](QVStreamStatus failed) {
        reader.MoveInPlaceTo(next);
        join_pool();
        for (; top != open; top -= 1) {
            reader.NoteFailedObject(**top);
            delete *top;
        }
        return failed;
    };
    for (;;) {
        uint8_t tag = 0;
        if (next != end)
            tag = uint8_t(*next++);
        else if ((status = with_reader([&] { return reader.ReadTag(tag); })) != kQVStreamStatusNormal)
            return fail(status);
        // The tag read is taken, and again the one after a plain record,
        // which is always in place.
        for (;;) {
            // The end tag and nested groups are the common tags; any other
            // is looked up.
            if (tag == kQVRecordTagGroupEnd
                || (tag != kQVRecordTagGroup && !QVRecordTagIsControl(tag))) {
                // A tag that starts no child ends the group as its end tag
                // does, and is read again by the group around it.
                if (tag != kQVRecordTagGroupEnd
                    && (status = with_reader([&] { return reader.StepBack(); }))
                        != kQVStreamStatusNormal)
                    return fail(status);
                if (group == this) {
                    reader.MoveInPlaceTo(next);
                    join_pool();
                    return kQVStreamStatusNormal;
                }
                QVGroup* finished = group;
                top -= 1;
                group = *top;
                bool& holds_child = holds[top - open];
                if (holds_child)
                    finished->AppendTo(group->m_children);
                else
                    group->m_children = finished;
                holds_child = true;
                break;
            }
            if (tag == kQVRecordTagGroup) {
                // The block first, as for any new group, so that a plain
                // record's fields go straight from the bytes into the group
                // made in it.
                void* block = operator new(sizeof(QVGroup), std::nothrow);
                if (block == nullptr) return fail(kQVStreamStatusError);
                // A plain record in place with nothing after it that belongs
                // to the group is made straight from its bytes, and the tag
                // after it taken.
                QVPlainRecord::Fields fields;
                const size_t size = top < deepest_plain
                    ? QVPlainRecord::Scan<1, ~uint64_t(0), kAnnouncedGroupFields>(next, end, fields)
                    : 0;
                if (size != 0 && (tag = uint8_t(next[size])) != kQVPropertySetRecordTag) {
                    // As LoadOwnFields leaves a nested group.
                    fields.flags = (fields.flags & ~kQVObjectFlagSharedGroup)
                        | kQVGroupFlagNoBackgroundBehavior;
                    const uint8_t font_flags
                        = (group->m_fontFlags & kQVFontFlagInheritsUnicode) != 0
                        ? kQVFontFlagInheritsUnicode | kQVFontFlagUnicode
                        : 0;
                    auto* child = ::new (block)
                        QVGroup(fields, { group, pool, font_flags });
                    next += size + 1;
                    made_plain += 1;
                    top += 1;
                    *top = child;
                    holds[top - open] = false;
                    group = child;
                    continue;
                }
                auto* child = ::new (block) QVGroup;
                child->SetParentOfNew(*group);
                // Past the deepest nesting a record is refused, so that a
                // damaged or hostile file cannot take the reading any deeper.
                status = top < deepest
                    ? with_reader([&] { return child->LoadOwnFields(reader, version, group); })
                    : kQVStreamStatusError;
                if (status != kQVStreamStatusNormal) {
                    reader.NoteFailedObject(*child);
                    delete child;
                    return fail(status);
                }
                top += 1;
                *top = child;
                holds[top - open] = false;
                group = child;
                break;
            }
            QVControl* child = QVControlCreateForTag(tag);
            if (child == nullptr) return fail(kQVStreamStatusError);
            child->SetParentOfNew(*group);
            status = with_reader([&] { return child->Load(reader, version); });
            if (status != kQVStreamStatusNormal) {
                reader.NoteFailedObject(*child);
                delete child;
                return fail(status);
            }
            child->AppendTo(group->m_children);
            holds[top - open] = true;
            break;
        }
    }
}

void QVGroup::Open()
{
    if (m_openCount != 0) {
        // Shown by another card as well (a group two cards share stays open
        // across the move): only the count rises, as the control's open
        // would leave it, and the children and scrollbars follow.
        m_openCount += 1;
        OpenChildrenAndScrollbars();
        return;
    }
    // The focus among the children starts afresh.
    if (m_extras != nullptr) {
        m_extras->child_has_mouse = false;
        m_extras->key_focus_child.SetObject(nullptr);
        m_extras->last_key_focus_child.SetObject(nullptr);
        m_extras->pending_key_focus_child.SetObject(nullptr);
    }
    QVControl::Open();
    OpenChildrenAndScrollbars();
}

void QVGroup::OpenChildrenAndScrollbars()
{
    ForEachChild(m_children, [](QVObject& child) { child.Open(); });
    if (!HasScrollbars()) return;
    OpenScrollbars();
    LayoutScrollbars();
}

// When the group's font changes, its open children take it again.
bool QVGroup::RecomputeFonts(QVFont* parent_font, bool force)
{
    bool changed = QVObject::RecomputeFonts(parent_font, force);
    if (!changed) return false;
    ForEachChild(m_children, [&](QVObject& child) {
        if (child.IsOpen()) changed = child.RecomputeFonts(GetFont(), force) || changed;
    });
    // A shown name is as tall as the font.
    if ((m_flags & kQVGroupFlagShowName) != 0) Refit();
    return changed;
}

void QVGroup::Close()
{
    if (m_openCount == 0) return;
    ForEachChild(m_children, [](QVObject& child) { child.Close(); });
    if (HasScrollbars()) CloseScrollbars();
    // Still shown by another card: only the count falls, as the object's
    // close would leave it.
    if (m_openCount > 1) {
        m_openCount -= 1;
        return;
    }
    QVObject::Close();
}

void QVGroup::SetMargin(QVMarginSide side, int16_t value)
{
    QVControl::SetMargin(side, value);
    SetFlag(!HasDefaultMargins(), kQVGroupFlagMargins);
}

QVControl* QVGroup::FindByOrdinal(uint32_t type, uint32_t& x_counter)
{
    if (QVControl* self = QVControl::FindByOrdinal(type, x_counter)) return self;
    QVControl* found = nullptr;
    QVRingForEach<QVControl>(m_children, [&](QVControl& child) {
        found = child.FindByOrdinal(type, x_counter);
        return found == nullptr;
    });
    return found;
}

QVControl* QVGroup::FindByName(uint32_t type, QVNameRef name)
{
    if (QVControl* self = QVControl::FindByName(type, name)) return self;
    QVControl* found = nullptr;
    QVRingForEach<QVControl>(m_children, [&](QVControl& child) {
        found = child.FindByName(type, name);
        return found == nullptr;
    });
    return found;
}

bool QVGroup::CountUpTo(uint32_t type, const QVControl* target, uint32_t& x_counter)
{
    if (QVControl::CountUpTo(type, target, x_counter)) return true;
    bool met = false;
    QVRingForEach<QVControl>(m_children, [&](QVControl& child) {
        met = child.CountUpTo(type, target, x_counter);
        return !met;
    });
    return met;
}

uint32_t QVGroup::CountChildren(uint32_t type)
{
    uint32_t count = 0;
    QVRingForEach<QVControl>(m_children, [&](QVControl& child) {
        child.CountUpTo(type, nullptr, count);
        return true;
    });
    return count;
}

QVControl* QVGroup::FindChildByIndex(uint32_t type, uint32_t index)
{
    QVControl* found = nullptr;
    QVRingForEach<QVControl>(m_children, [&](QVControl& child) {
        found = child.FindByOrdinal(type, index);
        return found == nullptr;
    });
    return found;
}

QVControl* QVGroup::FindChildByOrdinal(uint32_t type, uint32_t ordinal)
{
    uint32_t count = CountChildren(type);
    uint32_t index = 0;
    if (!QVObjectOrdinalToIndex(ordinal, count, index)) return nullptr;
    return FindChildByIndex(type, index);
}

QVControl* QVGroup::FindChildById(uint32_t type, uint32_t id)
{
    QVControl* found = nullptr;
    QVRingForEach<QVControl>(m_children, [&](QVControl& child) {
        found = child.FindById(type, id, true);
        return found == nullptr;
    });
    return found;
}

QVControl* QVGroup::FindChildByNameOrNumber(uint32_t type, QVNameRef name)
{
    uint32_t number = 0;
    if (QVObjectNameIsNumber(name, number))
        return number >= 1 ? FindChildByIndex(type, number - 1) : nullptr;
    QVControl* found = nullptr;
    QVRingForEach<QVControl>(m_children, [&](QVControl& child) {
        found = child.FindByName(type, name);
        return found == nullptr;
    });
    return found;
}

QVControl* QVGroup::FindControlById(uint32_t type, uint32_t id)
{
    // The direct children first, then the nested groups' own.
    QVControl* found = nullptr;
    QVRingForEach<QVControl>(m_children, [&](QVControl& child) {
        found = child.FindById(type, id, false);
        return found == nullptr;
    });
    if (found != nullptr) return found;
    QVRingForEach<QVControl>(m_children, [&](QVControl& child) {
        if (child.GetType() == kQVObjectTypeGroup)
            found = static_cast<QVGroup&>(child).FindControlById(type, id);
        return found == nullptr;
    });
    return found;
}

namespace {

bool AppendChildLines(QVListNode* ring, bool nested, bool names, std::string& x_text)
{
    bool done = true;
    QVRingForEach<QVControl>(ring, [&](QVControl& child) {
        if (child.IsKeptRecord()) return true;
        if (!x_text.empty()) x_text += '\n';
        if (names) {
            QVStringRef name = nullptr;
            char* utf8 = nullptr;
            done = child.GetNameProperty(kQVNameFormShortName, 0, name)
                && QVStringConvertToUTF8String(name, &utf8);
            if (done) x_text += utf8;
            QVMemoryDeallocate(utf8);
            if (name != nullptr) QVValueRelease(name);
        } else {
            x_text += std::to_string(child.GetId());
        }
        if (done && nested && child.GetType() == kQVObjectTypeGroup)
            done = AppendChildLines(static_cast<QVGroup&>(child).ChildrenRing(), true, names, x_text);
        return done;
    });
    return done;
}

} // namespace

bool QVGroup::CopyChildList(bool nested, bool names, QVStringRef& r_list)
{
    std::string text;
    if (!AppendChildLines(m_children, nested, names, text)) return false;
    return QVStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
        uint32_t(text.size()), kQVStringEncodingUTF8, false, &r_list);
}

QVRectangle QVGroup::ComputeContentBounds()
{
    if ((m_flags & kQVGroupFlagBoundsLocked) != 0) return GetBoundsValue();
    int32_t left = int32_t(m_rect.x) + m_margins[uint8_t(QVMarginSide::Left)];
    int32_t top = int32_t(m_rect.y) + m_margins[uint8_t(QVMarginSide::Top)];
    int32_t right = left;
    int32_t bottom = top;
    bool first = true;
    QVRingForEach<QVObject>(m_children, [&](QVObject& child) {
        if ((child.GetFlags() & kQVObjectFlagVisible) == 0) return true;
        QVRectangle rect = child.GetRect();
        int32_t child_right = int32_t(rect.x) + rect.width;
        int32_t child_bottom = int32_t(rect.y) + rect.height;
        if (first) {
            left = rect.x, top = rect.y, right = child_right, bottom = child_bottom;
            first = false;
        } else {
            left = std::min(left, int32_t(rect.x));
            top = std::min(top, int32_t(rect.y));
            right = std::max(right, child_right);
            bottom = std::max(bottom, child_bottom);
        }
        return true;
    });
    left -= m_margins[uint8_t(QVMarginSide::Left)];
    top -= m_margins[uint8_t(QVMarginSide::Top)];
    right += m_margins[uint8_t(QVMarginSide::Right)];
    bottom += m_margins[uint8_t(QVMarginSide::Bottom)];
    if ((m_flags & kQVObjectFlagShowBorder) != 0) {
        int32_t border = GetBorderWidthValue();
        left -= border, top -= border, right += border, bottom += border;
    }
    auto clamp16 = [](int32_t value) {
        return int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
    };
    auto clampWidth = [](int32_t value) { return uint16_t(std::clamp<int32_t>(value, 0, UINT16_MAX)); };
    return { clamp16(left), clamp16(top), clampWidth(right - left), clampWidth(bottom - top) };
}

void QVGroup::SetRect(const QVRectangle& rect)
{
    const bool resized = rect.width != m_rect.width || rect.height != m_rect.height;
    PlaceRect(rect);
    // A new size is announced to the group's own handler, once while it runs.
    if (!resized || (m_stateFlags & kQVGroupStateResizeNotifying) != 0
        || (GetHandlerBits() & kQVHandlerBitResizeControl) == 0)
        return;
    m_stateFlags |= kQVGroupStateResizeNotifying;
    QVObjectHandle self(this);
    Message(kQVNameResizeControl, nullptr, QVMessageDefaults::Change, QVMessageOrigin::Event,
        QVMessageDelivery::Normal);
    if (self.IsValid()) m_stateFlags &= ~kQVGroupStateResizeNotifying;
}

void QVGroup::PlaceRect(const QVRectangle& rect)
{
    int32_t dx = int32_t(rect.x) - m_rect.x;
    int32_t dy = int32_t(rect.y) - m_rect.y;
    bool same_far_edges = int32_t(rect.x) + rect.width == int32_t(m_rect.x) + m_rect.width
        && int32_t(rect.y) + rect.height == int32_t(m_rect.y) + m_rect.height;
    // Resized by its handles, the group keeps its children where they are.
    bool resizing = (m_stateFlags & kQVControlStateResizing) != 0;
    if (m_children == nullptr || (dx == 0 && dy == 0) || same_far_edges || resizing) {
        m_rect = rect;
        LayoutScrollbars();
        AlignContent();
        return;
    }
    // The content goes back to its unscrolled place, moves with the group
    // and is scrolled as before.
    int32_t h_scroll = GetHScroll();
    int32_t v_scroll = GetVScroll();
    // The content goes and comes back in one move: the script hears of no
    // scroll.
    ScrollAlong(true, -h_scroll, false, false);
    ScrollAlong(false, -v_scroll, false, false);
    QVRingForEach<QVObject>(m_children, [&](QVObject& child) {
        QVRectangle moved = child.GetRect();
        moved.x = int16_t(moved.x + dx);
        moved.y = int16_t(moved.y + dy);
        child.SetRect(moved);
        return true;
    });
    QVRectangle bounds = GetBoundsValue();
    bounds.x = int16_t(bounds.x + dx);
    bounds.y = int16_t(bounds.y + dy);
    StoreBounds(bounds);
    m_rect = rect;
    LayoutScrollbars();
    ScrollAlong(true, h_scroll, false, false);
    ScrollAlong(false, v_scroll, false, false);
    // A scroll past what the content now allows (it shrank while the group
    // kept its rectangle) comes back clamped: the content no longer lies
    // where it did within the group, so what the group's layer holds is
    // drawn again, as after a scroll.
    if (GetHScroll() != h_scroll || GetVScroll() != v_scroll) LayerRedraw();
}

void QVGroup::SetShowBorder(QVExecContext& context, uint32_t part, bool setting)
{
    QVControl::SetShowBorder(context, part, setting);
    Refit();
}

void QVGroup::SetBorderWidth(QVExecContext& context, uint32_t part, uint32_t width)
{
    QVControl::SetBorderWidth(context, part, width);
    Refit();
}

void QVGroup::SetTextSize(QVExecContext& context, uint32_t part, const uint32_t* size)
{
    QVControl::SetTextSize(context, part, size);
    Refit();
}

void QVGroup::SetTextHeight(QVExecContext& context, uint32_t part, const uint32_t* height)
{
    QVControl::SetTextHeight(context, part, height);
    UpdateScrollbars(false);
}

void QVGroup::SetDisabled(QVExecContext& context, uint32_t part, bool setting)
{
    if (!ChangeFlag(setting, kQVObjectFlagDisabled)) return;
    QVRedrawLockScreen();
    QVRingForEach<QVControl>(m_children, [&](QVControl& child) {
        child.SetDisabled(context, part, setting);
        return true;
    });
    // The scrollbars look like the group.
    constexpr uint32_t kShared = kQVObjectFlagThreeD | kQVObjectFlagOpaque | kQVObjectFlagDisabled;
    for (QVControl* scrollbar : { HScrollbar(), VScrollbar() })
        if (scrollbar != nullptr) scrollbar->SetFlagsValue((scrollbar->GetFlags() & ~kShared) | (m_flags & kShared));
    QVRedrawUnlockScreen();
}

void QVGroup::Refit()
{
    ComputeChildBounds();
}

bool QVGroup::ComputeChildBounds()
{
    if (LocksUpdates()) return false;
    const QVRectangle old_rect = m_rect;
    const QVRectangle old_effective = GetEffectiveRect();
    const QVRectangle old_bounds = GetBoundsValue();
    QVRectangle bounds = ComputeContentBounds();
    if ((m_flags & kQVGroupFlagBoundsLocked) == 0) StoreBounds(bounds);
    bounds = GetBoundsValue();
    // The content stays where it is on the card while a scrolling layer's
    // content rectangle, where its tiles start, moves.
    if (bounds.x != old_bounds.x || bounds.y != old_bounds.y)
        LayerScroll(int32_t(old_bounds.x) - bounds.x, int32_t(old_bounds.y) - bounds.y);
    if ((m_flags & kQVObjectFlagLockLocation) != 0 || ClipsToRect()) {
        // The rectangle stays; the content is aligned to it.
        AlignContent();
        UpdateScrollbars(false);
    } else {
        m_rect = bounds;
        if ((m_flags & kQVGroupFlagShowName) != 0) {
            // The label sits in the top edge: the rectangle grows upwards
            // by the label's height less the border it overlaps.
            const int32_t grow = int32_t(MeasureText(kQVEmptyString).height) - GetBorderWidthValue();
            m_rect.y = int16_t(std::clamp<int32_t>(m_rect.y - grow, INT16_MIN, INT16_MAX));
            m_rect.height = uint16_t(std::clamp<int32_t>(m_rect.height + grow, 0, UINT16_MAX));
        }
        // The scrollbars lie outside the content.
        if (HScrollbar() != nullptr)
            m_rect.height
                = uint16_t(std::min<int32_t>(m_rect.height + GetScrollbarWidth(), UINT16_MAX));
        if (VScrollbar() != nullptr)
            m_rect.width
                = uint16_t(std::min<int32_t>(m_rect.width + GetScrollbarWidth(), UINT16_MAX));
        if (m_extras != nullptr) {
            m_extras->h_scroll = 0;
            m_extras->v_scroll = 0;
        }
        LayoutScrollbars();
    }
    if (m_rect == old_rect) {
        // The scrollbars show how much content there is.
        if (HasScrollbars() && GetBoundsValue() != old_bounds) RedrawIfOpen();
        return false;
    }
    // A group around this one that takes a new rectangle too redraws
    // both of its own, which hold both of this one's.
    if (!UpdateParentGroupBounds()) {
        if (IsScrollingLayer()) {
            // The cached content stays where it is: only what the group
            // now covers or uncovers is drawn again, and it is composited
            // in its new rectangle.
            RedrawUncovered(old_effective, GetEffectiveRect());
            LayerEffectiveRectChanged(old_effective, false, IsShown());
        } else {
            InvalidateAfterRectChange(old_effective);
        }
    }
    if ((m_stateFlags & kQVObjectStateSelected) != 0) {
        InvalidateWithHandles(old_rect);
        InvalidateWithHandles(m_rect);
    }
    GeometryChanged(m_rect);
    return true;
}

void QVGroup::RedrawUncovered(const QVRectangle& before, const QVRectangle& after)
{
    QVStack* stack = IsOpen() && IsShown() ? QVStackOf(*this) : nullptr;
    if (stack == nullptr) return;
    // The union of the two less their intersection, as up to four strips:
    // the full-height ones at the left and right, then the ones above and
    // below between them.
    const QVRectangle all = QVUtilRectangleUnion(before, after);
    const QVRectangle both = QVUtilRectangleIntersect(before, after);
    if (both.IsEmpty()) {
        stack->DirtyRect(before);
        stack->DirtyRect(after);
        return;
    }
    const int32_t left = all.x;
    const int32_t top = all.y;
    const int32_t right = int32_t(all.x) + all.width;
    const int32_t bottom = int32_t(all.y) + all.height;
    const int32_t inner_left = both.x;
    const int32_t inner_right = int32_t(both.x) + both.width;
    const int32_t inner_top = both.y;
    const int32_t inner_bottom = int32_t(both.y) + both.height;
    auto strip = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        if (x1 <= x0 || y1 <= y0) return;
        stack->DirtyRect({ int16_t(x0), int16_t(y0), uint16_t(x1 - x0), uint16_t(y1 - y0) });
    };
    strip(left, top, inner_left, bottom);
    strip(inner_right, top, right, bottom);
    strip(inner_left, top, inner_right, inner_top);
    strip(inner_left, inner_bottom, inner_right, bottom);
}

namespace {

// The new scroll value along one axis: clamped to 0 and to what the content
// exceeds the visible extent by, unless the axis is unbounded.
int32_t ClampScroll(int32_t wanted, int32_t content, int32_t visible, bool unbounded)
{
    if (unbounded) return wanted;
    if (wanted < 0 || content < visible) return 0;
    return std::min(wanted, content - visible);
}

} // namespace

bool QVGroup::HScrollBy(int32_t delta, bool redraw)
{
    return ScrollAlong(true, delta, redraw, true);
}

bool QVGroup::VScrollBy(int32_t delta, bool redraw)
{
    return ScrollAlong(false, delta, redraw, true);
}

bool QVGroup::ScrollAlong(bool horizontal, int32_t delta, bool redraw, bool announce)
{
    QVRectangle content = ComputeContentBounds();
    QVRectangle visible = GetVisibleRect();
    const int32_t scroll = horizontal ? GetHScroll() : GetVScroll();
    // An unbounded axis is clamped all the same while its scrollbar shows.
    const bool unbounded = horizontal
        ? (m_flags & kQVGroupFlagUnboundedHScroll) != 0 && HScrollbar() == nullptr
        : (m_flags & kQVGroupFlagUnboundedVScroll) != 0 && VScrollbar() == nullptr;
    int32_t wanted = ClampScroll(scroll + delta, horizontal ? content.width : content.height,
        horizontal ? visible.width : visible.height, unbounded);
    if (wanted == scroll) return true;
    // The scroll is kept in the extras: without them, nothing moves.
    Extras* extras = EnsureExtras();
    if (extras == nullptr) return false;
    int32_t shift = scroll - wanted;
    QVRingForEach<QVObject>(m_children, [&](QVObject& child) {
        QVRectangle rect = child.GetRect();
        if (horizontal)
            rect.x = int16_t(rect.x + shift);
        else
            rect.y = int16_t(rect.y + shift);
        child.SetRectValue(rect);
        return true;
    });
    if (horizontal) {
        extras->bounds.x = int16_t(extras->bounds.x + shift);
        extras->h_scroll = wanted;
    } else {
        extras->bounds.y = int16_t(extras->bounds.y + shift);
        extras->v_scroll = wanted;
    }
    if (!IsOpen()) return true;
    if (redraw) LayerRedraw();
    // The script hears of every scroll of an open group, as of a drag of
    // its scrollbar's thumb.
    if (announce) MessageWithInteger(kQVNameScrollbarDrag, wanted);
    return true;
}
