// What the object base asks of the text layer, the selection, and what
// drawing asks of it: a font's graphics-layer font and metrics.

#include "QVText.h"

#include "QVField.h"
#include "QVFieldSearch.h"
#include "QVParagraph.h"
#include "QVSelectionList.h"
#include "QVTextRings.h"

#include "QVControlClasses.h"
#include "QVSelectionServices.h"
#include "QVStack.h"

#include "QVContext.h"
#include "QVFont.h"
#include "QVLayerServices.h"

#include "QVString.h"
#include "QVValue.h"

#include <new>
#include <vector>

namespace {

// Hands a new field to the caller, who owns it. The non-throwing new turns a failed allocation
// into a null result, so whoever creates the control has to test for null.
QVControl* NewField()
{
    return new (std::nothrow) QVField;
}

} // namespace

// The object, selection and drawing tables are fetched as copies, changed in places and put back,
// so entries not named here keep what they held. A changed entry takes effect only at the matching
// install call.
void QVTextInstall()
{
    QVControlClassRegister(kQVRecordTagField, NewField);
    // The one selection list lives as long as the program.
    static QVSelectionList s_selection;
    // A list that is already set is kept. The callbacks read the pointer when they run, so they
    // follow whichever list is current then.
    if (g_selectionList == nullptr) g_selectionList = &s_selection;
    QVObjectTreeServices tree = QVObjectTreeServicesGet();
    // An object that closes or goes is taken out without a message.
    tree.deselect_object = [](QVObject& object) {
        if (g_selectionList != nullptr) g_selectionList->Remove(&object, false);
    };
    tree.read_object_text = [](QVObject& object, uint32_t card_id, QVStringRef& r_text) {
        QVField* field = QVFieldOf(&object);
        // Cleared before the attempt, so an object that is not a field leaves null rather than the
        // caller's old pointer.
        r_text = nullptr;
        return field != nullptr && field->GetPlainText(card_id, r_text);
    };
    tree.set_object_text = [](QVObject& object, uint32_t card_id, QVStringRef text) {
        QVField* field = QVFieldOf(&object);
        return field != nullptr && field->SetPlainText(card_id, text);
    };
    tree.read_hilited_line = [](QVObject& object, QVStringRef& r_text, uint32_t& r_number) {
        r_text = nullptr;
        r_number = 0;
        QVField* field = QVFieldOf(&object);
        if (field == nullptr) return false;
        const std::vector<uint32_t> hilited = field->GetHilitedLineNumbers();
        if (hilited.empty()) return false;
        uint32_t number = 1;
        QVEachParagraph(field->GetShownParagraphs(), [&](QVParagraph& paragraph) {
            if (number++ != hilited[0]) return true;
            QVStringRef text = paragraph.GetText();
            // The caller gets a reference of its own, which outlives a change to the paragraph. A
            // line without text yields the empty string, since null means that no line was found.
            r_text = static_cast<QVStringRef>(QVValueRetain(text != nullptr ? text : kQVEmptyString));
            return false;
        });
        r_number = hilited[0];
        return r_text != nullptr;
    };
    tree.replace_object_text_range = [](QVObject& object, uint32_t card_id, uint32_t start,
                                         uint32_t finish, QVStringRef text, bool takes_replaced_style) {
        QVField* field = QVFieldOf(&object);
        // Caps the offset before the signed conversion: 4294967295 becomes 2147483647 instead of a
        // negative position.
        auto clamp = [](uint32_t offset) { return int32_t(offset > INT32_MAX ? INT32_MAX : offset); };
        return field != nullptr
            && field->ReplaceParagraphs(card_id, clamp(start), clamp(finish), text, false,
                takes_replaced_style ? QVDeleteStyle::Deleted : QVDeleteStyle::Plain);
    };
    tree.sort_object_lines = [](QVObject& object, uint32_t card_id, QVExecContext& context,
                                 uint32_t direction, uint32_t sort_type, QVExpression* key,
                                 bool& r_handled) {
        QVField* field = QVFieldOf(&object);
        // An object that is not a field answers true with handled false, so the caller can tell
        // "not mine" from a sort that failed.
        r_handled = field != nullptr;
        return field == nullptr || field->SortLines(context, card_id, direction, sort_type, key);
    };
    QVObjectTreeServicesInstall(tree);

    // Starts from zero rather than from the installed table, so an entry not set below is null.
    QVFieldSearchServices search {};
    search.find = [](QVControl& control, QVExecContext& context, uint32_t card_id, uint32_t mode,
                      QVStringRef word, bool continuing, bool mark) {
        QVField* field = QVFieldOf(&control);
        return field != nullptr && field->Find(context, card_id, mode, word, continuing, mark);
    };
    search.found_field = []() -> QVControl* { return QVFieldGetFound(); };
    search.clear_found = [] {
        if (QVField* field = QVFieldGetFound()) field->ClearFound();
    };
    QVFieldSearchInstall(search);

    QVSelectionServices selection = QVSelectionServicesGet();
    // This entry and those after it use the list without a null test, so the pointer must stay set
    // while they are installed.
    selection.clear = [](QVSelectionNotify notify) {
        g_selectionList->Clear(notify == QVSelectionNotify::Notify);
    };
    selection.add = [](QVObject& object, QVSelectionNotify notify) {
        g_selectionList->Add(&object, notify == QVSelectionNotify::Notify);
    };
    selection.remove = [](QVObject& object, QVSelectionNotify notify) {
        g_selectionList->Remove(&object, notify == QVSelectionNotify::Notify);
    };
    selection.move_to_front = [](QVObject& object) { g_selectionList->MoveToFront(&object); };
    selection.select_only = [](QVObject& object) { g_selectionList->SelectOnly(&object); };
    selection.start_move = [](QVPoint point, QVSelectionConstrain constrain) {
        g_selectionList->SetStartPoint(point, constrain == QVSelectionConstrain::Axis);
    };
    selection.drag_to = [](QVPoint point) { g_selectionList->DragTo(point); };
    selection.end_move = []() { return g_selectionList->EndMove(); };
    QVSelectionServicesInstall(selection);

    QVContextServices drawing = QVContextServicesGet();
    drawing.get_platform_font
        = [](QVFont* font, QVGFont& r_font) { return font->GetGraphicsFont(r_font); };
    drawing.get_font_ascent = [](QVFont* font) { return font->GetAscent(); };
    drawing.get_font_descent = [](QVFont* font) { return font->GetDescent(); };
    QVContextServicesInstall(drawing);
}
