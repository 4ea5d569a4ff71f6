// The properties of whole paragraphs of a field's text that a chunk reads
// and sets: every paragraph the chunk touches takes part. The alignment: a
// paragraph keeps 0 to 3, scripts see it as that number times 512.

#include "QVFieldChunk.h"

#include "QVObjectProperties.h"

#include "QVPropertyIds.h"

namespace {

constexpr uint32_t kAlignUnit = 512;

QVRunAttribute<uint32_t> ReadAlign(QVParagraph& paragraph)
{
    const QVParagraphAttrs* attrs = paragraph.GetAttributes();
    if (attrs == nullptr || !attrs->Has(kQVParagraphAttrTextAlign)) return {};
    return { true, uint32_t(attrs->GetAlign()) * kAlignUnit };
}

bool SameNumber(uint32_t a, uint32_t b)
{
    return a == b;
}

void GetAlign(QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed,
    uint32_t*& r_value)
{
    QVRunAttribute<uint32_t> answer;
    QVFieldReadParagraphAttribute<uint32_t>(context, target, ReadAlign, SameNumber, r_mixed, answer);
    if (r_mixed || context.HasError() || !answer.set) {
        r_value = nullptr;
        return;
    }
    *r_value = answer.value;
}

// A paragraph without an alignment of its own has the field's.
void GetEffectiveAlign(
    QVExecContext& context, const QVPropertyTarget& target, bool& r_mixed, uint32_t& r_value)
{
    QVField* field = QVFieldOf(target.object);
    const uint32_t field_align = field != nullptr ? uint32_t(field->GetTextAlign()) * kAlignUnit : 0;
    auto read = [field_align](QVParagraph& paragraph) -> QVRunAttribute<uint32_t> {
        QVRunAttribute<uint32_t> own = ReadAlign(paragraph);
        return { true, own.set ? own.value : field_align };
    };
    QVRunAttribute<uint32_t> answer;
    QVFieldReadParagraphAttribute<uint32_t>(context, target, read, SameNumber, r_mixed, answer);
    r_value = answer.set ? answer.value : field_align;
}

void SetAlign(QVExecContext& context, const QVPropertyTarget& target, const uint32_t* value)
{
    QVFieldWriteParagraphAttribute(context, target, [value](QVParagraph& paragraph) {
        if (value == nullptr)
            paragraph.ClearTextAlign();
        else
            paragraph.SetTextAlign(uint8_t((*value / kAlignUnit) & 0x3));
    });
}

using T = QVPropertyType;

const QVPropertyEntry kParagraphRows[] = {
    { kQVPropertyTextAlign, 0, T::kQVPropertyTypeMixedOptionalEnum, &kQVTextAlignType, GetAlign,
        SetAlign, QVPropertyEffectiveForm::Yes, QVPropertyArrayForm::No,
        kQVPropertyLevelParagraph },
    { kQVPropertyTextAlign, 1, T::kQVPropertyTypeMixedEnum, &kQVTextAlignType, GetEffectiveAlign,
        nullptr, QVPropertyEffectiveForm::Yes, QVPropertyArrayForm::No, kQVPropertyLevelParagraph },
};

} // namespace

const QVPropertyTable kQVFieldParagraphPropertyTable = { &kQVControlPropertyTable,
    sizeof kParagraphRows / sizeof kParagraphRows[0], kParagraphRows };
