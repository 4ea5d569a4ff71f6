// The group control: its children ring and its record in stack files (tag
// 5: the object record, label, margins, locked bounds, property sets, the
// children's records and the end tag 6). The rest comes with the object tree.
#pragma once

#include "QVControl.h"

// Group flag bits.
enum : uint32_t {
    kQVGroupFlagMargins = 1u << 19,
    kQVGroupFlagLabel = 1u << 21,
    // Set when the group does not behave as a background.
    kQVGroupFlagNoBackgroundBehavior = 1u << 24,
    kQVGroupFlagBoundsLocked = 1u << 25,
};

class QVGroup : public QVControl {
public:
    QVGroup() = default;
    ~QVGroup() override;
    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    const QVPropertyTable* GetPropertyTable() const override;
    bool Accept(QVObjectVisitor& visitor) override;
    bool VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor) override;

    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    // Reads the record after its tag byte, children included; a tag that
    // starts no child ends the group and, unless it is the end tag, stays in
    // the stream.
    QVStreamStatus Load(QVByteStream* stream, uint32_t version) override;
    QVStreamStatus LoadExtended(
        QVObjectInputStream& stream, uint32_t version, uint32_t length) override;
    void Open() override;
    void Close() override;

    // The group's child controls (owned).
    QVListNode*& ChildrenRing() { return m_children; }
    QVStringRef GetLabel() const { return m_label; }
    void SetLabelValue(QVStringRef label);
    // Left, right, top, bottom.
    void SetMargins(int16_t left, int16_t right, int16_t top, int16_t bottom)
    {
        m_margins[0] = left;
        m_margins[1] = right;
        m_margins[2] = top;
        m_margins[3] = bottom;
    }
    QVRectangle GetBoundsValue() const { return m_bounds; }
    void SetBoundsValue(const QVRectangle& bounds) { m_bounds = bounds; }
    bool ClipsToRect() const { return m_clipsToRect; }

private:
    QVListNode* m_children { nullptr };
    QVStringRef m_label { nullptr };
    int16_t m_margins[4] { 4, 4, 4, 4 };
    QVRectangle m_bounds { 0, 0, 0, 0 };
    bool m_clipsToRect { false };
};

// A new, empty object for a control or clip record tag: a group for tag 5,
// a record-keeping control for the classes not built yet; null for any
// other tag.
QVControl* QVControlCreateForTag(uint8_t tag);
