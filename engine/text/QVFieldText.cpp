// The field's text as a container: its plain text read, and replaced
// whole by plain text.

#include "QVField.h"

#include "QVParagraph.h"
#include "QVTextExport.h"

#include "QVPropertyIds.h"
#include "QVUndoList.h"

#include <new>

bool QVField::GetPlainText(uint32_t card_id, QVStringRef& r_text)
{
    r_text = nullptr;
    QVListNode* paragraphs = ResolveParagraphs(card_id);
    if (paragraphs == nullptr) return false;
    return QVTextExportPlainText(paragraphs, 0, INT32_MAX, r_text);
}

bool QVField::SetPlainText(uint32_t card_id, QVStringRef text)
{
    QVListNode* paragraphs = QVTextImportPlainText(this, text);
    if (paragraphs == nullptr) return false;
    // The undo records of the old text point into text that is gone.
    QVUndoListRemoveObject(*this);
    const bool shared = (m_flags & kQVFieldFlagSharedText) != 0;
    const uint32_t current = CurrentCardId();
    if (!shared && card_id == 0) card_id = current;
    const bool shown = shared || card_id == current;
    if (IsOpen() && shown) {
        // A record of a card other than 0 replaces the shared one too.
        auto* record = new (std::nothrow) QVFieldCardData(shared ? 1 : card_id);
        if (record == nullptr) {
            QVParagraphRingDestroy(paragraphs);
            return false;
        }
        record->SetParagraphs(paragraphs);
        SetCardData(record, shared ? 1 : card_id);
        MarkStackEdited(kQVPropertyText);
        return true;
    }
    QVFieldCardData* record = FindCardData(shared ? 0 : card_id, true);
    if (record == nullptr) {
        QVParagraphRingDestroy(paragraphs);
        return false;
    }
    QVListNode* old = record->PeekParagraphs();
    record->SetParagraphs(paragraphs);
    QVParagraphRingDestroy(old);
    MarkStackEdited(kQVPropertyText);
    return true;
}
