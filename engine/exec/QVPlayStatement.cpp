// The play and prepare statement: its words read in their order, then the
// video forms carried out through the temporary players.

#include "QVPlayStatement.h"

#include "QVMultimediaPlayers.h"
#include "QVMultimediaSound.h"

#include "QVCommandParsing.h"
#include "QVErrorNumbers.h"
#include "QVExpression.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"

#include "QVImage.h"
#include "QVImageRep.h"
#include "QVImageReps.h"
#include "QVPlayer.h"

#include "QVEngineGlobals.h"
#include "QVExecContext.h"
#include "QVStack.h"
#include "QVSystemServices.h"

#include "QVAutoValue.h"
#include "QVValue.h"

#include <new>

// Parsing turns the statement's optional words into flags and operand expressions, and Exec later
// picks one route from them: image preparation, control without a clip, a card player, a sound or
// a video clip. The words are tried once each in a fixed order, so that order is the grammar.
// GetCommand reduces the command flags to a single value, which both Exec and Dump use. Clip,
// stack, point and options stay unevaluated until Exec, so their values are checked there and not
// in Parse.
QVPlayStatement::~QVPlayStatement() { }

namespace {

// On failure the operand is emptied and the error is already recorded, so callers just return
// kQVParseError and add nothing.
bool ParseOperand(QVScriptPoint& point, QVAutoExpression& r_operand, uint32_t error,
    QVExpressionOptions options = kQVExpressionWhole)
{
    if (point.ParseExpression(options, r_operand.Out()) == kQVParseNormal) return true;
    r_operand.Reset();
    QVCommandParseFail(point, error);
    return false;
}

} // namespace

QVParseResult QVPlayStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    if (m_prepare) {
        // "prepare image file" path, or "prepare image" and the rest of an
        // image chunk.
        QVTokenType type;
        if (point.NextToken(type) == kQVParseNormal) {
            const bool image
                = type == kQVTokenTypeWord && (point.TokenIs("image") || point.TokenIs("img"));
            if (image && point.SkipWord("file")) {
                m_imageFile = true;
                return ParseOperand(point, m_clip, kQVParseErrorPlayClip) ? kQVParseNormal
                                                                           : kQVParseError;
            }
            // Puts back the one token read above. An image chunk must start at its own word
            // "image", and any other word belongs to the tests below.
            point.Backup();
            if (image) {
                auto* chunk = new (std::nothrow) QVChunk(0);
                if (chunk == nullptr || chunk->Parse(point, kQVParseFormPlain) != kQVParseNormal) {
                    QVExpressionDelete(chunk);
                    return QVCommandParseFail(point, kQVParseErrorPlayStack);
                }
                // Until this hand-over the chunk is a raw pointer owned here, which is why the
                // failure branch deletes it.
                m_image.Reset(chunk);
                return kQVParseNormal;
            }
        }
    }
    if (point.SkipWord("video")) {
        // "play video" names a video clip and nothing more: no "of",
        // "looping", "at" or "options" follow it.
        m_video = true;
        return ParseOperand(point, m_clip, kQVParseErrorPlayClip) ? kQVParseNormal
                                                                   : kQVParseError;
    }
    // Needed only while parsing, to allow a step without a clip; Exec sees the direction flags
    // instead.
    bool step = false;
    if (point.SkipWord("step")) {
        step = true;
        m_stepForward = point.SkipWord("forward");
        m_stepBack = point.SkipWord("back");
        // A bare "step" steps forward.
        if (!m_stepBack) m_stepForward = true;
    }
    // Each word is optional but has its place: in "play resume pause", "resume" is taken and
    // "pause" is left to be read as the clip.
    m_pause = point.SkipWord("pause");
    m_resume = point.SkipWord("resume");
    m_stop = point.SkipWord("stop");
    m_audio = point.SkipWord({ "audioclip", "ac" });
    m_video = point.SkipWord({ "videoclip", "vc" });
    if (point.SkipWord({ "background", "bkgnd", "bg" })) {
        m_objectType = kObjectTypeBackground;
        m_layer = kObjectTypeBackground;
    } else if (point.SkipWord({ "card", "cd" })) {
        m_layer = kDefaultObjectType;
    }
    // Naming a layer implies a player, so "play card 3" needs no "player". The word is tried first
    // so that it is consumed even when a layer was given.
    m_player = point.SkipWord("player") || m_layer != 0;
    if (point.SkipWord("id")) m_partForm = kPartFormId;
    point.SkipWord("url");
    if (!point.AtStatementEnd()) {
        // A failed expression is not yet an error, since the clip may be left out; the test below
        // decides that.
        QVSpeculativeParse quiet;
        if (point.ParseExpression(kQVExpressionWhole, m_clip.Out()) != kQVParseNormal)
            m_clip.Reset();
    }
    if (m_clip == nullptr) {
        // "play stop" and "play step" are complete without a clip, while "play pause" is not.
        if (step || m_stop) return kQVParseNormal;
        return QVCommandParseFail(point, kQVParseErrorPlayClip);
    }
    // Any object chunk is accepted here; that it names a stack is checked only in Exec.
    if (point.SkipWord("of")) {
        auto* chunk = new (std::nothrow) QVChunk(0);
        if (chunk == nullptr || chunk->Parse(point, kQVParseFormPlain) != kQVParseNormal) {
            QVExpressionDelete(chunk);
            return QVCommandParseFail(point, kQVParseErrorPlayStack);
        }
        m_stack.Reset(chunk);
    }
    m_looping = point.SkipWord("looping");
    // Sounds end here, so "at" and "options" are looked for only with a video clip or a player.
    if (!m_video && !m_player) {
        // A sound's tempo and notes are read and not used.
        if (point.SkipWord("tempo") && !ParseOperand(point, m_tempo, kQVParseErrorPlayTempo))
            return kQVParseError;
        // Whatever is still left on the statement is taken as the notes, so a stray word is parsed
        // as an expression.
        if (!point.AtStatementEnd() && !ParseOperand(point, m_notes, kQVParseErrorPlayClip))
            return kQVParseError;
        return kQVParseNormal;
    }
    if (point.SkipWord("at") && !ParseOperand(point, m_point, kQVParseErrorPlayPoint, kQVExpressionCommaList))
        return kQVParseError;
    if (point.SkipWord("options") && !ParseOperand(point, m_options, kQVParseErrorPlayOptions))
        return kQVParseError;
    return kQVParseNormal;
}

// The order settles statements with several command words: "play pause resume" sets both flags and
// gives pause.
uint8_t QVPlayStatement::GetCommand() const
{
    if (m_stepForward) return kCommandStepForward;
    if (m_stepBack) return kCommandStepBack;
    if (m_pause) return kCommandPause;
    if (m_stop) return kCommandStop;
    if (m_resume) return kCommandResume;
    return kCommandPlay;
}

void QVPlayStatement::Exec(QVExecContext& context)
{
    context.ClearResult();
    // Must come before the clip is looked at: "prepare image file" keeps its path in m_clip, which
    // would otherwise be played as a sound.
    if (m_imageFile || m_image != nullptr) {
        PrepareImage(context);
        return;
    }
    const uint8_t command = GetCommand();
    // Without a clip the command goes to what is current: "play stop videoclip" acts on the
    // current video clip, a plain "play stop" on the audio.
    if (m_clip == nullptr) {
        if (m_video)
            QVMultimediaControlPlayer(context, QVMultimediaCurrentVideoClip(), command);
        else if (m_stop && !m_player)
            QVMultimediaStopAudio();
        return;
    }
    QVStack* stack = nullptr;
    if (m_stack != nullptr) {
        QVObject* object = nullptr;
        uint32_t part = 0;
        // The type test guards the cast below. Without "of", stack stays null and is passed on as
        // such.
        if (!m_stack->ResolveObject(context, object, part) || object == nullptr
            || object->GetType() != kQVObjectTypeStack) {
            context.Throw(kQVExecErrorPlayClip);
            return;
        }
        stack = static_cast<QVStack*>(object);
    }
    QVAutoString reference;
    QV_TRY_EXEC(context.EvalExprAsString(m_clip, kQVExecErrorPlayClip, reference.Out()));
    // Tested before video, so a statement with both flags controls the card player.
    if (m_player) {
        QVMultimediaControlCardPlayer(
            context, stack, reference, m_layer, m_partForm == kPartFormId, command);
        return;
    }
    // A clip with no kind word comes here too; "audioclip" is not required.
    if (!m_video) {
        QVMultimediaPlayAudioClip(context, stack, reference, m_looping);
        return;
    }
    // Commands other than play address a player that is already active, found by the clip's name,
    // so point and options are not evaluated for them.
    if (command != kCommandPlay) {
        QVPlayer* player = nullptr;
        QV_TRY_EXEC(QVMultimediaFindActivePlayer(context, reference, false, player));
        QVMultimediaControlPlayer(context, player, command);
        return;
    }
    QVExecPoint point { 0, 0 };
    if (m_point != nullptr) QV_TRY_EXEC(context.EvalExprAsPoint(m_point, kQVExecErrorPlayPoint, point));
    QVAutoString options;
    QV_TRY_EXEC(context.EvalOptionalExprAsString(
        m_options, kQVEmptyString, kQVExecErrorPlayOptions, options.Out()));
    // A null point tells "no position given" apart from "at 0,0".
    QVMultimediaPlayVideoClip(context, stack, reference, m_looping,
        m_point != nullptr ? &point : nullptr, options, m_prepare);
}

// The picture's first frame decoded once ahead of its use (at the device
// scale of the image's stack), so that the decoded frame is at hand.
void QVPlayStatement::PrepareImage(QVExecContext& context)
{
    QVImageRep* rep = nullptr;
    // Stays 1 for a file, and for an image that has no stack.
    float scale = 1;
    if (m_imageFile) {
        QVAutoString path;
        QV_TRY_EXEC(context.EvalExprAsString(m_clip, kQVExecErrorPlayClip, path.Out()));
        QVAutoString resolved;
        // A path that cannot be resolved or opened raises no error; the method just ends at the
        // null test below.
        if (!QVServicesResolvePath(path, resolved.Out()) || !QVImageRepCreateWithPath(resolved, rep))
            rep = nullptr;
    } else {
        QVObject* object = nullptr;
        uint32_t part = 0;
        if (!m_image->ResolveObject(context, object, part) || object == nullptr
            || object->GetType() != kQVObjectTypeImage) {
            context.Throw(kQVExecErrorPlayClip);
            return;
        }
        rep = static_cast<QVImage*>(object)->GetRep();
        // Both branches must arrive with one reference to give up, because the Release at the end
        // is shared; without this the image's own reference would be dropped.
        if (rep != nullptr) rep->Retain();
        if (QVStack* stack = QVStackOf(*object)) scale = stack->GetDeviceScale();
    }
    if (rep == nullptr) return;
    QVImageFrame frame {};
    // Locking is what gets the frame decoded; its content is not used, and only a successful lock
    // is undone.
    if (rep->LockFrame(0, scale, frame)) rep->UnlockFrame(0, frame);
    rep->Release();
}

void QVPlayStatement::Dump(std::string& r_out) const
{
    if (m_imageFile || m_image != nullptr) {
        r_out += m_imageFile ? "(prepare image file " : "(prepare image ";
        // The file form holds its path in m_clip, the other form its chunk in m_image.
        if (m_imageFile) QVExpressionDump(m_clip, r_out);
        else QVExpressionDump(m_image, r_out);
        r_out += ")";
        return;
    }
    r_out += m_prepare ? "(prepare" : "(play";
    if (m_video) r_out += " videoclip";
    if (m_audio) r_out += " audioclip";
    if (m_player) r_out += " player layer " + std::to_string(m_layer);
    if (m_partForm == kPartFormId) r_out += " id";
    r_out += " command " + std::to_string(GetCommand());
    if (m_clip != nullptr) {
        r_out += " ";
        QVExpressionDump(m_clip, r_out);
    }
    if (m_looping) r_out += " looping";
    if (m_point != nullptr) {
        r_out += " at ";
        QVExpressionDump(m_point, r_out);
    }
    if (m_options != nullptr) {
        r_out += " options ";
        QVExpressionDump(m_options, r_out);
    }
    r_out += ")";
}
