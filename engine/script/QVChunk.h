// A chunk expression: a stretch of text (line 2 of x, the last word of field 1)
// or an object (button "OK", this card). Statements keep lists of chunks
// linked through the chunk's own next link.
#pragma once

#include "QVAutoExpression.h"
#include "QVChunkMark.h"
#include "QVExpression.h"

struct QVObjectRef;

// What a chunk is made for: read as a value, or written into (a
// destination binds a bare name as a variable).
enum : uint32_t {
    kQVChunkRead = 0,
    kQVChunkDestination = 1,
};

// How one part addresses its unit.
enum QVChunkPartForm : uint32_t {
    kQVChunkFormNone = 0,
    // 8 to 25: an ordinal word (the unit ids of those words).
    kQVChunkFormId = 27,
    kQVChunkFormExpression = 28,
    kQVChunkFormRange = 29,
};

// The innermost container, after the last "of".
enum QVChunkSource : uint32_t {
    kQVChunkSourceNone = 0,
    kQVChunkSourceUnbound = 1, // a destination whose container is still to come
    kQVChunkSourceVariable = 2,
    kQVChunkSourceExpression = 3,
    kQVChunkSourceMe = 4,
    kQVChunkSourceMenuObject = 5,
    kQVChunkSourceTarget = 6,
    kQVChunkSourceTemplateButton = 7, // 7 to 18: the template objects
    kQVChunkSourceTemplateStack = 18,
    kQVChunkSourceSelectedObject = 20,
    kQVChunkSourceTopStack = 22,
    kQVChunkSourceClickStack = 23,
    kQVChunkSourceMouseStack = 24,
    kQVChunkSourceFunction = 25,
    kQVChunkSourceOwner = 26,
    kQVChunkSourceThisMe = 27,
};

// One addressed unit of a chunk.
struct QVChunkPart {
    QVChunkPart() = default;
    QVChunkPart(const QVChunkPart&) = delete;
    QVChunkPart& operator=(const QVChunkPart&) = delete;
    ~QVChunkPart();

    uint32_t form { kQVChunkFormNone };
    uint32_t unit { 0 };
    uint32_t layer { 0 }; // 45 or 46 when "bkgnd" or "card" preceded a control word
    QVExpression* start { nullptr };
    QVExpression* end { nullptr }; // the range form only
    QVChunkPart* next { nullptr };

    // Whether the start is a literal name, found on the first resolution by
    // name: such a start (card "2", button "OK") is named once, not at every
    // run.
    enum class StartName : uint8_t { Unknown, Literal, Evaluated };
    mutable StartName start_name_kind { StartName::Unknown };
    mutable QVNameRef start_name { nullptr }; // the literal's name, retained

    // Whether the start is a number literal, found on the first resolution by
    // id: its conversion gives the same id at every run, so it is kept.
    enum class StartId : uint8_t { Unknown, Literal, Evaluated };
    mutable StartId start_id_kind { StartId::Unknown };
    mutable uint32_t start_id { 0 };
};

// Deletes a list of parts (null allowed).
void QVChunkPartListDelete(QVChunkPart* head);

// Units that may follow themselves (stacks, groups, controls, elements).
bool QVChunkTypeIsRepeatable(uint32_t unit);
// The class resolution branches on: 0, 8 (forms 1 to 7), 26 (ordinals), 27,
// 28, or 73 for anything else.
uint32_t QVChunkPartFormClass(uint32_t form);

// What a chunk of a variable's text marks: the variable, the finest unit and
// the marked text of its value.
struct QVVariableChunk {
    QVVarRef* variable { nullptr };
    uint32_t unit { 0 };
    QVMarkedText mark;
};

class QVChunk : public QVExpression {
public:
    // A chunk made for a destination of that chunk type (0 when the chunk is
    // read as a value): a destination binds a bare name as a variable.
    explicit QVChunk(uint32_t destination_type = 0);
    ~QVChunk() override;

    QVParseResult Parse(QVScriptPoint& point, QVParseForm the_form) override;
    void Eval(QVExecContext& context, QVExecValue& r_value) override;
    QVVarRef* GetVariableRef() override;
    void Dump(std::string& r_out) const override;

    // The object the chunk names and the id of the card it is seen through,
    // walking from the source through the stack, background, card, group and
    // control parts (the steps of QVObjectRefSteps.h). Every failure leaves
    // null and 0 and the status an error; a chunk that names no object (text
    // alone) is error 77. With reparse set, a variable's or expression's text
    // is read as a reference of its own; without it such a chunk names
    // nothing and records no error.
    bool ResolveObject(QVExecContext& context, QVObject*& r_object, uint32_t& r_part_id);
    bool ResolveObject(
        QVExecContext& context, QVObject*& r_object, uint32_t& r_part_id, bool reparse);
    // Parses the whole text as an object reference into the chunk (quietly:
    // no parse error is recorded) and resolves it; false when the text is
    // no reference or names nothing.
    static bool ResolveObjectText(QVExecContext& context, QVStringRef text, QVChunk& r_parsed,
        QVObject*& r_object, uint32_t& r_part_id);
    // Moves the other chunk's text parts here, replacing those of the same
    // unit.
    void TakeTextParts(QVChunk& other);

    // A built-in property of the object the chunk names, through the
    // object's tables (a key selects the array form); a text property of a
    // range of a field or button's text. False when the status ends in a
    // failure. The incoming value is consumed.
    bool GetTextProperty(QVExecContext& context, uint32_t property, QVNameRef key, bool effective,
        QVExecValue& r_value);
    bool SetTextProperty(QVExecContext& context, uint32_t property, QVNameRef key, bool effective,
        QVExecValue& x_value);
    // A custom property of the object: with a key, the key of the set the
    // name names; without, the name in the object's current set. Error 77
    // when no object resolves, 90 for a chunk of text.
    bool GetCustomProperty(
        QVExecContext& context, QVNameRef name, QVNameRef key, QVExecValue& r_value);
    bool SetCustomProperty(
        QVExecContext& context, QVNameRef name, QVNameRef key, QVExecValue& x_value);

    // The range of the field's (or button's) text that the text parts name:
    // the object, its card and the marked text over the object's plain
    // text, whose start and finish are then code-unit offsets over the
    // object's text (each paragraph break one). The options are those of
    // MarkText; with fill the lines or items the chunk lacks at the end are
    // first added to the object's text. Every chunk operation on a range of
    // field text starts here. False with the status an error (error 77 for
    // no object, 65 for an object without text).
    bool MarkObjectText(QVExecContext& context, uint32_t options, QVObjectChunkRef& r_ref);

    // Narrows the marked text by every text part, coarsest first; for
    // reading (no whole, no fill) or for changing the text.
    bool MarkTextForEval(QVExecContext& context, QVMarkedText& x_mark);
    // The options are those of QVChunkMarkOption; finer is worked out per part.
    bool MarkText(QVExecContext& context, uint32_t options, QVMarkedText& x_mark);
    // The variable's value narrowed by the text parts.
    bool MarkVariable(QVExecContext& context, uint32_t options, QVVariableChunk& r_chunk);

    // Writes the value into the chunk with the preposition (1 after, 4
    // before, 7 into); false when the status ends in a failure.
    bool SetValue(QVExecContext& context, uint32_t preposition, QVExecValue& x_value, bool unicode);
    // The same with a text (not consumed).
    bool SetText(QVExecContext& context, uint32_t preposition, QVStringRef text, bool unicode);
    // The number of units (text units and elements) of the chunk's value.
    bool EvalCount(QVExecContext& context, uint32_t unit, uint32_t layer, uint32_t& r_count);
    // The keys of the element parts, outermost first, as an immutable list;
    // an array contributes its elements. Error 66 for a key that does not
    // evaluate.
    bool EvalElementPath(QVExecContext& context, QVProperListRef& r_path);

    // The address of a chunk that is a URL and nothing else ("url x"), or
    // null.
    QVExpression* GetUrlAddress() const;

    uint32_t GetFinestUnit() const;
    bool IsTextChunk() const;
    bool IsLineChunk() const;
    bool IsPlainVariable() const;
    bool IsVariableTextChunk() const;
    bool HasTextParts() const;
    bool HasNoTextParts() const;
    bool HasNoObjectParts() const;

    uint32_t GetDestinationType() const { return m_destinationType; }
    uint32_t GetSource() const { return m_source; }
    uint32_t GetFunctionId() const { return m_functionId; }
    bool IsMarked() const { return (m_flags & kFlagMarked) != 0; }
    QVChunk* GetNext() const { return m_next; }
    void SetNext(QVChunk* next) { m_next = next; }

private:
    enum : uint8_t { kFlagMarked = 1, kFlagReparsed = 2 };
    static constexpr uint32_t kTextUnitCount = 11;

    QVChunkPart*& TextPart(uint32_t unit) { return m_text[unit - kQVEngineChunkLine]; }
    const QVChunkPart* TextPart(uint32_t unit) const { return m_text[unit - kQVEngineChunkLine]; }
    bool HasAnyTextPart() const;
    bool CountObjects(QVExecContext& context, uint32_t unit, uint32_t layer, uint32_t& r_count);
    bool HasElementParts() const { return m_elements != nullptr; }
    // Files a new part by its unit; false for units that have no place.
    bool PlacePart(QVChunkPart* part);
    // One factor as the source expression; the source kind becomes the
    // given one unless that is none.
    QVParseResult ParseSourceFactor(QVScriptPoint& point, uint32_t source);
    // The parser of the chunk's grammar, a function a rule.
    class Parser;
    // Reading takes lines and items by a forward search and ordinals first to
    // last as indexes; changing resolves every form over the counted units.
    enum class MarkPurpose { Read, Change };
    bool MarkPart(QVExecContext& context, const QVChunkPart& part, MarkPurpose purpose,
        uint32_t options, QVMarkedText& x_mark);
    bool FinerPartFollows(uint32_t unit) const;
    // The object of a custom property: a whole object, never text.
    bool ResolveCustomPropertyObject(
        QVExecContext& context, QVObject*& r_object, uint32_t& r_part_id);
    // The object of a built-in property; error 65 for a range of text of
    // anything but a field or a button.
    bool ResolvePropertyObject(QVExecContext& context, QVObject*& r_object, uint32_t& r_part_id);
    // The steps of ResolveObject: the starting object, and the stack,
    // background, card, group and control parts.
    bool ResolveSource(QVExecContext& context, QVObjectRef& x_ref, bool reparse,
        bool& r_done);
    bool ResolveReparsed(QVExecContext& context, QVObjectRef& x_ref);
    bool ResolveParts(QVExecContext& context, QVObjectRef& x_ref);
    // The text of the object the chunk names.
    bool ReadObjectText(QVExecContext& context, QVExecValue& r_value);
    bool SetObjectText(QVExecContext& context, uint32_t preposition, QVExecValue& x_value);
    bool PutIntoObjectRange(QVExecContext& context, uint32_t preposition, QVExecValue& x_value);
    bool PutIntoFetched(QVExecContext& context, QVValueRef contents, uint32_t preposition,
        QVExecValue& x_value, QVValueRef& r_changed);
    // The URL of the url part as a string and its contents.
    bool FetchUrl(QVExecContext& context, uint32_t error, QVStringRef& r_url, QVValueRef& r_contents);
    bool SetUrl(QVExecContext& context, uint32_t preposition, QVExecValue& x_value);

    QVChunkPart* m_url { nullptr };
    QVChunkPart* m_stacks { nullptr };
    QVChunkPart* m_background { nullptr };
    QVChunkPart* m_card { nullptr };
    QVChunkPart* m_groups { nullptr };
    QVChunkPart* m_controls { nullptr };
    QVChunkPart* m_elements { nullptr };
    // The text parts by unit: line, paragraph, sentence, item, word, true
    // word, token, character, code point, code unit, byte.
    QVChunkPart* m_text[kTextUnitCount] {};
    QVAutoExpression m_sourceExpression;
    QVAutoNode<QVVarRef> m_sourceVariable;
    QVObject* m_scriptObject { nullptr };
    uint32_t m_source;
    uint32_t m_functionId { 0 };
    uint8_t m_flags { 0 };
    uint32_t m_destinationType;
    QVChunk* m_next { nullptr };
};
