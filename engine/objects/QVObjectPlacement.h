// Moving objects between containers: placing a new, unattached object (one
// read from a pickle: a paste, or the copy of an object into a container)
// into a stack, card or group, and taking an attached object out of its
// container when it is cut.
#pragma once

#include <stdint.h>

class QVCard;
class QVControl;
class QVObject;
class QVStack;

// Whether the object may go into the destination: a control into a stack
// (its current card), a card or a group; a card into a stack.
bool QVObjectCanPlaceInto(const QVObject& object, const QVObject& destination);

// Places the unattached object into the destination; the object and every
// object inside it get new ids from the destination's stack. A card goes
// after the stack's current card with the controls it carried; a control
// goes on top of the card's or group's layers. False (nothing changed) when
// the pairing is not allowed or the destination has no stack.
bool QVObjectPlaceInto(QVObject& object, QVObject& destination);

// A control read with an unattached card: it joins the card's reference of
// the same id (false when the card has none).
bool QVCardAdoptUnplacedControl(QVCard& card, QVControl& control);
// Deletes an object that was never placed, with the controls an unattached
// card carries.
void QVObjectDestroyUnplaced(QVObject* object);

// Whether an attached control or card can be taken out of its container:
// the delete's own checks (no script of it running, not the stack's last
// card), made before a cut changes anything.
bool QVObjectCanTakeOut(QVObject& object);
// Deletes the control or card as the delete statement does (its delete
// messages, its deferred deletion); false (nothing changed) for any other
// object.
bool QVObjectTakeOut(QVObject& object);

// Whether the stack refuses scripts access to its objects (a password
// protects it).
bool QVStackDeniesScriptAccess(const QVStack* stack);
