// Text out of and into paragraphs. One iterator walks the paragraphs and
// runs of a range and hands each paragraph boundary, line end and run, with
// its styles, to a callback; the plain-text writers are three callbacks of
// it. The builder makes paragraphs from runs and breaks that a reader hands
// it, and from plain text.
#pragma once

#include "QVBlock.h"
#include "QVParagraphAttrs.h"
#include "QVParagraphOwner.h"

#include "QVBase.h"
#include "QVListNode.h"

#include <functional>
#include <stdint.h>

// What the iterator reports.
enum : uint32_t {
    kQVExportParagraphs = 0x1,
    kQVExportLines = 0x2,
    kQVExportRuns = 0x4,
    kQVExportNumbering = 0x8,
    kQVExportParagraphStyles = 0x10,
    kQVExportRunStyles = 0x20,
    kQVExportEffective = 0x40,
};
// The writers' sets.
constexpr uint32_t kQVExportPlainText = 5;
constexpr uint32_t kQVExportListLabels = 29;
constexpr uint32_t kQVExportListTabs = 31;

enum class QVExportEvent : uint8_t {
    ParagraphBegin = 0,
    ParagraphEnd = 1,
    LineBreak = 2,
    NativeRun = 3,
    UnicodeRun = 4,
};

// The one record the iterator keeps and passes with every event.
struct QVExportData {
    bool has_paragraph_style { false };
    QVParagraphStyle paragraph_style;
    bool has_run_style { false };
    QVBlockStyle run_style;
    // The paragraph's whole text (lent) and the run in its code units.
    QVStringRef run_text { nullptr };
    int32_t run_start { 0 };
    int32_t run_length { 0 };
    bool first { false };
    bool last { false };
    // The paragraph's number in its list (with numbering; 0 otherwise).
    int32_t list_index { 0 };
};

// False stops the walk.
using QVExportCallback = std::function<bool(QVExportEvent event, const QVExportData& data)>;

// The state of list numbering over paragraphs in text order: a style and a
// counter per depth (0-15, the list depth less one).
struct QVListNumbering {
    bool active { false };
    uint8_t styles[kQVListDepthMax] {};
    int32_t counters[kQVListDepthMax] {};
};
// Steps the numbering with a paragraph's list style, depth (1-16) and own
// list index (0 for none); answers its number (0 for no number, and 1 for
// a paragraph outside a list when no list was open).
int32_t QVListNumberingStep(
    QVListNumbering& x_state, uint8_t style, uint8_t depth, int32_t own_index);

// Walks the characters start to end of the text of the ring that starts at
// first (a paragraph break counts one character; an end of 0x7FFFFFFF is
// the text's end). False when the callback stopped it.
bool QVTextExportParagraphs(QVListNode* first, uint32_t flags, int32_t start, int32_t end,
    const QVExportCallback& callback);

// The range as text: plain (paragraphs joined by line feeds), with list
// labels before list paragraphs, or with those and a line feed at each
// wrapped line end. A new string for the caller; false when memory runs out.
bool QVTextExportPlainText(QVListNode* first, int32_t start, int32_t end, QVStringRef& r_text);
bool QVTextExportWithListLabels(QVListNode* first, int32_t start, int32_t end, QVStringRef& r_text);
bool QVTextExportWithListTabs(QVListNode* first, int32_t start, int32_t end, QVStringRef& r_text);

// A run a reader hands the builder. Colours are 0x00BBGGRR, 0xFFFFFFFF for
// none; the other members are 0 or null for none.
struct QVTextImportRun {
    uint32_t text_color { 0xFFFFFFFF };
    uint32_t background_color { 0xFFFFFFFF };
    const char* font_name { nullptr };
    uint32_t size { 0 };
    uint32_t style { 0 };
    int32_t shift { 0 };
    QVNameRef link_text { nullptr };
    QVStringRef metadata { nullptr };
    bool native { true };
    // Lent: native bytes or UTF-16 units.
    const void* text { nullptr };
    uint32_t length { 0 };
};

// A paragraph break's attributes; 0 (colours 0xFFFFFFFF, metadata null or
// empty) for none.
struct QVTextImportParagraph {
    uint32_t alignment { 0 };
    uint32_t list_style { 0 };
    uint32_t list_depth { 1 };
    uint32_t border_width { 0 };
    uint32_t padding { 0 };
    int32_t first_indent { 0 };
    int32_t left_indent { 0 };
    int32_t right_indent { 0 };
    int32_t space_above { 0 };
    int32_t space_below { 0 };
    uint32_t background_color { 0xFFFFFFFF };
    uint32_t border_color { 0xFFFFFFFF };
    QVStringRef metadata { nullptr };
};

// The builder: a run goes to the last paragraph of the list; no run starts
// a new paragraph after it, with the attributes given (on an empty list,
// its first paragraph). The list always has
// a paragraph. False when memory runs out.
bool QVTextImportCallback(QVListNode*& x_list, QVParagraphOwner* owner,
    const QVTextImportParagraph* paragraph, const QVTextImportRun* run);
bool QVTextImportAppendParagraph(
    QVListNode*& x_list, QVParagraphOwner* owner, const QVParagraphStyle* style);
bool QVTextImportAppendRun(
    QVListNode*& x_list, const void* text, uint32_t length, bool native, const QVBlockStyle& style);
// Plain text as paragraphs, one a line: a final line feed ends with an
// empty paragraph. Null when memory runs out.
QVListNode* QVTextImportPlainText(QVParagraphOwner* owner, QVStringRef text);
