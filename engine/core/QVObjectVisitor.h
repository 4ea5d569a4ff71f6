// The double-dispatch walker over objects, paragraphs and blocks. A visitor
// overrides only the operations it cares about; the defaults forward a kind
// to a more general one and finally answer true ("go on"). False stops the
// walk.
#pragma once

#include "QVStackFileVersion.h"

#include <stdint.h>

class QVObject;
class QVParagraphBase;
class QVBlockBase;

// Visit options; further bits pass unchanged to VisitChildren.
enum : uint32_t {
    kQVVisitChildren = 1,
    kQVVisitPostOrder = 2,
};

class QVObjectVisitor {
public:
    virtual ~QVObjectVisitor() = default;
    virtual bool OnObject(QVObject& object);
    virtual bool OnControl(QVObject& control);
    virtual bool OnStack(QVObject& stack);
    virtual bool OnAudioClip(QVObject& clip);
    virtual bool OnVideoClip(QVObject& clip);
    virtual bool OnCard(QVObject& card);
    virtual bool OnGroup(QVObject& group);
    virtual bool OnField(QVObject& field);
    virtual bool OnButton(QVObject& button);
    virtual bool OnImage(QVObject& image);
    virtual bool OnScrollbar(QVObject& scrollbar);
    virtual bool OnPlayer(QVObject& player);
    virtual bool OnGraphic(QVObject& graphic);
    virtual bool OnEps(QVObject& eps);
    virtual bool OnParagraph(QVParagraphBase& paragraph);
    virtual bool OnBlock(QVBlockBase& block);
    virtual bool OnStyledText(QVObject& styled_text);
    virtual bool OnWidget(QVObject& widget);
};

class QVListNode;

// Visits each object of a ring in order (children of stacks, cards and
// groups); false as soon as one visit answers false.
bool QVObjectVisitRing(QVListNode* ring, uint32_t options, uint32_t part, QVObjectVisitor& visitor);

// Keeps the running maximum of the minimum stack-file versions it meets,
// from 2400; it stops the walk once the newest version (8100) is needed.
class QVMinimumFileVersionVisitor : public QVObjectVisitor {
public:
    bool OnObject(QVObject& object) override;
    bool OnParagraph(QVParagraphBase& paragraph) override;
    bool OnBlock(QVBlockBase& block) override;
    uint32_t GetVersion() const { return m_version; }

private:
    bool Raise(uint32_t version);

    uint32_t m_version { kQVStackFileVersion2400 };
};
