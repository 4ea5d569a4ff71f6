// The EPS object: an Encapsulated PostScript document kept as its text,
// prolog, scales, bounding box and page positions. It renders no
// PostScript: it shows its background, its border and, while resized, a
// dashed cross. A record may carry a preview picture, an image control the
// EPS owns.
#pragma once

#include "QVControl.h"

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

class QVImage;

// The EPS object's meanings of the flag word.
enum : uint32_t {
    kQVEpsFlagPreview = 1u << 14,
    kQVEpsFlagConstructed = 1u << 15,
    kQVEpsFlagSeparateScales = 1u << 16,
};

constexpr double kQVEpsDefaultScale = 0.5;
constexpr uint16_t kQVEpsDefaultBoxWidth = 612;
constexpr uint16_t kQVEpsDefaultBoxHeight = 792;

struct QVEpsBox {
    int16_t left;
    int16_t bottom;
    uint16_t width;
    uint16_t height;
    bool operator==(const QVEpsBox&) const = default;
};

class QVEps : public QVControl {
public:
    QVEps();
    QVEps(const QVEps& other);
    ~QVEps() override;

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
    void SetRect(const QVRectangle& rect) override;
    void Draw(QVContext& context, const QVRectangle& dirty, QVDrawIsolation isolation,
        QVDrawSprite sprite) override;
    QVControl* Clone() override;

    // The preview picture, null without one.
    const QVImage* GetPreview() const { return m_preview.get(); }

    // Takes the document's text, names the object after the path's last
    // part, reads its header and sizes it from the scales; false when the
    // header's sections lie outside the text.
    bool Import(const uint8_t* bytes, uint32_t length, const char* path);
    // Reads the bounding box and the pages from the text, keeping only a DOS
    // file's PostScript section and dropping a preview section; false when
    // the DOS header names bytes outside the text.
    bool ParseHeader();
    // The scales from the rectangle's size.
    void ScalesFromSize();
    // The rectangle's size from the scales.
    void SizeFromScales();

    const std::string& GetText() const { return m_text; }
    void SetTextValue(std::string text) { m_text = std::move(text); }
    const std::string& GetProlog() const { return m_prolog; }
    void SetPrologValue(std::string prolog) { m_prolog = std::move(prolog); }
    double GetXScale() const { return m_xScale; }
    double GetYScale() const { return m_yScale; }
    void SetScales(double x, double y) { m_xScale = x, m_yScale = y; }
    int16_t GetAngle() const { return m_angle; }
    QVEpsBox GetBox() const { return m_box; }
    uint16_t GetCurrentPage() const { return m_currentPage; }
    const std::vector<uint32_t>& GetPageOffsets() const { return m_pages; }

    // The points a pixel of the screen across and down.
    static double PointsPerPixelX();
    static double PointsPerPixelY();

private:
    QVStreamStatus LoadPreview(QVByteStream* stream, uint32_t version);

    std::string m_text;
    std::string m_prolog;
    double m_xScale { kQVEpsDefaultScale };
    double m_yScale { kQVEpsDefaultScale };
    int16_t m_angle { 0 };
    QVEpsBox m_box { 0, 0, kQVEpsDefaultBoxWidth, kQVEpsDefaultBoxHeight };
    uint16_t m_currentPage { 1 };
    std::vector<uint32_t> m_pages;
    std::unique_ptr<QVImage> m_preview;
};
