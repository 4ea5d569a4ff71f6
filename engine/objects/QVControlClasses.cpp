// The table of control constructors by record tag.

#include "QVControlClasses.h"

#include "QVGroup.h"
#include "QVOpaqueControl.h"

#include <new>

namespace {

// Indexed by tag; the control and clip tags are all below 32.
QVControlConstructor s_constructors[32] = {};
QVClipConstructor s_clipConstructors[32] = {};

} // namespace

bool QVControlClassRegister(uint8_t tag, QVControlConstructor constructor)
{
    if (!QVRecordTagIsControl(tag) && !QVRecordTagIsClip(tag)) return false;
    s_constructors[tag] = constructor;
    return true;
}

QVControlConstructor QVControlClassFind(uint8_t tag)
{
    // The bound is tested here because a caller may ask for any byte value, while registering only
    // ever stores under a control or clip tag.
    return tag < 32 ? s_constructors[tag] : nullptr;
}

QVControl* QVControlCreateForTag(uint8_t tag)
{
    // The group is settled before the table is consulted, so a constructor registered under its
    // tag is not used here.
    if (tag == kQVRecordTagGroup) return new (std::nothrow) QVGroup;
    if (QVControlConstructor constructor = QVControlClassFind(tag)) return constructor();
    if (QVRecordTagIsControl(tag) || QVRecordTagIsClip(tag))
        return new (std::nothrow) QVOpaqueControl(tag);
    return nullptr;
}

bool QVClipClassRegister(uint8_t tag, QVClipConstructor constructor)
{
    if (!QVRecordTagIsClip(tag)) return false;
    s_clipConstructors[tag] = constructor;
    return true;
}

QVObject* QVObjectCreateForTag(uint8_t tag)
{
    // The tag test also keeps the index inside the table. A clip tag with no entry falls through
    // to the control route, which can still give a kept record.
    if (QVRecordTagIsClip(tag))
        if (QVClipConstructor constructor = s_clipConstructors[tag]) return constructor();
    return QVControlCreateForTag(tag);
}
