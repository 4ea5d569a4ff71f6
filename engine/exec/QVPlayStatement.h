// "play" and "prepare": sound clips, files and URLs played through the wave
// output; video clips and video files played or opened by temporary
// players, the current video clip stepped, paused, resumed or stopped, and
// active players controlled by name or id; players of the current card
// controlled by name, number or id; images and image files decoded ahead
// of their use.
#pragma once

#include "QVAutoExpression.h"
#include "QVChunk.h"
#include "QVStatementClasses.h"

#include <stdint.h>

#include <string>


class QVPlayStatement final : public QVKeywordStatement {
public:
    static constexpr uint32_t kDefaultObjectType = 46; // a card
    static constexpr uint32_t kDefaultPartForm = 28; // by expression
    static constexpr uint32_t kObjectTypeBackground = 45;
    static constexpr uint32_t kPartFormId = 27;

    // What is asked of a player or the current video clip.
    enum Command : uint8_t {
        kCommandPlay = 0,
        kCommandStepBack = 2,
        kCommandStepForward = 3,
        kCommandPause = 6,
        kCommandResume = 8,
        kCommandStop = 10,
    };

    explicit QVPlayStatement(bool prepare)
        : QVKeywordStatement(prepare ? "prepare" : "play")
        , m_prepare(prepare)
    {
    }
    ~QVPlayStatement() override;
    bool IsPrepare() const { return m_prepare; }
    uint32_t GetObjectType() const { return m_objectType; }
    uint32_t GetPartForm() const { return m_partForm; }

    QVParseResult Parse(QVScriptPoint& point) override;
    void Exec(QVExecContext& context) override;
    void Dump(std::string& r_out) const override;

private:
    uint8_t GetCommand() const;
    void PrepareImage(QVExecContext& context);

    bool m_prepare;
    uint32_t m_objectType { kDefaultObjectType };
    uint32_t m_partForm { kDefaultPartForm };
    bool m_video { false };
    bool m_audio { false };
    bool m_player { false };
    // Where a player is looked for: 45 the background's, 46 the card's own,
    // 0 all the card shows.
    uint32_t m_layer { 0 };
    bool m_stepForward { false };
    bool m_stepBack { false };
    bool m_pause { false };
    bool m_resume { false };
    bool m_stop { false };
    bool m_looping { false };
    QVAutoExpression m_clip;
    QVAutoExpression m_point;
    QVAutoExpression m_options;
    QVAutoExpression m_tempo;
    QVAutoExpression m_notes;
    QVAutoNode<QVChunk> m_stack;
    // "prepare image": the image chunk, or (with m_imageFile) the path in
    // m_clip.
    QVAutoNode<QVChunk> m_image;
    bool m_imageFile { false };
};
