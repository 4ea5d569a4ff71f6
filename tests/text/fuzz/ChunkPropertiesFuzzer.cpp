// Sets and reads the run and paragraph properties of random ranges of a
// field's text through the rows of the field's chunk tables, with values
// from a vocabulary of good and bad ones. After every step each paragraph
// must be sound and the field's plain text as it was: attributes never
// change the text, and a value that is refused leaves the field usable.

#include "FuzzEngineSetup.h"
#include "TextInvariants.h"

#include "QVField.h"
#include "QVFieldChunk.h"
#include "QVParagraph.h"

#include "QVChunkMark.h"

#include "QVExecContext.h"
#include "QVExecValue.h"
#include "QVLayerServices.h"
#include "QVPropertyTypes.h"

#include "QVListNode.h"
#include "QVName.h"
#include "QVString.h"
#include "QVValue.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace {

void Check(bool holds)
{
    if (!holds) __builtin_trap();
}

const char* const kValues[] = { "", "bold", "bold,italic", "plain", "12", "0", "-5", "70000",
    "65535", "red", "1,2,3", "20,10", "true", "false", "mixed", "decimal", "disc", "center",
    "justify", "zz", "255,0,0", "x", "17", "16", "1" };
const char* const kKeys[] = { "bold", "italic", "underline", "zz", "" };

std::string PlainText(QVField& field)
{
    QVStringRef text = nullptr;
    if (!field.GetPlainText(0, text)) return "?";
    std::string out(QVStringGetCString(text));
    QVValueRelease(text);
    return out;
}

void CheckParagraphs(QVField& field)
{
    QVListNode* ring = field.ResolveParagraphs(0);
    if (ring == nullptr) return;
    QVListNode* node = ring;
    do {
        const std::string fault = QVTextParagraphFault(*static_cast<QVParagraph*>(node));
        if (!fault.empty()) fprintf(stderr, "unsound paragraph: %s\n", fault.c_str());
        Check(fault.empty());
        node = node->GetNext();
    } while (node != ring);
}

// The chunk-level rows of the field's tables, runs and paragraphs.
std::vector<const QVPropertyEntry*> ChunkRows()
{
    std::vector<const QVPropertyEntry*> rows;
    for (const QVPropertyTable* table = &kQVFieldChunkPropertyTable; table != nullptr;
         table = table->parent)
        for (uint32_t index = 0; index < table->count; index++)
            if (table->entries[index].chunkLevel != kQVPropertyLevelObject)
                rows.push_back(&table->entries[index]);
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return QVFuzzEngineStart() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const std::vector<const QVPropertyEntry*> rows = ChunkRows();
    const QVScriptServices& script = QVScriptServicesGet();
    if (rows.empty() || script.get_property == nullptr || script.set_property == nullptr) return 0;

    // The text: the first byte's count of letters, spaces and breaks.
    static const char kUnits[] = { 'a', 'b', ' ', '\n', 'c', 'd', '\n', 'e' };
    std::string text;
    const size_t length = std::min<size_t>(data[0] % 40, size - 1);
    for (size_t index = 0; index < length; index++)
        text.push_back(kUnits[data[1 + index] % sizeof kUnits]);
    QVStringRef string = nullptr;
    if (!QVStringCreateWithCString(text.c_str(), &string)) return 0;
    auto* field = new QVField();
    field->SetFlagValue(kQVFieldFlagSharedText, true);
    const bool filled = field->SetPlainText(0, string);
    QVValueRelease(string);
    if (!filled) {
        delete field;
        return 0;
    }
    const std::string before = PlainText(*field);
    const uint32_t span = uint32_t(text.size()) + 2;

    // Each four bytes after the text: a row, a start, a finish and a value.
    for (size_t at = 1 + length; at + 4 <= size; at += 4) {
        const QVPropertyEntry& entry = *rows[data[at] % rows.size()];
        QVObjectChunkRef ref;
        ref.object = field;
        ref.mark.start = data[at + 1] % span;
        ref.mark.finish = data[at + 2] % span;
        if (ref.mark.finish < ref.mark.start) ref.mark.finish = ref.mark.start;
        QVPropertyTarget target;
        target.object = field;
        target.chunk = &ref;
        QVNameRef key = nullptr;
        if (entry.arrayForm == QVPropertyArrayForm::Yes) {
            const char* word = kKeys[data[at + 3] % (sizeof kKeys / sizeof kKeys[0])];
            if (!QVNameCreateWithNativeChars(reinterpret_cast<const QVNativeChar*>(word),
                    uint32_t(strlen(word)), &key))
                continue;
            target.key = ref.key = key;
        }
        QVExecContext context;
        const bool setting = (data[at + 3] & 0x80) != 0 && entry.setter;
        if (setting) {
            const char* word = kValues[data[at + 3] % (sizeof kValues / sizeof kValues[0])];
            QVStringRef value = nullptr;
            if (QVStringCreateWithCString(word, &value)) {
                QVExecValue exec = QVExecValueFromValue(value);
                script.set_property(context, entry, target, exec);
                QVExecValueRelease(exec);
            }
        } else if (entry.getter) {
            QVExecValue value = QVExecValueMakeNone();
            script.get_property(context, entry, target, value);
            QVExecValueRelease(value);
        }
        if (key != nullptr) QVValueRelease(key);
        CheckParagraphs(*field);
        Check(PlainText(*field) == before);
    }
    delete field;
    return 0;
}
