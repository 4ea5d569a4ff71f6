// The two small controls that serve the paint tools: the magnifier, the
// surface of the "Magnify" stack that shows the magnified image enlarged and
// passes the mouse to it, and the colour palette, a grid of the built-in
// palette's colours from which the browse tool picks one.
#pragma once

#include "QVControl.h"

#include <stdint.h>

class QVImage;

class QVMagnifier : public QVControl {
public:
    QVMagnifier() = default;
    QVMagnifier(const QVMagnifier& other);
    ~QVMagnifier() override;

    uint32_t GetType() const override;
    bool Accept(QVObjectVisitor& visitor) override;
    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    using QVObject::Load;
    QVStreamStatus Load(QVRecordReader& reader, uint32_t version) override;
    QVStreamStatus LoadExtended(
        QVObjectInputStream& stream, uint32_t version, uint32_t length) override;
    void Open() override;
    void Close() override;
    bool FocusNext() override;
    bool FocusPrevious() override;
    bool MouseMove(int32_t x, int32_t y) override;
    void MouseLeave() override;
    bool MouseDown(uint32_t button) override;
    bool MouseUp(uint32_t button, bool release) override;
    bool MouseDoubleDown(uint32_t button) override;
    bool MouseDoubleUp(uint32_t button) override;
    void Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
        QVDrawSprite sprite) override;
    QVControl* Clone() override;

    // The open magnifier, or null.
    static QVMagnifier* Current();
    // The image shown enlarged: an image that is magnifying, or null.
    static QVImage* MagnifiedImage();

private:
    bool m_cursorSet { false };
};

class QVColorPalette : public QVControl {
public:
    QVColorPalette() = default;
    QVColorPalette(const QVColorPalette& other);

    uint32_t GetType() const override;
    const char* GetTypeString() const override;
    bool Accept(QVObjectVisitor& visitor) override;
    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    QVStreamStatus SaveExtended(
        QVObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    using QVObject::Load;
    QVStreamStatus Load(QVRecordReader& reader, uint32_t version) override;
    QVStreamStatus LoadExtended(
        QVObjectInputStream& stream, uint32_t version, uint32_t length) override;
    bool MouseDown(uint32_t button) override;
    bool MouseUp(uint32_t button, bool release) override;
    void Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
        QVDrawSprite sprite) override;
    QVControl* Clone() override;

    // The colour picked last, 0xFFRRGGBB; 0 before any pick. Not saved.
    uint32_t GetSelectedColor() const { return m_selected; }
    // The grid the screen's colour depth gives.
    static void GetGrid(uint32_t depth, uint32_t& r_columns, uint32_t& r_rows);

private:
    uint32_t CellAt(int32_t x, int32_t y) const;

    uint32_t m_selected { 0 };
};
