// The visitor's default forwarding and the minimum-version walk.

#include "QVObjectVisitor.h"

#include "QVObject.h"
#include "QVParagraphBase.h"
#include "QVStackFileVersion.h"

// Routes each visited kind to a more general handler until one answers, so a visitor that
// overrides a general handler still receives the specific kinds. A group, for example, goes from
// OnGroup to OnControl to OnObject, which answers true here. Paragraphs and blocks are not objects
// and end at true on their own, which is why the version visitor overrides them separately. The
// ring walk passes a false straight back to its caller.
bool QVObjectVisitor::OnObject(QVObject&)
{
    return true;
}
bool QVObjectVisitor::OnControl(QVObject& control)
{
    return OnObject(control);
}
bool QVObjectVisitor::OnStack(QVObject& stack)
{
    return OnObject(stack);
}
bool QVObjectVisitor::OnAudioClip(QVObject& clip)
{
    return OnObject(clip);
}
bool QVObjectVisitor::OnVideoClip(QVObject& clip)
{
    return OnObject(clip);
}
bool QVObjectVisitor::OnCard(QVObject& card)
{
    return OnObject(card);
}
bool QVObjectVisitor::OnGroup(QVObject& group)
{
    return OnControl(group);
}
bool QVObjectVisitor::OnField(QVObject& field)
{
    return OnControl(field);
}
bool QVObjectVisitor::OnButton(QVObject& button)
{
    return OnControl(button);
}
bool QVObjectVisitor::OnImage(QVObject& image)
{
    return OnControl(image);
}
bool QVObjectVisitor::OnScrollbar(QVObject& scrollbar)
{
    return OnControl(scrollbar);
}
bool QVObjectVisitor::OnPlayer(QVObject& player)
{
    return OnControl(player);
}
bool QVObjectVisitor::OnGraphic(QVObject& graphic)
{
    return OnControl(graphic);
}
bool QVObjectVisitor::OnEps(QVObject& eps)
{
    return OnControl(eps);
}
bool QVObjectVisitor::OnParagraph(QVParagraphBase&)
{
    return true;
}
bool QVObjectVisitor::OnBlock(QVBlockBase&)
{
    return true;
}
bool QVObjectVisitor::OnStyledText(QVObject& styled_text)
{
    return OnObject(styled_text);
}
bool QVObjectVisitor::OnWidget(QVObject& widget)
{
    return OnControl(widget);
}

// False means the maximum is settled, not that the walk failed. From 2400, a 5500 followed by a
// 2700 leaves 5500 and goes on; an 8100 ends the walk.
bool QVMinimumFileVersionVisitor::Raise(uint32_t version)
{
    if (version > m_version) m_version = version;
    return m_version < kQVStackFileVersion8100;
}

bool QVMinimumFileVersionVisitor::OnObject(QVObject& object)
{
    return Raise(object.GetMinimumFileVersion());
}

bool QVMinimumFileVersionVisitor::OnParagraph(QVParagraphBase& paragraph)
{
    return Raise(paragraph.GetMinimumFileVersion());
}

bool QVMinimumFileVersionVisitor::OnBlock(QVBlockBase& block)
{
    return Raise(block.GetMinimumFileVersion());
}

// The ring must be circular, since only meeting the start node again ends the loop. A null ring
// counts as a completed walk.
bool QVObjectVisitRing(QVListNode* ring, uint32_t options, uint32_t part, QVObjectVisitor& visitor)
{
    if (ring == nullptr) return true;
    QVListNode* node = ring;
    do {
        // The next node is taken first: a visit may move this one.
        QVListNode* next = node->GetNext();
        if (!static_cast<QVObject*>(node)->Visit(options, part, visitor)) return false;
        node = next;
    } while (node != ring);
    return true;
}
