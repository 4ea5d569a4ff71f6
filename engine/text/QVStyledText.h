// The styled-text carrier: an object that holds a ring of paragraphs on its
// own, so that styled text travels through the clipboard, drag and drop and
// pickles. Its owner (the object's parent) names the object whose text it
// carries, if any. It is made for one transfer and destroyed once the
// receiver took its paragraphs; while it holds them it is their owner, and
// answers the defaults of text with no field around it.
#pragma once

#include "QVParagraphOwner.h"

#include "QVObject.h"

#include <stdint.h>

class QVListNode;
class QVParagraph;

// The record tag of the carrier in pickles.
constexpr uint8_t kQVRecordTagStyledText = 25;

class QVStyledText : public QVObject, public QVParagraphOwner {
public:
    QVStyledText() = default;
    QVStyledText(const QVStyledText&) = delete;
    QVStyledText& operator=(const QVStyledText&) = delete;
    // Destroys the paragraphs it still holds.
    ~QVStyledText() override;

    // The carrier takes the ring over and owns its paragraphs; those it
    // held before are destroyed.
    void SetParagraphs(QVListNode* paragraphs);
    QVListNode* GetParagraphs() const { return m_paragraphs; }
    // The ring for the receiver, each paragraph now owned by it; the carrier
    // keeps none.
    QVListNode* TakeParagraphs(QVParagraphOwner* owner);

    QVObject* GetOwnerObject() override { return GetParent(); }

    bool Accept(QVObjectVisitor& visitor) override;
    // The paragraphs in order until a visit answers false.
    bool VisitChildren(uint32_t options, uint32_t part, QVObjectVisitor& visitor) override;
    // The tag, then each paragraph's record.
    QVStreamStatus Save(
        QVByteStream* stream, uint32_t part, bool force_extended, uint32_t version) override;
    // Paragraph records while the next byte starts one (the tag itself was
    // read by the caller), each with its attributes and blocks; the first
    // other byte is left for the caller. A bad record, or a block record with
    // no paragraph before it, fails the load, and the paragraphs read are
    // destroyed.
    using QVObject::Load;
    QVStreamStatus Load(QVRecordReader& reader, uint32_t version) override;

private:
    QVStreamStatus LoadParagraphs(QVByteStream* stream, uint32_t version);
    QVListNode* m_paragraphs { nullptr };
};

// Plain text as paragraphs: one a line-feed separated line (the empty text
// gives one empty paragraph), each owned by the owner (the default owner
// for null); null when memory runs out.
QVListNode* QVStyledTextParagraphsFromText(QVStringRef text, QVParagraphOwner* owner);
// The paragraphs' text joined with line feeds, list paragraphs with their
// labels (a new reference for the caller); false when memory runs out.
bool QVStyledTextParagraphsToText(QVListNode* paragraphs, QVStringRef& r_text);
