// A platform theme for tests: installed while it lives, it draws the
// widget kinds it is given as flat boxes (a scrollbar's thumb as a darker
// band where its values put it) and keeps every record it was asked to
// draw.
#pragma once

#include "QVTheme.h"

#include "QVContext.h"
#include "QVRectangle.h"

#include <algorithm>
#include <set>
#include <vector>

class FakeTheme : public QVThemeDrawing {
public:
    struct Call {
        QVThemeWidgetInfo info;
        QVRectangle rect;
        double values[6] {};
    };

    FakeTheme(uint32_t id, std::set<uint32_t> kinds)
        : m_id(id)
        , m_kinds(std::move(kinds))
    {
        QVThemeSetDrawing(this);
    }
    ~FakeTheme() override { QVThemeSetDrawing(nullptr); }
    FakeTheme(const FakeTheme&) = delete;
    FakeTheme& operator=(const FakeTheme&) = delete;

    uint32_t GetThemeId() const override { return m_id; }
    uint32_t GetLookAndFeel() const override { return 5; }
    int32_t GetMetric(uint32_t number) const override { return number == 11 ? 17 : 0; }
    uint32_t GetSystemVersion() const override { return system_version; }
    bool IsWidgetSupported(uint32_t kind) const override { return m_kinds.count(kind) != 0; }
    void DrawWidget(
        QVContext& context, const QVThemeWidgetInfo& info, const QVRectangle& rect) override
    {
        Call call { info, rect, {} };
        if (info.data_kind == 1 && info.data != nullptr)
            std::copy_n(static_cast<const double*>(info.data), 6, call.values);
        calls.push_back(call);
        context.SetForeground(Colour(0x4040, 0x8080, 0xC0C0));
        context.DrawRect(rect, QVShapeInset::kInside);
        if (info.data_kind != 1) return;
        // An 8-pixel band where the record's position puts the thumb.
        const double range = call.values[2] - call.values[0];
        if (range == 0) return;
        const bool vertical = (info.attributes & 0x4000) != 0;
        const int32_t length = vertical ? rect.height : rect.width;
        const int32_t at = int32_t(length * (call.values[1] - call.values[0]) / range);
        const int32_t size = 8;
        context.SetForeground(Colour(0x2020, 0x4040, 0x6060));
        QVRectangle thumb = rect;
        if (vertical) {
            thumb.y = int16_t(rect.y + std::min(at, length - size));
            thumb.height = uint16_t(size);
        } else {
            thumb.x = int16_t(rect.x + std::min(at, length - size));
            thumb.width = uint16_t(size);
        }
        context.FillRect(thumb, QVShapeInset::kOnEdge);
    }

    std::vector<Call> calls;
    uint32_t system_version { 0 };

private:
    static QVColor Colour(uint16_t red, uint16_t green, uint16_t blue)
    {
        QVColor colour {};
        colour.red = red;
        colour.green = green;
        colour.blue = blue;
        return colour;
    }
    uint32_t m_id;
    std::set<uint32_t> m_kinds;
};
