// "copy", "cut" and "paste".

#include "QVClipboardCommands.h"
#include "QVErrorNumbers.h"

#include "QVSelectionList.h"

#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVExecContext.h"
#include "QVScriptErrorList.h"
#include "QVScriptPoint.h"
#include "QVStatement.h"
#include "QVStatementClasses.h"

#include "QVEngineGlobals.h"
#include "QVObject.h"

#include <new>
#include <vector>

namespace {

// Consumes the next token only if it is the given word. Any other token is put back with Backup,
// so the caller can stop there and leave it for whoever reads next. When NextToken itself fails,
// nothing is backed up.
bool NextWordIs(QVScriptPoint& point, const char* word)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal) return false;
    if (type == kQVTokenTypeWord && point.TokenIs(word)) return true;
    point.Backup();
    return false;
}

} // namespace

QVCopyStatement::~QVCopyStatement()
{
    // The statement owns both parse results: the list is a linked chain and is freed as one, the
    // destination is a single chunk.
    QVChunkChainDelete(m_list);
    QVExpressionDelete(m_destination);
}

QVParseResult QVCopyStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // The list is read speculatively: what does not read as one is no list.
    QVScriptPoint::Mark before = point.SaveMark();
    QVSpeculativeParseCount += 1;
    QVParseResult listed = QVStatementParseObjectList(point, 0, m_list);
    // The result is held in a local so that the counter drops again on failure as well as on
    // success; an early return between the two lines would leave it raised.
    QVSpeculativeParseCount -= 1;
    if (listed != kQVParseNormal) {
        QVChunkChainDelete(m_list);
        point.RestoreMark(before);
    }
    // Without "to" the statement is complete, and Exec takes a null destination to mean the
    // clipboard.
    if (!NextWordIs(point, "to")) return kQVParseNormal;
    m_destination = new (std::nothrow) QVChunk;
    // Once "to" has been consumed a destination is required, so this parse is not speculative:
    // failure ends the statement's parse.
    if (m_destination == nullptr
        || m_destination->Parse(point, kQVParseFormPlain) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorClipboardDestination);
    return kQVParseNormal;
}

// Resolves the whole list and the destination before handing anything on. If the third of three
// objects cannot be resolved, the first two are neither copied nor cut.
void QVCopyStatement::Exec(QVExecContext& context)
{
    context.SetPosition(GetLine(), GetColumn());
    bool cut = IsCut();
    // No list: the selection. No field or image holds a text selection on
    // this engine yet, so the selected objects are copied, if any.
    if (m_list == nullptr) {
        if (g_selectionList == nullptr || g_selectionList->GetCount() == 0) return;
        // A local vector keeps the array steady while a cut deletes the objects it names.
        std::vector<QVObject*> selected = g_selectionList->GetObjects();
        // Parts run parallel to the objects, one entry each; selected objects all get part 0.
        std::vector<uint32_t> parts(selected.size(), 0);
        QVClipboardCopyObjects(context, selected.data(), parts.data(), uint32_t(selected.size()), cut);
        return;
    }
    if (m_list->IsTextChunk()) {
        // A range of a field's text; the fields' copy of a range comes with
        // the text layer, so no text chunk marks one.
        context.Throw(
            m_list->GetNext() != nullptr ? kQVExecErrorMixedChunks : kQVExecErrorTextChunk);
        return;
    }
    std::vector<QVObject*> objects;
    std::vector<uint32_t> parts;
    for (QVChunk* chunk = m_list; chunk != nullptr; chunk = chunk->GetNext()) {
        // The first chunk has already passed this test, so this catches a text chunk further
        // along, after an object.
        if (chunk->IsTextChunk()) {
            context.Throw(kQVExecErrorMixedChunks);
            return;
        }
        QVObject* object = nullptr;
        uint32_t part = 0;
        if (!chunk->ResolveObject(context, object, part) || object == nullptr) {
            context.Throw(kQVExecErrorCannotCopy);
            return;
        }
        objects.push_back(object);
        parts.push_back(part);
    }
    uint32_t count = uint32_t(objects.size());
    if (m_destination == nullptr) {
        QVClipboardCopyObjects(context, objects.data(), parts.data(), count, cut);
        return;
    }
    QVObject* destination = nullptr;
    // Filled because ResolveObject needs it; only the destination object is passed on.
    uint32_t destination_part = 0;
    if (!m_destination->ResolveObject(context, destination, destination_part) || destination == nullptr) {
        context.Throw(kQVExecErrorCannotCopy);
        return;
    }
    if (cut)
        QVInterfaceCutObjectsTo(context, objects.data(), parts.data(), count, destination);
    else
        QVInterfaceCopyObjectsTo(context, objects.data(), parts.data(), count, destination);
}

QVParseResult QVPasteStatement::Parse(QVScriptPoint& point)
{
    // Paste takes no operands, so no token is read here.
    InitPoint(point);
    return kQVParseNormal;
}

void QVPasteStatement::Exec(QVExecContext& context)
{
    context.SetPosition(GetLine(), GetColumn());
    QVClipboardExecPaste(context);
}
