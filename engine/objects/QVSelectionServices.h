// What the editing tools ask of the layers above the object tree: the
// selection list (the text layer keeps it) and the controls the creation
// and paint tools make from their templates (each control class fills its
// own once it exists). Until a field is filled the operation does nothing:
// nothing is selected and nothing is made.
#pragma once

#include "QVRectangle.h"

#include <stdint.h>

class QVCard;
class QVControl;
class QVObject;
class QVStack;

// Whether a change of the selection tells the object ("selectedObjectChanged").
enum class QVSelectionNotify : uint8_t { Silent, Notify };
// Whether a move of the selection keeps to the axis the mouse went further
// along.
enum class QVSelectionConstrain : uint8_t { Free, Axis };

struct QVSelectionServices {
    void (*clear)(QVSelectionNotify notify);
    void (*add)(QVObject& object, QVSelectionNotify notify);
    void (*remove)(QVObject& object, QVSelectionNotify notify);
    // Makes a selected object the first of the list.
    void (*move_to_front)(QVObject& object);
    // The selection becomes the object alone: cleared silently, the object
    // added with the notification.
    void (*select_only)(QVObject& object);
    // A move of the selected objects starts at the point, follows the mouse
    // (the first object snapped to the grid), and ends: true when the
    // objects moved, their move then being the undo list's one entry each.
    void (*start_move)(QVPoint point, QVSelectionConstrain constrain);
    void (*drag_to)(QVPoint point);
    bool (*end_move)();
    // A new control of the tool's kind (the tool's number) copied from its
    // template, with a new
    // id of the stack and owned by it, not yet on a card; null when none is
    // made.
    QVControl* (*make_from_template)(uint32_t tool, QVStack& stack);
    // A new image from the image template covering the card's rectangle,
    // owned by the card's stack, not yet on the card; null when none is made.
    QVControl* (*make_paint_image)(QVCard& card);
};

void QVSelectionServicesInstall(const QVSelectionServices& services);
const QVSelectionServices& QVSelectionServicesGet();
