// The tool-tip stack: one borderless stack, made at start-up and held by the
// engine's tool-tip handle, that shows the tooltip of the control under the
// mouse. A tip shows when the mouse rests on its control for the tool-tip
// delay, closes five seconds after the last move, and shows once per text.
#pragma once

#include "QVStack.h"

#include <vector>

class QVTooltip final : public QVStack {
public:
    QVTooltip();
    ~QVTooltip() override;
    QVTooltip(const QVTooltip&) = delete;
    QVTooltip& operator=(const QVTooltip&) = delete;

    // The control under the mouse changed, or its tooltip did.
    void SetTip(QVStringRef text);
    // The mouse moved to the point (its stack's coordinates) over the
    // control.
    void SetTarget(int16_t x, int16_t y, QVObject* control);
    // Forgets the target when it is that control; answers the previous
    // target.
    QVObject* ClearTarget(QVObject* control);
    // Hides the tip and empties the text.
    void Clear();
    // Shows the tip now, when the point is on the target and its stack is
    // a palette or has the focus.
    void Show();
    // Closes an open tip; the text stays, shown once.
    void Hide();
    // "internal" shows the tip, any other message closes it.
    QVExecStatus Timer(QVNameRef message, QVParameter* parameters) override;
    // Its own theme class when it has one, else the tool tip's.
    uint32_t GetThemeClass() const override;

    QVStringRef GetTipText() const { return m_text; }
    bool WasShown() const { return m_shown; }
    QVObject* GetTarget() const { return m_target.GetObject(); }

    // How long a shown tip stays after the last move, in milliseconds.
    static constexpr uint32_t kHideDelay = 5000;

private:
    void CancelPending();
    void Schedule(const char* message, uint32_t delay);

    // The ids of the messages queued for the tip, cancelled by id.
    std::vector<uint32_t> m_pending;
    QVStringRef m_text { nullptr };
    QVPoint m_point { 0, 0 };
    QVObjectHandle m_target;
    bool m_shown { false };
    // The font the tip's lines are measured and drawn in, made when it is
    // shown: the theme's tool-tip font, else Helvetica 12.
    QVFont* m_tipFont { nullptr };
};

// The engine's tool-tip stack, or null before start-up made it.
QVTooltip* QVTooltipGet();
