// Building an engine stack from the records of an older card-based stack:
// the stack, its cards in page order, one shared group per background, and
// the fields and buttons of both with their per-card texts and hilites. The
// old numbering of parts goes into "altId"; new objects get ids above every
// id the file used. Also the import entry the stack loader calls.

#include "QVHyperCardImport.h"

#include "QVButton.h"
#include "QVCard.h"
#include "QVControl.h"
#include "QVControls.h"
#include "QVField.h"
#include "QVFieldCardData.h"
#include "QVGroup.h"
#include "QVModeHooks.h"
#include "QVParagraph.h"
#include "QVStack.h"
#include "QVTextExport.h"

#include "QVGlobals.h"

#include "QVAutoValue.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <string.h>

#include <algorithm>
#include <new>

namespace {

// The stack's flag behind "hcstack".
constexpr uint32_t kStackFlagHCStack = 1u << 23;
// The group flag whose clearing makes "backgroundBehavior" true.
constexpr uint32_t kGroupFlagNoBackground = kQVGroupFlagNoBackgroundBehavior;
// Flag values belong to one class: 0x10000 is "don't search" on a card but "can't delete" on a
// group, so the two sets must not be mixed.
constexpr uint32_t kCardFlagDontSearch = 0x10000;
constexpr uint32_t kCardFlagCantDelete = 0x4000;
constexpr uint32_t kGroupFlagDontSearch = 0x20000;
constexpr uint32_t kGroupFlagCantDelete = 0x10000;
// The menu mode given to buttons of stored style 11.
constexpr uint32_t kMenuModeOption = 9;

// Stored part flags.
enum : uint16_t {
    // Field and button parts use the same bits for different things; 0x10, for one, is multiple
    // lines on a field and unshared hilite on a button. The part's type decides which names apply,
    // while kPartHidden serves both.
    kPartMultipleLines = 0x10,
    kPartWideMargins = 0x20,
    kPartShowLines = 0x40,
    kPartList = 0x80,
    kPartLockText = 0x100,
    kPartAutoTab = 0x200,
    kPartNoFixedLineHeight = 0x400,
    kPartSharedText = 0x800,
    kPartDontSearch = 0x1000,
    kPartDontWrap = 0x2000,
    kPartHidden = 0x8000,
    // buttons
    kPartNotSharedHilite = 0x10,
    // The low four bits of a button's flags are no flags but its family number, which Button masks
    // out with 0x0F.
    kPartAutoHilite = 0x20,
    kPartHilite = 0x40,
    kPartShowName = 0x80,
    kPartDisabled = 0x100,
};

// The first pairs of the table of stored icon ids and the engine's icons;
// an id in no pair shows the engine's icon 330.
struct IconPair {
    uint16_t stored;
    uint32_t engine;
};
// Several stored ids may share one engine icon. MapIcon searches from the start and takes the
// first match.
constexpr IconPair kIconPairs[] = {
    {24694, 330}, {2002, 361}, {1000, 344}, {1001, 344},
    {1002, 379}, {1003, 379}, {1004, 342}, {1005, 343},
};
constexpr uint32_t kUnknownIcon = 330;

// A new control of the class: a copy of its template, or one with the
// class's defaults when there is no template.
QVControl* NewControl(QVObject* class_template, uint32_t type)
{
    // The template must be a QVControl of the wanted class, as the casts here and in the callers
    // are unchecked. The type matters only when there is no template.
    if (class_template != nullptr) return static_cast<QVControl*>(class_template)->Clone();
    return static_cast<QVControl*>(QVControlsMakeTemplate(type));
}

// Does for groups what NewControl does for the other classes, but builds the default object
// itself. Null when memory runs out.
QVGroup* NewGroup()
{
    if (g_templates.group != nullptr)
        return static_cast<QVGroup*>(static_cast<QVControl*>(g_templates.group)->Clone());
    auto* group = new (std::nothrow) QVGroup;
    if (group != nullptr) QVGroupSetTemplateDefaults(*group);
    return group;
}

// Gives a null holder when the string can't be made, so callers test Get() before they use it.
QVAutoString MakeString(const std::string& text)
{
    QVAutoString string;
    if (!QVStringCreateWithNativeChars(
            reinterpret_cast<const QVNativeChar*>(text.data()), uint32_t(text.size()), string.Out()))
        string = QVAutoString();
    return string;
}

// An empty script, or one that can't be turned into a string, leaves the object's script as it is.
void SetScript(QVObject& object, const std::string& script)
{
    if (script.empty()) return;
    QVAutoString value = MakeString(script);
    if (value.Get() != nullptr) object.SetScriptValue(value.Get());
}

// An empty name leaves the object's name as it is. The name passes as a C string, so it ends at
// the first zero byte.
void SetName(QVObject& object, const std::string& name)
{
    if (!name.empty()) object.SetNameFromCString(name.c_str());
}

// The part's font: its font table name, else "helvetica" when its size or
// style is not the default.
void SetPartFont(const QVHyperCardImporter& importer, QVObject& object, const QVHyperCardPart& part)
{
    // A negative or zero stored size becomes 0.
    uint16_t size = uint16_t(part.text_size > 0 ? part.text_size : 0);
    for (const QVHyperCardFontEntry& font : importer.fonts) {
        if (font.font_id == uint16_t(part.font_id)) {
            object.SetFontAttributes(QVNAME(font.name.c_str()), size, part.text_style);
            return;
        }
    }
    // A 12-point plain part without a font table entry sets no font at all; Convert gives the
    // stack helvetica 12 plain.
    if (part.text_size != 12 || part.text_style != kQVHyperCardPlainStyle)
        object.SetFontAttributes(QVNAME("helvetica"), size, part.text_style);
}

// Any other stored value gives no alignment bits.
uint32_t AlignmentFlags(uint8_t alignment)
{
    if (alignment == 1) return 0x200;   // centre
    if (alignment == 255) return 0x400; // right
    return 0;
}

// Per-card text: one paragraph a line, owned by the field. Style runs
// (offset and style id pairs over the whole text, a line feed counting one,
// then the text's length) give each part of a line the font, size and style
// of its entry in the style table; the first run starts the text.
QVFieldCardData* MakeCardText(
    const QVHyperCardImporter& importer, QVField& field, const QVHyperCardContents& contents)
{
    const std::string& text = contents.text;
    const std::vector<uint16_t>& runs = contents.style_runs;
    // Each run takes two entries and the text's length one more. The runs {0, 5, 4, 7, 9} are two:
    // style 5 over characters 0 to 3 and style 7 over 4 to 8. For "abc\ndefgh" the first line is
    // then in style 5 and the second in style 7.
    size_t run_count = runs.empty() ? 0 : (runs.size() - 1) / 2;
    QVListNode* ring = nullptr;
    size_t start = 0;
    // Goes round at least once, so an empty text still makes one paragraph, and a text that ends
    // in a line feed gets an empty last one. The ring walk below relies on having a paragraph.
    for (;;) {
        size_t end = text.find('\n', start);
        size_t stop = end == std::string::npos ? text.size() : end;
        QVTextImportAppendParagraph(ring, &field, nullptr);
        if (run_count == 0) {
            QVTextImportAppendRun(ring, text.data() + start, uint32_t(stop - start), true, QVBlockStyle{});
        }
        for (size_t k = 0; k < run_count; ++k) {
            // The first run counts from 0 whatever offset it stores, so no leading text is lost.
            size_t from = k == 0 ? 0 : runs[2 * k];
            size_t to = runs[2 * k + 2];
            // The part of the run that lies on this line. A run over several lines is cut into one
            // piece for each, and the line feed itself falls in none, since stop lies before it.
            size_t a = std::max(from, start);
            size_t b = std::min(to, stop);
            if (a >= b) continue;
            QVHyperCardStyle found = importer.LookupStyle(runs[2 * k + 1]);
            QVBlockStyle style;
            // Only what the style entry really sets is marked present: a null font name, a size of
            // -1 and the plain style count as not set.
            if (found.font_name != nullptr) {
                style.present |= kQVBlockStyleFontName;
                style.font_name = QVNAME(found.font_name);
            }
            if (found.text_size != -1) {
                style.present |= kQVBlockStyleTextSize;
                style.text_size = uint16_t(found.text_size);
            }
            if (found.text_style != kQVHyperCardPlainStyle) {
                style.present |= kQVBlockStyleTextStyle;
                style.text_style = found.text_style;
            }
            QVTextImportAppendRun(ring, text.data() + a, uint32_t(b - a), true, style);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Paragraphs start with an empty block that their runs make needless.
    QVListNode* node = ring;
    // A do loop because the list is a ring: the walk ends when it is back at the first paragraph.
    do {
        static_cast<QVParagraph*>(node)->RemoveEmptyBlocks(nullptr);
        node = node->GetNext();
    } while (node != ring);
    auto* data = new QVFieldCardData(contents.card_id);
    data->SetParagraphs(ring);
    return data;
}

// Moves each contents record to the part it names: fields first, then
// buttons, matched by part id. Unmatched ones are dropped.
void AttachContents(std::vector<QVHyperCardContents>& contents, QVHyperCardBackground& owner, bool card_parts)
{
    for (QVHyperCardContents& item : contents) {
        // A contents record names a part of the card or one of its background, and part ids are
        // compared within that group only. Card calls this once for each kind; records moved by
        // the first call fail this test in the second.
        if (item.card_part != card_parts) continue;
        QVHyperCardPart* target = nullptr;
        for (QVHyperCardField& field : owner.fields)
            if (field.part_id == item.part_id) { target = &field; break; }
        if (target == nullptr)
            for (QVHyperCardButton& button : owner.buttons)
                if (button.part_id == item.part_id) { target = &button; break; }
        // The moved records remain in the list as empty shells, so the caller clears it
        // afterwards.
        if (target != nullptr) target->contents.push_back(std::move(item));
    }
}

// Makes one engine object from each record, and changes the records as it goes. Cards have to be
// made before backgrounds: Card moves the texts for background parts into the background records,
// and Background builds its fields and buttons from those. The importer and stack are borrowed and
// must outlive the converter.
class Converter {
public:
    Converter(QVHyperCardImporter& importer, QVStack& stack) : m_importer(importer), m_stack(stack) {}

    QVField* Field(const QVHyperCardField& part, QVObject& owner)
    {
        auto* field = static_cast<QVField*>(NewControl(g_templates.field, kQVObjectTypeField));
        if (field == nullptr) return nullptr;
        uint16_t f = part.flags;
        field->SetParent(&owner);
        SetName(*field, part.name);
        // The old part number is kept for scripts as altId, while the real id is a new one: with
        // highest_id at 2000 the field gets 2001. Card needs that id to refer to the control.
        field->SetAltIdValue(part.part_id);
        field->SetIdValue(++m_importer.highest_id);
        SetScript(*field, part.script);
        field->SetRectValue(part.rect);
        field->SetTextHeightValue(part.line_height);
        SetPartFont(m_importer, *field, part);

        uint32_t flags = field->GetFlags();
        // Clears the properties that the part decides, so that a template's settings don't show
        // through. Others, such as visibility and traversal, start from the template and are
        // changed below only where the part asks.
        flags &= ~(uint32_t(kQVFieldFlagVGrid) | kQVFieldFlagHGrid | 0x4 | uint32_t(kQVObjectFlagShowBorder)
            | kQVObjectFlagOpaque | kQVObjectFlagShadow | kQVFieldFlagAutoTab | kQVFieldFlagDontSearch
            | kQVFieldFlagDontWrap | kQVFieldFlagLockText | kQVFieldFlagShowLines | kQVFieldFlagSharedText);
        int16_t margin = (f & kPartWideMargins) != 0 ? 14 : 8;
        field->SetMargins(margin, margin, margin, margin);
        if ((f & kPartMultipleLines) != 0) flags |= kQVFieldFlagMultipleHilites;
        if ((f & kPartList) != 0) flags |= uint32_t(kQVFieldFlagList) | uint32_t(kQVObjectFlagTraversalOn);
        if ((f & kPartShowLines) != 0) flags |= kQVFieldFlagShowLines;
        if ((f & kPartLockText) != 0) {
            flags |= kQVFieldFlagLockText;
            // A locked field leaves the tab order unless it is a list, which keeps the traversal
            // flag set above.
            if ((f & kPartList) == 0) flags &= ~uint32_t(kQVObjectFlagTraversalOn);
        }
        if ((f & kPartAutoTab) != 0) flags |= kQVFieldFlagAutoTab;
        // The stored flag has the opposite sense, so it clears the engine's.
        if ((f & kPartNoFixedLineHeight) != 0) flags &= ~uint32_t(kQVFieldFlagFixedLineHeight);
        // Shared text also locks the field, even when the part itself isn't locked.
        if ((f & kPartSharedText) != 0) flags |= kQVFieldFlagSharedText | kQVFieldFlagLockText;
        if ((f & kPartDontSearch) != 0) flags |= kQVFieldFlagDontSearch;
        if ((f & kPartDontWrap) != 0) flags |= kQVFieldFlagDontWrap;
        if ((f & kPartHidden) != 0) flags &= ~uint32_t(kQVObjectFlagVisible);
        flags |= AlignmentFlags(part.alignment);
        // Comes after the part flags because a style may overrule them: a scrolling field loses
        // its line display even if the part asked for it.
        switch (part.style) {
        case 0: flags |= kQVObjectFlagThreeD; break;
        case 1: flags |= 0x140; break;
        case 2: flags |= 0x160; break;
        case 4: flags |= 0xE0; break;
        case 7: // scrolling
            flags &= ~uint32_t(kQVFieldFlagShowLines);
            flags |= kQVObjectFlagThreeD | kQVObjectFlagOpaque | kQVObjectFlagShowBorder;
            break;
        default: break;
        }
        field->SetFlagsValue(flags);
        // A scrolling field gets a vertical scroll bar unless it has one.
        if (part.style == 7 && (flags & kQVFieldFlagVScrollbar) == 0
            && field->SetScrollbarShown(QVScrollbarAxis::Vertical, true))
            field->LayoutScrollbars();
        // One text for each contents record, filed under the id of its card. Records moved here
        // from the cards give a background field its different text on each card.
        for (const QVHyperCardContents& contents : part.contents) {
            QVFieldCardData* data = MakeCardText(m_importer, *field, contents);
            field->SetCardData(data, contents.card_id);
        }
        return field;
    }

    QVButton* Button(const QVHyperCardButton& part, QVObject& owner)
    {
        auto* button = static_cast<QVButton*>(NewControl(g_templates.button, kQVObjectTypeButton));
        if (button == nullptr) return nullptr;
        uint16_t f = part.flags;
        button->SetParent(&owner);
        SetName(*button, part.name);
        button->SetAltIdValue(part.part_id);
        button->SetIdValue(++m_importer.highest_id);
        button->SetRectValue(part.rect);
        SetScript(*button, part.script);

        // Keeps just the template bits in this mask; the part's flags and style supply the others.
        uint32_t flags = button->GetFlags() & 0x0FF85918u;
        uint16_t family = f & 0x0F;
        button->SetFamilyValue(family);
        // Stored the other way round: a clear bit means that the hilite is shared. Flags of 0x92
        // thus give family 2, a shown name and a hilite of its own on each card.
        if ((f & kPartNotSharedHilite) == 0) flags |= kQVButtonFlagSharedHilite;
        if ((f & kPartShowName) != 0) flags |= kQVButtonFlagShowName;
        // A button in a family hilites by itself even if its own flag is clear.
        if ((f & kPartAutoHilite) != 0 || family != 0) flags |= kQVButtonFlagAutoHilite;
        if ((f & kPartHidden) != 0) flags &= ~uint32_t(kQVObjectFlagVisible);
        if ((f & kPartDisabled) != 0) flags |= kQVObjectFlagDisabled;
        bool shared = (flags & kQVButtonFlagSharedHilite) != 0;

        // Working copies, because some styles ignore the stored alignment or icon.
        uint8_t alignment = part.alignment;
        uint16_t icon_id = part.icon_id;
        bool menu = false;
        switch (part.style) {
        case 0: flags |= 0x107; break;
        case 1: flags |= 0x40000147; break;
        case 2: flags |= 0xE0000167; break;
        case 3: flags |= 0x40000061; break;
        case 4: flags |= 0xC00000E7; break;
        case 5: flags |= 0x103; alignment = 0; icon_id = 0; break;
        case 6: flags |= 0x104; alignment = 0; icon_id = 0; break;
        case 8: flags |= 0xE0000160; break;
        case 9: flags |= 0xE0000160 | kQVButtonFlagDefault; break;
        case 10: flags |= 0x40000006; break;
        case 11:
            flags |= 0x20000365;
            menu = true;
            alignment = 0;
            break;
        default: break;
        }
        // After the switch, so that styles which reset the alignment to 0 add no alignment bits.
        flags |= AlignmentFlags(alignment);
        button->SetFlagsValue(flags);
        if (menu) {
            button->SetMenuModeValue(kMenuModeOption);
            // On a menu button the icon field holds the chosen menu item instead. It is zeroed
            // below so that MapIcon doesn't take the item number for an icon.
            button->SetMenuHistoryValue(icon_id);
            button->SetLabelWidthValue(part.title_width);
            icon_id = 0;
        }

        for (const QVHyperCardContents& contents : part.contents) {
            // When the hilite is shared or the record belongs to no card, the text is the button's
            // menu text. Otherwise it is the hilite state on that card: "1" as the first character
            // means on, anything else, or no text, means off.
            if (shared || contents.card_id == 0) {
                QVAutoString text = MakeString(contents.text);
                if (text.Get() != nullptr) button->SetMenuTextValue(text.Get());
            } else {
                auto* data = new QVFieldCardData(contents.card_id);
                data->SetHilite(!contents.text.empty() && contents.text[0] == '1');
                button->SetCardData(data, contents.card_id);
            }
        }

        uint32_t icon = m_importer.MapIcon(icon_id);
        if (icon != 0) {
            // Just the plain slot gets the icon. The other slots are set to 0 so that icons from a
            // template don't remain.
            for (uint32_t slot = 0; slot < kQVButtonIconCount; ++slot)
                button->SetIconId(QVButtonIconSlot(slot), slot == kQVButtonIconPlain ? icon : 0);
            button->SetFlagOn(kQVButtonFlagShowIcon);
            button->SetFontAttributes(QVNAME("textfont"), 9, kQVHyperCardPlainStyle);
            button->SetTextHeightValue(12);
        } else {
            // Line height is four thirds of the text size in whole numbers: 12 gives 16, 10 gives
            // 13.
            button->SetTextHeightValue(uint16_t(part.text_size > 0 ? part.text_size * 4 / 3 : 0));
            SetPartFont(m_importer, *button, part);
        }
        // A shared hilite is filed once under card id 0 rather than under a card of its own.
        if (shared) {
            auto* data = new QVFieldCardData(0);
            data->SetHilite((f & kPartHilite) != 0);
            button->SetCardData(data, 0);
        }
        return button;
    }

    // The parts of a card or background in their stored order; each is
    // handed to add once made.
    template<typename Add>
    void Parts(const QVHyperCardBackground& record, QVObject& owner, Add add)
    {
        // Buttons and fields lie in separate lists, and part_types holds the order that mixes
        // them. The types button, field, button take buttons[0], fields[0] and buttons[1]. A type
        // whose list has run out makes nothing.
        size_t next_button = 0, next_field = 0;
        for (uint16_t type : record.part_types) {
            QVControl* control = nullptr;
            if (type == kQVHyperCardPartButton && next_button < record.buttons.size())
                control = Button(record.buttons[next_button++], owner);
            else if (type == kQVHyperCardPartField && next_field < record.fields.size())
                control = Field(record.fields[next_field++], owner);
            // A part that couldn't be made is left out, and the ones after it still match their
            // records.
            if (control != nullptr) add(control);
        }
    }

    // Keeps the card's old id, because contents records and page entries name cards by it. The
    // references are appended in the order background, picture, own parts.
    QVCard* Card(QVHyperCardCard& record)
    {
        QVCard* card = m_stack.AppendCardFromTemplate();
        if (card == nullptr) return nullptr;
        card->SetIdValue(record.id);
        SetName(*card, record.name);
        SetScript(*card, record.script);
        if ((record.flags & kQVHyperCardDontSearch) != 0) card->SetFlagOn(kCardFlagDontSearch);
        if ((record.flags & kQVHyperCardCantDelete) != 0) card->SetFlagOn(kCardFlagCantDelete);
        // The group doesn't exist yet. The reference holds by number, as Background later gives
        // the group this same id.
        card->AppendReference(record.background_id);
        if (record.bitmap_id != 0) {
            card->AppendReference(record.bitmap_id);
            // The card record, not the picture, says whether the picture is hidden, so the state
            // is passed on to the picture here.
            for (QVHyperCardBitmap& bitmap : m_importer.bitmaps)
                if (bitmap.id == record.bitmap_id)
                    bitmap.visible = (record.flags & kQVHyperCardPictureHidden) == 0;
        }
        // Texts of the card's own parts, then those of its background's.
        AttachContents(record.contents, record, true);
        for (QVHyperCardBackground& background : m_importer.backgrounds)
            if (background.id == record.background_id) AttachContents(record.contents, background, false);
        record.contents.clear();
        // The controls of a card belong to the stack, and the card refers to them by id, so the
        // control needs its new id before this runs.
        Parts(record, m_stack, [&](QVControl* control) {
            m_stack.AddControl(control);
            card->AppendReference(control->GetId());
        });
        return card;
    }

    QVGroup* Background(QVHyperCardBackground& record)
    {
        QVGroup* group = NewGroup();
        if (group == nullptr) return nullptr;
        group->SetParent(&m_stack);
        // Makes the group behave as a background; the flag has the opposite sense.
        group->SetFlagOff(kGroupFlagNoBackground);
        group->SetFlagOn(kQVObjectFlagSharedGroup);
        group->SetIdValue(record.id);
        SetName(*group, record.name);
        SetScript(*group, record.script);
        QVRectangle rect = m_stack.GetRect();
        // Covers the whole card area, so the stack's own size must be set before.
        group->SetRectValue(QVRectangle{0, 0, rect.width, rect.height});
        if ((record.flags & kQVHyperCardDontSearch) != 0) group->SetFlagOn(kGroupFlagDontSearch);
        if ((record.flags & kQVHyperCardCantDelete) != 0) group->SetFlagOn(kGroupFlagCantDelete);
        // FIXME: the background picture becomes an image of the group once
        // imported pictures can be stored.
        AttachContents(record.contents, record, false);
        record.contents.clear();
        // Unlike a card's parts, these go into the group's own ring and not to the stack; cards
        // reach them through the group.
        Parts(record, *group, [&](QVControl* control) { control->AppendTo(group->ChildrenRing()); });
        return group;
    }

private:
    QVHyperCardImporter& m_importer;
    QVStack& m_stack;
};

} // namespace

// An icon that came with the file wins over the table: 1002 stays 1002 if the file has such an
// icon, else it becomes 379. Zero means no icon, and Button then uses the part's own font.
uint32_t QVHyperCardImporter::MapIcon(uint16_t icon_id) const
{
    if (icon_id == 0) return 0;
    for (const QVHyperCardBitmap& icon : icons)
        if (icon.id == icon_id) return icon_id;
    for (const IconPair& pair : kIconPairs)
        if (pair.stored == icon_id) return pair.engine;
    return kUnknownIcon;
}

// Uses the records up: pages, cards and backgrounds are empty afterwards, so it can run once for
// each parse. Null only when no stack can be made; a card or group that can't be made is left out.
QVStack* QVHyperCardImporter::Convert()
{
    QVStack* stack = nullptr;
    if (!QVModeCreateStack(stack) || stack == nullptr) return nullptr;
    // 1. the stack and its addressing
    stack->SetFlagOn(kQVStackFlagHCAddressing | kStackFlagHCStack | kQVStackFlagDynamicPaths);
    // 2. name and script
    size_t slash = m_fileName.rfind('/');
    // The last part of the path: "/a/Home" gives "Home". A path that ends in a slash gives no
    // name, and the stack keeps the one it has.
    std::string name = slash == std::string::npos ? m_fileName : m_fileName.substr(slash + 1);
    if (!name.empty()) stack->SetNameFromCString(QVHyperCardConvertText(name.data(), name.size()).c_str());
    SetScript(*stack, stack_script);
    // 3. size and text
    stack->SetRectValue(QVRectangle{0, 0, width, height});
    stack->SetFontAttributes(QVNAME("helvetica"), 12, kQVHyperCardPlainStyle);
    stack->SetTextHeightValue(16);

    Converter converter(*this, *stack);
    // 4, 5. cards in page order (file order without pages), before the
    // backgrounds, which they hand their texts to
    std::vector<QVHyperCardPageEntry> order = CardOrder();
    // No longer needed, since order holds the entries itself.
    pages.clear();
    if (order.empty()) {
        for (QVHyperCardCard& record : cards) converter.Card(record);
    } else {
        // The page list decides both order and membership: an entry without a card record is
        // skipped, and a record that no entry names makes no card.
        for (const QVHyperCardPageEntry& entry : order) {
            for (QVHyperCardCard& record : cards) {
                if (record.id != entry.card_id) continue;
                QVCard* card = converter.Card(record);
                if (card != nullptr && entry.mark != 0) card->SetMark(true);
                break;
            }
        }
    }
    cards.clear();
    // 6. backgrounds
    for (QVHyperCardBackground& record : backgrounds) {
        // By now the cards have moved their texts into these records, so the background fields get
        // them all.
        QVGroup* group = converter.Background(record);
        if (group != nullptr) stack->AddControl(group);
    }
    backgrounds.clear();
    // FIXME: pictures, icons, cursors and sounds are dropped until imported
    // images and audio clips can be stored.
    if (!bitmaps.empty() || !icons.empty() || !cursors.empty() || !sounds.empty())
        QVHyperCardReport("Not converting %zu pictures, %zu icons, %zu cursors and %zu sounds",
            bitmaps.size(), icons.size(), cursors.size(), sounds.size());
    // 11. new ids follow every id given
    stack->SetIdCounter(highest_id);
    return stack;
}

// Answers 0 with the new stack in r_stack, or 2 when the file can't be parsed or no stack can be
// made; r_stack is then left untouched. The report is cleared first, so it tells of this import
// alone.
uint32_t QVHyperCardImportStack(const char* path, QVByteStream* stream, QVStack*& r_stack)
{
    QVHyperCardClearReport();
    QVHyperCardImporter importer(path != nullptr ? path : "");
    QVHyperCardReport("Loading stack %s...", importer.FileName().c_str());
    if (!importer.Parse(stream)) return 2;
    QVStack* stack = importer.Convert();
    if (stack == nullptr) return 2;
    r_stack = stack;
    return 0;
}
