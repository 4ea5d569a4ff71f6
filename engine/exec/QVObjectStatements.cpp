// The object statements: the object forms of "create" and "delete",
// "clone", "group", "ungroup", "place" and "undo". Each reads its operands,
// resolves the objects and evaluates the names, and calls the library's
// object commands.

#include "QVObjectStatements.h"

#include "QVCommandParsing.h"
#include "QVFileSystemStatements.h"
#include "QVObjectCommands.h"

#include "QVChunk.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVKeywordEntry.h"
#include "QVScriptErrorList.h"
#include "QVScriptErrorNumbers.h"
#include "QVScriptPoint.h"

#include "QVEngineGlobals.h"
#include "QVLayerServices.h"
#include "QVObject.h"

#include "QVValue.h"

#include <new>
#include <vector>

namespace {

// The object type words "create" takes, by their id in the factor table.
enum : uint32_t {
    kTypeStack = 41,
    kTypeBackground = 45,
    kTypeCard = 46,
    kTypeGroup = 48,
    kTypeAnyControl = 49,
    kTypeButton = 50,
    kTypeMagnifier = 57,
    kTypeColorPalette = 58,
    kTypeField = 60,
    // The any-control, magnifier and color palette ids are listed only so that IsCreatableType can
    // leave them out of the range from group to field.
    kTypeWidget = 59,
};

bool IsCreatableType(uint32_t id)
{
    // The range 48 to 60 also lets through ids that have no constant here: 51 passes, while 47,
    // 49, 57 and 58 do not. A new id inside the range is creatable unless it is excluded by name.
    return id == kTypeStack || id == kTypeBackground || id == kTypeCard
        || (id >= kTypeGroup && id <= kTypeField && id != kTypeAnyControl && id != kTypeMagnifier
            && id != kTypeColorPalette);
}

// The caller owns the chunk returned. On failure the half-read chunk is deleted and the error is
// left to the caller, but the point is not moved back; a caller that wants to go on from the same
// place must save a mark itself, as QVUngroupStatement::Parse does.
QVChunk* ParseChunk(QVScriptPoint& point)
{
    auto* chunk = new (std::nothrow) QVChunk;
    if (chunk != nullptr && chunk->Parse(point, kQVParseFormPlain) == kQVParseNormal) return chunk;
    QVExpressionDelete(chunk);
    return nullptr;
}

// True when the next token is one of the words (it is then read).
bool NextWordIs(QVScriptPoint& point, std::initializer_list<const char*> words)
{
    return point.SkipWord(words);
}

// An expression tried quietly: on failure nothing is kept and the point is
// back where it was.
QVExpression* ParseSpeculatively(QVScriptPoint& point)
{
    QVScriptPoint::Mark start = point.SaveMark();
    QVExpression* expression = nullptr;
    {
        // The quiet parse covers only the attempt. Null tells the caller just that no expression
        // was read; the unread tokens are still there for its next check to accept or refuse.
        QVSpeculativeParse quiet;
        if (point.ParseWholeExpression(expression)) return expression;
    }
    point.RestoreMark(start);
    return nullptr;
}

QVAttachVisibility VisibilityOf(bool invisible)
{
    // Without the word the choice is Keep, so the statement asks for hiding or for no change, and
    // never forces an object to show.
    return invisible ? QVAttachVisibility::Hidden : QVAttachVisibility::Keep;
}

bool Resolve(QVExecContext& context, QVChunk* chunk, uint32_t error, QVObjectAndPart& r_target)
{
    // The target is cleared first, so after a failure it holds no earlier object. A resolution
    // that succeeds but yields a null object counts as a failure too, and both end in the error
    // number the caller passed.
    r_target = { nullptr, 0 };
    if (chunk->ResolveObject(context, r_target.object, r_target.part) && r_target.object != nullptr)
        return true;
    context.Throw(error);
    return false;
}

// The chunks of a list resolved in order; false (with the error) at the
// first that names no object.
bool ResolveList(QVExecContext& context, QVChunk* chunks, std::vector<QVObjectAndPart>& r_objects)
{
    for (QVChunk* chunk = chunks; chunk != nullptr; chunk = chunk->GetNext()) {
        QVObjectAndPart target;
        if (!chunk->ResolveObject(context, target.object, target.part) || target.object == nullptr) {
            // The error status is set only when the resolution recorded nothing itself, so a more
            // exact error is kept. Objects resolved before the failing one stay in r_objects, so
            // callers must not use the list after false.
            if (!context.HasError()) context.SetStatus(kQVExecStatusError);
            return false;
        }
        r_objects.push_back(target);
    }
    return true;
}

} // namespace

// The object forms of "create", after the type word is read.
QVParseResult QVCreateStatement::ParseObject(QVScriptPoint& point)
{
    // The type word is already the current token here, hence TokenIs for it and SkipWord for the
    // words that follow.
    if (point.TokenIs("script")) {
        if (!point.SkipWord("only") || !point.SkipWord("stack"))
            return QVCommandParseFail(point, kQVParseErrorCreateType);
        m_kind = Kind::kScriptOnlyStack;
        m_objectType = kTypeStack;
        // The name is optional. If the text after "stack" reads as no expression, the point goes
        // back to its start, so the end test on the next line fails and turns it into a parse
        // error.
        if (!point.AtStatementEnd()) m_name.Reset(ParseSpeculatively(point));
        if (!point.AtStatementEnd()) return QVCommandParseFail(point, kQVParseErrorCreateType);
        return kQVParseNormal;
    }
    const QVKeywordEntry* entry = nullptr;
    if (point.LookupKeyword(kQVKeywordTableFactor, entry) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorCreateNotKeyword);
    // A word missing from the factor table gives the "not keyword" error above; a word that is in
    // the table but names nothing creatable gives this one.
    if (entry->type != kQVFactorTypeChunk || !IsCreatableType(entry->id))
        return QVCommandParseFail(point, kQVParseErrorCreateType);
    m_kind = Kind::kObject;
    m_objectType = entry->id;

    // The name, unless the container or the widget's kind comes first.
    QVTokenType type;
    bool has_name = false;
    if (point.PeekToken(type) == kQVParseNormal) {
        // TokenIs looks at the current token, so the next one has to be read and then given back.
        // In "create button in group 1" the word "in" is found, has_name stays false, and "in" is
        // still unread for the container test below.
        QVScriptPoint::Mark start = point.SaveMark();
        point.NextToken(type);
        has_name = !(point.TokenIs("in") || point.TokenIs("with") || point.TokenIs("as"));
        point.RestoreMark(start);
    }
    if (has_name) m_name.Reset(ParseSpeculatively(point));
    // A widget must have its kind, between the optional name and the optional container: create
    // widget "a" as "b" in group 1.
    if (m_objectType == kTypeWidget) {
        if (!point.SkipWord("as") || !point.ParseWholeExpression(m_widgetKind.Out()))
            return QVCommandParseFail(point, kQVParseErrorCreateType);
    }
    bool container = m_objectType == kTypeStack ? NextWordIs(point, { "in", "with" })
                                                : NextWordIs(point, { "in" });
    // Once the container word has been read a chunk must follow; without the word m_container is
    // not touched and the object is created with no container given.
    if (container) {
        m_container = ParseChunk(point);
        if (m_container == nullptr) return QVCommandParseFail(point, kQVParseErrorCreateContainer);
    }
    return kQVParseNormal;
}

void QVCreateStatement::ExecObject(QVExecContext& context)
{
    context.SetPosition(m_line, m_column);
    QVStringRef name = nullptr;
    // From here on this method owns the name string, which is null when no name was given. Each
    // way out below has to release it, which is why the container failure does so by hand before
    // returning.
    QV_TRY_EXEC(context.EvalOptionalExprAsStringOrNull(m_name, kQVExecErrorCreateName, name));
    QVObjectAndPart container { nullptr, 0 };
    if (m_container != nullptr
        && !Resolve(context, m_container, kQVExecErrorCreateContainer, container)) {
        if (name != nullptr) QVValueRelease(name);
        return;
    }
    uint32_t container_type = container.object != nullptr ? container.object->GetType() : 0;
    // Returns true when it has thrown, so the branches below read as "if not refused, create".
    // With no container the object is null and each test allows it before looking at
    // container_type.
    auto refuse = [&](bool allowed) {
        if (allowed) return false;
        context.Throw(kQVExecErrorCreateContainer);
        return true;
    };
    // Only the stack, widget and control calls take the visibility; those for a script only stack
    // and for a card are made without it.
    QVAttachVisibility visibility = VisibilityOf(m_invisible);
    if (m_kind == Kind::kScriptOnlyStack) {
        QVInterfaceCreateScriptOnlyStack(context, name);
    } else if (m_objectType == kTypeStack) {
        // A stack may go into a stack or a group. With a card as container, as in create stack "a"
        // in card 1, the container error is thrown and nothing is created.
        if (!refuse(container.object == nullptr || container_type == kQVObjectTypeStack
                || container_type == kQVObjectTypeGroup))
            QVInterfaceCreateStack(context, name, container.object, visibility);
    } else if (m_objectType == kTypeCard) {
        if (!refuse(container.object == nullptr || container_type == kQVObjectTypeStack))
            QVInterfaceCreateCard(context, name, container.object);
    } else if (!refuse(container.object == nullptr || container_type == kQVObjectTypeCard
                   || container_type == kQVObjectTypeGroup)) {
        // Backgrounds, groups and controls all come here and need a card or a group as container,
        // so a stack is refused for them.
        if (m_objectType == kTypeWidget) {
            QVStringRef kind = nullptr;
            QVNameRef kind_name = nullptr;
            // A plain test and not QV_TRY_EXEC, since leaving the method here would skip the
            // release of the name at the end. A kind that fails to evaluate is reported with the
            // same error number as a name.
            if (context.EvalExprAsString(m_widgetKind, kQVExecErrorCreateName, kind)) {
                if (QVNameCreate(kind, &kind_name))
                    QVInterfaceCreateWidget(
                        context, name, kind_name, nullptr, container.object, visibility);
                else
                    context.ThrowOutOfMemory();
                QVValueRelease(kind_name);
                QVValueRelease(kind);
            }
        } else {
            QVInterfaceCreateControl(context, name, m_objectType, container.object, visibility);
        }
    }
    if (name != nullptr) QVValueRelease(name);
}

// A list of objects, or of text chunks of controls' text.
void QVDeletePathStatement::ExecObjects(QVExecContext& context, QVChunk* chunks)
{
    context.SetPosition(m_line, m_column);
    // The whole list is checked before anything is deleted. The first chunk sets the form and the
    // others must match it, so "button 1, word 2 of field 1" is refused with button 1 untouched.
    // The list must hold at least one chunk, as the first is read without a null test.
    for (QVChunk* chunk = chunks; chunk != nullptr; chunk = chunk->GetNext())
        if (chunk->IsVariableTextChunk() || (chunk != chunks && chunk->HasTextParts() != chunks->HasTextParts())) {
            context.Throw(kQVExecErrorMixedChunks);
            return;
        }
    if (chunks->HasTextParts()) {
        // Each chunk of a field's text goes with its delimiter, the rest of
        // the text keeping its styles.
        auto replace = QVObjectTreeServicesGet().replace_object_text_range;
        // Each range is marked just before it is removed, so a later chunk is measured in text the
        // earlier ones have already changed. An error part way ends the loop with the earlier
        // removals still made.
        for (QVChunk* chunk = chunks; chunk != nullptr; chunk = chunk->GetNext()) {
            QVObjectChunkRef ref;
            if (!chunk->MarkObjectText(context, kQVChunkMarkWhole, ref)) return;
            if (ref.object->GetType() != kQVObjectTypeField || replace == nullptr) {
                context.Throw(kQVScriptErrorNotImplemented);
                return;
            }
            if (!replace(*ref.object, ref.part_id, ref.mark.start, ref.mark.finish, kQVEmptyString, true)) {
                context.Throw(kQVExecErrorCannotTakeText);
                return;
            }
        }
        return;
    }
    // Unlike text, all objects are resolved before the first is deleted, so "button 1, button 2"
    // are both counted in the tree as it stood. One that cannot be resolved means none is deleted.
    std::vector<QVObjectAndPart> objects;
    QV_TRY_EXEC(ResolveList(context, chunks, objects));
    QVInterfaceDeleteObjects(context, objects.data(), uint32_t(objects.size()));
}

QVCloneStatement::~QVCloneStatement()
{
    // The statement owns the chunk from the moment Parse stores it, also when Parse then fails at
    // the name.
    QVExpressionDelete(m_object);
}

QVParseResult QVCloneStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    m_invisible = point.SkipWord({ "invisible", "hidden", "inv" });
    m_object = ParseChunk(point);
    if (m_object == nullptr) return QVCommandParseFail(point, kQVParseErrorCloneObject);
    // The "as" part may be left out, but once the word is read an expression has to follow.
    if (point.SkipWord("as") && !point.ParseWholeExpression(m_name.Out()))
        return QVCommandParseFail(point, kQVParseErrorCloneName);
    return kQVParseNormal;
}

void QVCloneStatement::Exec(QVExecContext& context)
{
    context.SetPosition(m_line, m_column);
    QVObjectAndPart target;
    // The object is resolved before the name is evaluated, so a failure here leaves no string to
    // release.
    QV_TRY_EXEC(Resolve(context, m_object, kQVExecErrorCloneObject, target));
    QVStringRef name = nullptr;
    QV_TRY_EXEC(context.EvalOptionalExprAsStringOrNull(m_name, kQVExecErrorCloneName, name));
    QVInterfaceClone(context, target, name, VisibilityOf(m_invisible));
    if (name != nullptr) QVValueRelease(name);
}

QVGroupStatement::~QVGroupStatement()
{
    // The list is a chain linked through GetNext, so the whole chain is deleted and not just its
    // first chunk.
    QVChunkChainDelete(m_objects);
}

QVParseResult QVGroupStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // Without a list the selection is grouped.
    QV_TRY_PARSE(QVStatementParseObjectList(point, 0, m_objects));
    return kQVParseNormal;
}

void QVGroupStatement::Exec(QVExecContext& context)
{
    context.SetPosition(m_line, m_column);
    if (m_objects == nullptr) {
        QVInterfaceGroupSelection(context);
        return;
    }
    std::vector<QVObjectAndPart> objects;
    QV_TRY_EXEC(ResolveList(context, m_objects, objects));
    // Anything but a control ends the statement with nothing grouped.
    for (const QVObjectAndPart& object : objects) {
        uint32_t type = object.object->GetType();
        // This relies on the control types lying together from group to field in the object type
        // numbering; a type numbered between them would be accepted as a control.
        if (type < kQVObjectTypeGroup || type > kQVObjectTypeField) {
            // Only the status is set; no error number is thrown here.
            context.SetStatus(kQVExecStatusError);
            return;
        }
    }
    QVInterfaceGroupObjects(context, objects.data(), uint32_t(objects.size()));
}

QVUngroupStatement::~QVUngroupStatement()
{
    QVExpressionDelete(m_group);
}

QVParseResult QVUngroupStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    // Without a group the selected one is taken apart.
    if (point.AtStatementEnd()) return kQVParseNormal;
    QVScriptPoint::Mark start = point.SaveMark();
    {
        QVSpeculativeParse quiet;
        m_group = ParseChunk(point);
    }
    // Text that reads as no chunk is not an error at this point: it is left unread, and m_group
    // stays null, which Exec takes as the selection.
    if (m_group == nullptr) point.RestoreMark(start);
    return kQVParseNormal;
}

void QVUngroupStatement::Exec(QVExecContext& context)
{
    context.SetPosition(m_line, m_column);
    if (m_group == nullptr) {
        QVInterfaceUngroupSelection(context);
        return;
    }
    QVObjectAndPart group;
    QV_TRY_EXEC(Resolve(context, m_group, kQVExecErrorUngroupGroup, group));
    QVInterfaceUngroup(context, group);
}

QVPlaceStatement::~QVPlaceStatement()
{
    QVExpressionDelete(m_group);
    QVExpressionDelete(m_card);
}

QVParseResult QVPlaceStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    m_group = ParseChunk(point);
    if (m_group == nullptr) return QVCommandParseFail(point, kQVParseErrorPlaceGroup);
    // "place group 1 onto card 2", "on", "in", "to": any prepositions.
    for (;;) {
        QVTokenType type;
        const QVKeywordEntry* entry = nullptr;
        if (point.NextToken(type) != kQVParseNormal) break;
        // The first token that is no preposition is given back, so the card's chunk starts with
        // it. The loop also accepts no preposition at all, or several in a row.
        if (point.LookupKeyword(kQVKeywordTableFactor, entry) != kQVParseNormal
            || (entry->type != kQVFactorTypePreposition && entry->type != kQVFactorTypeOf
                && entry->type != kQVFactorTypeIn && entry->type != kQVFactorTypeTo)) {
            point.Backup();
            break;
        }
    }
    m_card = ParseChunk(point);
    if (m_card == nullptr) return QVCommandParseFail(point, kQVParseErrorPlaceCard);
    return kQVParseNormal;
}

void QVPlaceStatement::Exec(QVExecContext& context)
{
    context.SetPosition(m_line, m_column);
    QVObjectAndPart group;
    QV_TRY_EXEC(Resolve(context, m_group, kQVExecErrorPlaceGroup, group));
    // The group is resolved and its type checked before the card is looked at, so when both are
    // wrong the group's error is the one thrown. Each operand has two errors: one for naming no
    // object, one for naming the wrong type.
    if (group.object->GetType() != kQVObjectTypeGroup) {
        context.Throw(kQVExecErrorPlaceNotGroup);
        return;
    }
    QVObjectAndPart card;
    QV_TRY_EXEC(Resolve(context, m_card, kQVExecErrorPlaceCard, card));
    if (card.object->GetType() != kQVObjectTypeCard) {
        context.Throw(kQVExecErrorPlaceNotCard);
        return;
    }
    // Only the objects are passed on; the part numbers found with them are not used.
    QVInterfacePlaceGroup(context, group.object, card.object);
}

void QVUndoStatement::Exec(QVExecContext& context)
{
    // There are no operands to evaluate, and unlike the other statements here this one sets no
    // position first.
    QVInterfaceUndo(context);
}
