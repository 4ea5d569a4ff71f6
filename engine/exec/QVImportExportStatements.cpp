// The "import" and "export" statements: their parse, and their run over the
// import and export commands.

#include "QVImportExportStatements.h"

#include "QVErrorNumbers.h"
#include "QVExportPalette.h"
#include "QVImportExportCommands.h"
#include "QVInterfaceSeams.h"

#include "QVImageExport.h"

#include "QVAutoValue.h"
#include "QVChunk.h"
#include "QVCommandParsing.h"
#include "QVExecContext.h"
#include "QVExpression.h"
#include "QVKeywordTables.h"
#include "QVObject.h"
#include "QVScriptPoint.h"

#include "QVArray.h"
#include "QVData.h"
#include "QVString.h"
#include "QVValue.h"

#include <memory>
#include <new>
#include <string>

namespace {

// Turns "import" and "export" statements into stored expressions and chunks at parse time, then
// evaluates them and calls the matching interface command at run time. Both statements share one
// snapshot clause and its helpers, so a change to that grammar affects both. Parse helpers report
// their own error and return false, and run helpers leave an error in the context, so callers just
// stop. Operands are evaluated and checked before a command runs. An export ends either in files
// or in a data value that Exec stores in the destination.
enum : uint32_t {
    // The preposition id given to SetValue at both places where an export stores its result.
    kPrepositionInto = 7,
};

// The next token's entry in the table; the token is put back when it has
// none (a line end stays where it is).
const QVKeywordEntry* NextKeyword(QVScriptPoint& point, uint32_t table)
{
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal) return nullptr;
    const QVKeywordEntry* entry = nullptr;
    if (type == kQVTokenTypeWord && point.LookupKeyword(table, entry) == kQVParseNormal)
        return entry;
    // Callers go on to try another reading of the same word, as QVExportStatement::Parse does when
    // it falls back to a chunk, so a word that is not in the table must not be consumed.
    point.Backup();
    return nullptr;
}

// Takes the two words when they come next, else leaves the point.
bool SkipWords(QVScriptPoint& point, std::initializer_list<const char*> first, const char* second)
{
    // The mark is taken before the first word because the second may fail after the first was
    // consumed. In "from object X with metadata M", the test for "with effects" reads "with",
    // fails on "metadata" and must give "with" back for the metadata clause.
    QVScriptPoint::Mark mark = point.SaveMark();
    if (point.SkipWord(first) && point.SkipWord(second)) return true;
    point.RestoreMark(mark);
    return false;
}

// Reports the error itself, so callers add none. The output is usually the slot of an owning
// member; a partly built expression is deleted and the slot set to null, so that the statement
// does not hold a dangling pointer.
bool ParseExpression(QVScriptPoint& point, QVExpression*& r_expression, uint32_t error,
    QVExpressionOptions form = kQVExpressionWhole)
{
    if (point.ParseExpression(form, r_expression) == kQVParseNormal) return true;
    QVExpressionDelete(r_expression);
    r_expression = nullptr;
    QVCommandParseFail(point, error);
    return false;
}

// Hands over the new chunk only after a full parse; on failure r_chunk keeps its old value. The
// caller owns the result through a raw pointer, which is why the destructors here delete their
// chunks explicitly. Running out of memory is reported as the same parse error.
bool ParseChunk(QVScriptPoint& point, uint32_t destination_type, QVChunk*& r_chunk, uint32_t error)
{
    auto* chunk = new (std::nothrow) QVChunk(destination_type);
    if (chunk == nullptr || chunk->Parse(point, kQVParseFormPlain) != kQVParseNormal) {
        QVExpressionDelete(chunk);
        QVCommandParseFail(point, error);
        return false;
    }
    r_chunk = chunk;
    return true;
}

// Whether the statement goes on with a clause that ends the snapshot's
// source ("at size", "to", the metadata) or ends here.
bool SnapshotSourceEnds(QVScriptPoint& point)
{
    if (point.AtStatementEnd()) return true;
    // This only looks ahead: the mark is restored even on a match, since the clause found here is
    // parsed later by the caller. A lone "with" does not count as an end, only "with metadata"
    // does.
    QVScriptPoint::Mark mark = point.SaveMark();
    const bool ends
        = point.SkipWord({ "at", "to", "and" }) || SkipWords(point, { "with" }, "metadata");
    point.RestoreMark(mark);
    return ends;
}

// Without "from", the source keeps its initial value and only "at size" is looked for. With it,
// the rectangle comes first and what follows picks the source: "from rect R to ..." is the screen,
// "from rect R of stack W" a window, and any other text is parsed as an object chunk. The end test
// must run before the chunk parse, or "to" would be taken for the start of an object.
bool ParseSnapshotClause(
    QVScriptPoint& point, QVSnapshotClause& x_clause, uint32_t error, uint32_t object_error)
{
    if (point.SkipWord("from")) {
        if (point.SkipWord({ "rect", "rectangle" })) {
            if (!ParseExpression(point, x_clause.rect.Out(), error, kQVExpressionCommaList))
                return false;
            point.SkipWord("of");
        }
        if (SnapshotSourceEnds(point)) {
            x_clause.source = QVSnapshotSource::Screen;
        } else if (point.SkipWord({ "stack", "window" })) {
            x_clause.source = QVSnapshotSource::Window;
            if (!ParseExpression(point, x_clause.window.Out(), error)) return false;
            point.SkipWord("of");
            if (point.SkipWord("display") && !ParseExpression(point, x_clause.display.Out(), error))
                return false;
        } else {
            x_clause.source = QVSnapshotSource::Object;
            if (!ParseChunk(point, 0, x_clause.object, object_error)) return false;
            // Each test puts its words back when it fails, so a following "with metadata" is still
            // there for the export. With neither form, effects keeps its initial value.
            if (SkipWords(point, { "with" }, "effects"))
                x_clause.effects = 1;
            else if (SkipWords(point, { "without" }, "effects"))
                x_clause.effects = 0;
        }
    }
    if (point.SkipWord("at")) {
        // Once "at" is consumed, "size" is required. The comma expression reports the error and
        // then yields false.
        if (!point.SkipWord("size")) return QVCommandParseFail(point, error), false;
        if (!ParseExpression(point, x_clause.size.Out(), error, kQVExpressionCommaList))
            return false;
    }
    return true;
}

// The snapshot's rectangle and size, when given.
struct SnapshotArea {
    QVExecRectangle rect {};
    QVExecPoint size {};
    // Points at the rect and size members of this same object, or stays null for a part not given.
    // A copy of the struct would still point into the first one, so it is passed by reference and
    // must outlive the command that receives area.
    QVSnapshotArea area { nullptr, nullptr };
};

// Sets each pointer only after its value was evaluated, so a command can tell "not given" (null)
// from a rectangle of zeros. The two error numbers differ because import reports a bad size
// separately from a bad rectangle.
bool EvalSnapshotArea(QVExecContext& context, const QVSnapshotClause& clause, uint32_t rect_error,
    uint32_t size_error, SnapshotArea& r_area)
{
    if (clause.rect != nullptr) {
        if (!context.EvalExprAsRectangle(clause.rect, rect_error, r_area.rect)) return false;
        r_area.area.rect = &r_area.rect;
    }
    if (clause.size != nullptr) {
        if (!context.EvalExprAsPoint(clause.size, size_error, r_area.size)) return false;
        r_area.area.size = &r_area.size;
    }
    return true;
}

// A chunk that resolves but yields no object counts as a failure too, so after true the object is
// not null. The part number that resolving also gives is dropped.
bool ResolveObject(QVExecContext& context, QVChunk* chunk, uint32_t error, QVObject*& r_object)
{
    uint32_t part = 0;
    r_object = nullptr;
    if (chunk->ResolveObject(context, r_object, part) && r_object != nullptr) return true;
    context.Throw(error);
    return false;
}

// An absent clause is a success that leaves r_value as it was. That is how an export without a
// file path reaches the command with no path and gets a data value back.
bool EvalOptionalString(
    QVExecContext& context, QVExpression* expression, uint32_t error, QVAutoString& r_value)
{
    if (expression == nullptr) return true;
    return context.EvalExprAsString(expression, error, r_value.Out());
}

// The word carries its own spaces and is left out together with a null expression, so absent
// clauses leave no trace in the dump.
void DumpPart(std::string& r_out, const char* word, const QVExpression* expression)
{
    if (expression == nullptr) return;
    r_out += word;
    QVExpressionDump(expression, r_out);
}

// The source and the effects flag are not written; the window or object part shows which source
// was parsed, and a screen snapshot has neither.
void DumpSnapshot(std::string& r_out, const QVSnapshotClause& clause)
{
    DumpPart(r_out, " rect ", clause.rect);
    DumpPart(r_out, " window ", clause.window);
    DumpPart(r_out, " display ", clause.display);
    DumpPart(r_out, " object ", clause.object);
    DumpPart(r_out, " size ", clause.size);
}

} // namespace

// The object is the clause's one raw chunk, made by ParseChunk; the other operands are filled
// through Out() holders.
QVSnapshotClause::~QVSnapshotClause()
{
    QVExpressionDelete(object);
}

// ---- import ------------------------------------------------------------------

QVImportStatement::~QVImportStatement()
{
    QVExpressionDelete(m_container);
}

// The first word fixes m_kind, and with it the grammar of the rest. A snapshot takes no container
// and returns early; a widget needs "from array"; everything else needs "from", a resource word
// and a path, with an optional mask. The last two forms share the closing "in" or "into" clause.
QVParseResult QVImportStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorImportNothing);
    const QVKeywordEntry* entry = nullptr;
    if (type == kQVTokenTypeWord
        && point.LookupKeyword(kQVKeywordTableImportExport, entry) == kQVParseNormal)
        m_kind = entry->id;
    else if (point.TokenIs("widget"))
        m_kind = kQVImportWidget;
    else
        return QVCommandParseFail(point, kQVParseErrorImportKind);

    if (m_kind == kQVImportSnapshot) {
        return ParseSnapshotClause(
                   point, m_snapshot, kQVParseErrorImportOperand, kQVParseErrorImportOperand)
            ? kQVParseNormal
            : kQVParseError;
    }
    if (m_kind == kQVImportWidget) {
        if (!point.SkipWord("from") || !point.SkipWord("array"))
            return QVCommandParseFail(point, kQVParseErrorImportArray);
        QV_TRY_PARSE(ParseExpression(point, m_first.Out(), kQVParseErrorImportArray));
    } else {
        if (!point.SkipWord("from")) return QVCommandParseFail(point, kQVParseErrorImportFrom);
        // The resource word is required but not stored; the same holds for the mask's format word
        // below.
        if (NextKeyword(point, kQVKeywordTableResource) == nullptr)
            return QVCommandParseFail(point, kQVParseErrorImportTarget);
        QV_TRY_PARSE(ParseExpression(point, m_first.Out(), kQVParseErrorImportOperand));
        if (point.SkipWord("with")) {
            if (NextKeyword(point, kQVKeywordTableImportExport) == nullptr)
                return QVCommandParseFail(point, kQVParseErrorImportMaskFormat);
            QV_TRY_PARSE(ParseExpression(point, m_second.Out(), kQVParseErrorImportMaskPath));
        }
    }
    if (point.SkipWord({ "in", "into" }))
        QV_TRY_PARSE(ParseChunk(point, 0, m_container, kQVParseErrorCreateContainer));
    return kQVParseNormal;
}

// True with a null container means that no "in" clause was given, which the image command takes as
// the current card. A chunk that resolves to anything but a group or a card is an error, so
// commands see only those two types or null.
bool QVImportStatement::ResolveContainer(QVExecContext& context, QVObject*& r_container)
{
    r_container = nullptr;
    if (m_container == nullptr) return true;
    if (!ResolveObject(context, m_container, kQVExecErrorCreateContainer, r_container))
        return false;
    if (r_container->GetType() == kQVObjectTypeGroup || r_container->GetType() == kQVObjectTypeCard)
        return true;
    context.Throw(kQVExecErrorCreateContainer);
    return false;
}

// The area is evaluated first, then the operands of the one source that was parsed. The position
// is set just before each command, so that the command runs with this statement's line and column
// whatever the evaluation left there.
void QVImportStatement::ExecSnapshot(QVExecContext& context)
{
    SnapshotArea area;
    QV_TRY_EXEC(EvalSnapshotArea(
        context, m_snapshot, kQVExecErrorImportValue, kQVExecErrorImportSnapshotSize, area));
    switch (m_snapshot.source) {
    case QVSnapshotSource::Object: {
        QVObject* object = nullptr;
        QV_TRY_EXEC(ResolveObject(context, m_snapshot.object, kQVExecErrorImportValue, object));
        context.SetPosition(GetLine(), GetColumn());
        QVInterfaceExecImportSnapshotOfObject(context, object, m_snapshot.effects != 0, area.area);
        break;
    }
    case QVSnapshotSource::Window: {
        QVAutoString window, display;
        QV_TRY_EXEC(
            context.EvalExprAsString(m_snapshot.window, kQVExecErrorImportValue, window.Out()));
        QV_TRY_EXEC(
            EvalOptionalString(context, m_snapshot.display, kQVExecErrorImportValue, display));
        context.SetPosition(GetLine(), GetColumn());
        QVInterfaceExecImportSnapshotOfStack(context, window, display, area.area);
        break;
    }
    case QVSnapshotSource::Screen:
        context.SetPosition(GetLine(), GetColumn());
        QVInterfaceExecImportSnapshotOfScreen(context, area.area);
        break;
    }
}

// Snapshots and widgets are handled first because their operands differ. For the rest m_first is
// the path, and m_kind picks the command.
void QVImportStatement::Exec(QVExecContext& context)
{
    if (m_kind == kQVImportSnapshot) {
        ExecSnapshot(context);
        return;
    }
    if (m_kind == kQVImportWidget) {
        QVAutoArray array;
        QV_TRY_EXEC(context.EvalExprAsArray(m_first, kQVExecErrorImportWidgetArray, array.Out()));
        QVObject* container = nullptr;
        QV_TRY_EXEC(ResolveContainer(context, container));
        context.SetPosition(GetLine(), GetColumn());
        QVInterfaceExecImportWidget(context, array, container);
        return;
    }
    QVAutoString path;
    QV_TRY_EXEC(EvalOptionalString(context, m_first, kQVExecErrorImportValue, path));
    context.SetPosition(GetLine(), GetColumn());
    switch (m_kind) {
    case kQVImportAudioClip:
        QVInterfaceExecImportAudioClip(context, path);
        return;
    case kQVImportVideoClip:
        QVInterfaceExecImportVideoClip(context, path);
        return;
    case kQVImportEps:
        QVInterfaceExecImportEps(context, path);
        return;
    case kQVImportStack:
        QVInterfaceExecImportStack(context, path);
        return;
    // Any kind without a case of its own is imported as an image. Only this path evaluates the
    // container and the mask; the kinds above return with the path alone.
    default:
        break;
    }
    QVObject* container = nullptr;
    QV_TRY_EXEC(ResolveContainer(context, container));
    QVAutoString mask;
    QV_TRY_EXEC(EvalOptionalString(context, m_second, kQVExecErrorImportValue, mask));
    context.SetPosition(GetLine(), GetColumn());
    QVInterfaceExecImportImage(context, path, mask, container);
}

// The kind is written as its number, so the text changes if the table's ids change.
void QVImportStatement::Dump(std::string& r_out) const
{
    r_out += "(import ";
    r_out += std::to_string(m_kind);
    DumpPart(r_out, " ", m_first);
    DumpPart(r_out, " with ", m_second);
    DumpSnapshot(r_out, m_snapshot);
    DumpPart(r_out, " in ", m_container);
    r_out += ")";
}

// ---- export ------------------------------------------------------------------

QVExportStatement::~QVExportStatement()
{
    QVExpressionDelete(m_source);
    QVExpressionDelete(m_destination);
}

// Clauses are read in a fixed order: source, metadata, "to" and a destination, mask, format.
// "with" can open the metadata, the mask or the palette, and only its place in that order and the
// word after it tell them apart.
QVParseResult QVExportStatement::Parse(QVScriptPoint& point)
{
    InitPoint(point);
    QVTokenType type;
    if (point.NextToken(type) != kQVParseNormal)
        return QVCommandParseFail(point, kQVParseErrorExportNothing);
    // The token was read only to give an empty export its own error; it goes back so that the
    // source can be parsed from its first word.
    point.Backup();
    // 1. the source: a format word, a snapshot, or an object.
    if (const QVKeywordEntry* entry = NextKeyword(point, kQVKeywordTableImportExport)) {
        // A format word in the source's place also becomes the output format, and m_source stays
        // null, which makes the command choose the image. A snapshot leaves m_format at its
        // initial value until an "as" clause sets it.
        m_sourceKind = entry->id;
        if (m_sourceKind == kQVImportSnapshot) {
            QV_TRY_PARSE(ParseSnapshotClause(
                point, m_snapshot, kQVParseErrorImportOperand, kQVParseErrorExportObject));
        } else {
            m_format = entry->id;
        }
    } else {
        QV_TRY_PARSE(ParseChunk(point, 0, m_source, kQVParseErrorExportObject));
    }
    // 2. the metadata.
    if (SkipWords(point, { "with", "and" }, "metadata"))
        QV_TRY_PARSE(ParseExpression(point, m_metadata.Out(), kQVParseErrorImportOperand));
    // 3. the destination.
    if (!point.SkipWord("to")) return QVCommandParseFail(point, kQVParseErrorExportTo);
    // Replaces whatever kind the source set, since Exec tells a widget export by this value alone.
    // It returns at once, so neither a mask nor a format can follow an array destination.
    if (point.SkipWord("array")) {
        m_sourceKind = kQVImportWidget;
        return ParseChunk(point, kQVChunkDestination, m_destination, kQVParseErrorExportArray)
            ? kQVParseNormal
            : kQVParseError;
    }
    // Either m_path or m_destination gets set, not both. Exec relies on this: a path sends the
    // picture to a file, and without one the data is stored through m_destination.
    if (NextKeyword(point, kQVKeywordTableResource) != nullptr)
        QV_TRY_PARSE(ParseExpression(point, m_path.Out(), kQVParseErrorExportFile));
    else
        QV_TRY_PARSE(
            ParseChunk(point, kQVChunkDestination, m_destination, kQVParseErrorExportDestination));
    // 4. the mask.
    if (point.SkipWord("with")) {
        if (NextKeyword(point, kQVKeywordTableImportExport) == nullptr)
            return QVCommandParseFail(point, kQVParseErrorExportMaskFormat);
        QV_TRY_PARSE(ParseExpression(point, m_maskPath.Out(), kQVParseErrorExportMaskPath));
    }
    // 5. the format.
    if (point.SkipWord("as")) return ParseFormat(point);
    return kQVParseNormal;
}

// format [raw byte order] ["with" ("palette" colours | "standard" "palette" |
// "optimized" [count "colors"] "palette")]
QVParseResult QVExportStatement::ParseFormat(QVScriptPoint& point)
{
    // Overrides any format taken from the source word.
    const QVKeywordEntry* entry = NextKeyword(point, kQVKeywordTableImportExport);
    if (entry == nullptr) return QVCommandParseFail(point, kQVParseErrorExportObject);
    m_format = entry->id;
    if (m_format == kQVImageExportRaw) {
        // NextKeyword puts back a word that is not in the table, but it consumes one that is. The
        // mark covers a table word that is not a byte order.
        QVScriptPoint::Mark mark = point.SaveMark();
        const QVKeywordEntry* order = NextKeyword(point, kQVKeywordTableImportExport);
        if (order != nullptr && order->id >= kQVImageExportARGB && order->id <= kQVImageExportBGRA)
            m_format = order->id;
        else
            point.RestoreMark(mark);
    }
    // These range tests need the raw format and its byte orders to have consecutive ids; an
    // unrelated id placed between them would be treated as raw. For formats that take no palette
    // the "with" is left unread.
    const bool raw = m_format >= kQVImageExportRaw && m_format <= kQVImageExportBGRA;
    if ((raw || m_format == kQVImageExportGIF || m_format == kQVImageExportPNG)
        && point.SkipWord("with")) {
        if (point.SkipWord("palette")) {
            m_paletteKind = kQVImagePaletteCustom;
            QV_TRY_PARSE(ParseExpression(point, m_paletteColors.Out(), kQVParseErrorExportPalette));
            // Indices into the given colours replace whole pixels here, so a byte order read
            // earlier no longer applies.
            if (raw) m_format = kQVImageExportPackedIndices;
        } else if (point.SkipWord("standard")) {
            if (!point.SkipWord("palette"))
                return QVCommandParseFail(point, kQVParseErrorExportPalette);
            m_paletteKind = kQVImagePaletteWebSafe;
        } else if (point.SkipWord("optimized")) {
            m_paletteKind = kQVImagePaletteOptimal;
            // "optimized palette" leaves m_colorCount null, which later stands for 256. In
            // "optimized 16 colors palette" the count is read as a single factor, 16, and both
            // words after it are then required.
            if (!point.SkipWord("palette")) {
                if (point.ParseExpression(kQVExpressionSingleFactor, m_colorCount.Out())
                        != kQVParseNormal
                    || !point.SkipWord({ "colors", "colours" }) || !point.SkipWord("palette"))
                    return QVCommandParseFail(point, kQVParseErrorExportPalette);
            }
        } else {
            return QVCommandParseFail(point, kQVParseErrorExportPalette);
        }
    }
    // Raw with no byte order and no custom palette becomes ARGB, so this method does not leave the
    // plain raw id in m_format.
    if (m_format == kQVImageExportRaw) m_format = kQVImageExportARGB;
    return kQVParseNormal;
}

// Works in stages: the widget form returns early; then paths, palette, metadata and source are
// evaluated, the picture is made, and any data is stored. The objects that settings and target
// point into are locals of this method, so they last through the export call.
void QVExportStatement::Exec(QVExecContext& context)
{
    context.SetPosition(GetLine(), GetColumn());
    // 1. a widget's state into an array.
    if (m_sourceKind == kQVImportWidget) {
        // The parser accepts an array destination after a format word or a snapshot as well; those
        // have no source chunk and are refused here.
        if (m_source == nullptr) {
            context.Throw(kQVExecErrorExportNotImage);
            return;
        }
        QVObject* object = nullptr;
        QV_TRY_EXEC(ResolveObject(context, m_source, kQVExecErrorExportSource, object));
        QVArrayRef array = nullptr;
        QVInterfaceExecExportWidgetToArray(context, object, array);
        // No array means there is nothing to store, so the destination keeps its value.
        if (array == nullptr) return;
        QVExecValue value = QVExecValueFromValue(array);
        if (!m_destination->SetValue(context, kPrepositionInto, value, false) || context.HasError())
            context.Throw(kQVExecErrorExportWrite);
        return;
    }
    // 2. the files, the metadata and the source.
    QVAutoString path, mask_path;
    QV_TRY_EXEC(EvalOptionalString(context, m_path, kQVExecErrorExportFilePath, path));
    QV_TRY_EXEC(EvalOptionalString(context, m_maskPath, kQVExecErrorExportFilePath, mask_path));
    QVExportSettings settings {};
    // An object exported with no format word is written as PNG.
    settings.format = m_format != 0 ? m_format : kQVImageExportPNG;
    settings.palette.kind = m_paletteKind;
    // The palette clause is checked before any picture is made: an
    // optimized palette has 1 to 256 colours (256 when it gives no count),
    // and colours given as text are one a line, each a colour.
    QVExportPalette palette;
    // Declared outside the palette branches because settings.palette.custom borrows this array
    // until the export command returns.
    std::unique_ptr<QVImagePaletteColor[]> custom;
    if (m_paletteKind == kQVImagePaletteOptimal) {
        uint32_t count = 0;
        const uint32_t* size = nullptr;
        if (m_colorCount != nullptr) {
            int32_t asked = 0;
            QV_TRY_EXEC(context.EvalExprAsInteger(m_colorCount, kQVExecErrorExportPaletteSize, asked));
            // A negative count becomes 0, which is outside the accepted range. Without this, -5
            // would turn into 4294967291 in the conversion to unsigned.
            count = asked < 0 ? 0 : uint32_t(asked);
            // The address is passed, not the number, so that a null pointer can mean "no count
            // given", apart from a count of 0.
            size = &count;
        }
        QVExportPaletteSetOptimized(context, size, palette);
        if (context.HasError()) return;
        settings.palette.color_count = palette.size;
    } else if (m_paletteKind == kQVImagePaletteCustom) {
        QVAutoString text;
        QV_TRY_EXEC(context.EvalExprAsString(
            m_paletteColors, kQVExecErrorExportPaletteColors, text.Out()));
        QVExportPaletteSetColorsFromText(context, text, palette);
        if (context.HasError()) return;
        custom.reset(new (std::nothrow) QVImagePaletteColor[palette.color_count]);
        if (custom == nullptr) {
            QVExportPaletteFree(context, palette);
            context.Throw(kQVExecErrorExportPaletteColors);
            return;
        }
        // The colours are copied before the parsed palette is freed, because the settings need
        // them in another type and for longer.
        for (uint32_t i = 0; i < palette.color_count; i++)
            custom[i] = { palette.colors[i].red, palette.colors[i].green, palette.colors[i].blue };
        settings.palette.custom = custom.get();
        settings.palette.color_count = palette.color_count;
        QVExportPaletteFree(context, palette);
    } else if (m_paletteKind == kQVImagePaletteWebSafe) {
        settings.palette.color_count = kQVImageWebSafeCount;
    }
    if (m_metadata != nullptr) {
        QVAutoArray metadata;
        QV_TRY_EXEC(context.EvalExprAsArray(m_metadata, kQVExecErrorExportSource, metadata.Out()));
        QVImageMetadataFromArray(context, metadata, settings.metadata);
    }
    // Stays null for a snapshot or a bare format word. Only QVInterfaceExecExportImage uses it,
    // and it then picks the image itself.
    QVObject* source = nullptr;
    if (m_source != nullptr)
        QV_TRY_EXEC(ResolveObject(context, m_source, kQVExecErrorExportSource, source));
    // 3. the picture, into the file or a value.
    QVDataRef data = nullptr;
    // Holds borrowed strings and the address of data. path and mask_path must not be reassigned
    // after this line, and data is filled only when there is no path.
    const QVExportTarget target { path.Get(), mask_path.Get(), &data };
    if (m_sourceKind == kQVImportSnapshot) {
        SnapshotArea area;
        QV_TRY_EXEC(EvalSnapshotArea(
            context, m_snapshot, kQVExecErrorImportValue, kQVExecErrorExportSource, area));
        // Every operand of the source is evaluated before the switch, so a bad object or window
        // stops the export before any picture is made.
        QVObject* object = nullptr;
        if (m_snapshot.source == QVSnapshotSource::Object)
            QV_TRY_EXEC(
                ResolveObject(context, m_snapshot.object, kQVExecErrorExportSource, object));
        QVAutoString window, display;
        if (m_snapshot.source == QVSnapshotSource::Window) {
            QV_TRY_EXEC(context.EvalExprAsString(
                m_snapshot.window, kQVExecErrorExportSource, window.Out()));
            QV_TRY_EXEC(
                EvalOptionalString(context, m_snapshot.display, kQVExecErrorExportSource, display));
        }
        context.SetPosition(GetLine(), GetColumn());
        switch (m_snapshot.source) {
        case QVSnapshotSource::Object:
            QVInterfaceExecExportSnapshotOfObject(
                context, object, m_snapshot.effects != 0, area.area, settings, target);
            break;
        case QVSnapshotSource::Window:
            QVInterfaceExecExportSnapshotOfStack(
                context, window, display, area.area, settings, target);
            break;
        case QVSnapshotSource::Screen:
            QVInterfaceExecExportSnapshotOfScreen(context, area.area, settings, target);
            break;
        }
    } else {
        QVInterfaceExecExportImage(context, source, settings, target);
    }
    // Null after a file export, and also when the command gave no data; in both cases nothing is
    // left to store.
    if (data == nullptr) return;
    if (context.HasError()) {
        // The data belongs to this method until it is put into a value, so it has to be released
        // here when an error keeps it from being stored.
        QVValueRelease(data);
        return;
    }
    // 4. the data into the destination.
    QVExecValue value = QVExecValueFromValue(data);
    // The write error covers three cases: no destination, a store that returns false, and a store
    // that returns true but leaves an error in the context.
    if (m_destination == nullptr
        || !m_destination->SetValue(context, kPrepositionInto, value, false) || context.HasError())
        context.Throw(kQVExecErrorExportWrite);
}

// The format is written as parsed, so 0 means that none was given, even though Exec would write
// PNG. A palette shows only its kind, not its colours or count.
void QVExportStatement::Dump(std::string& r_out) const
{
    r_out += "(export ";
    r_out += std::to_string(m_sourceKind);
    DumpPart(r_out, " ", m_source);
    DumpSnapshot(r_out, m_snapshot);
    DumpPart(r_out, " metadata ", m_metadata);
    DumpPart(r_out, " file ", m_path);
    DumpPart(r_out, " to ", m_destination);
    DumpPart(r_out, " mask ", m_maskPath);
    r_out += " as ";
    r_out += std::to_string(m_format);
    if (m_paletteKind != 0) {
        r_out += " palette ";
        r_out += std::to_string(m_paletteKind);
    }
    r_out += ")";
}
