// The seam through which stacks reach the native libraries that add
// commands and functions to scripts: the externals layer, above the object
// tree, fills it at start-up; without it a stack's externals load nothing.
#pragma once

#include "QVObject.h"
#include "QVString.h"

class QVParameter;
struct QVExternalHandlerList;

// What a list reports: its commands, its functions, its libraries' names.
enum QVExternalListing : uint32_t {
    kQVExternalListCommands = 1,
    kQVExternalListFunctions = 2,
    kQVExternalListPackages = 3,
};

struct QVExternalServices {
    // A list of the libraries named by the lines of the text; null when it
    // would hold no handler.
    QVExternalHandlerList* (*create)(QVStringRef names);
    void (*destroy)(QVExternalHandlerList* list);
    // Offers the message to the list: 10 when no handler has the name.
    QVExecStatus (*handle)(QVExternalHandlerList* list, QVObject* target, QVHandlerKind kind,
        QVNameRef name, QVParameter* parameters);
    // The names the listing asks for, joined by line feeds.
    bool (*list)(const QVExternalHandlerList* list, QVExternalListing what, QVStringRef& r_text);
};

void QVExternalServicesSet(const QVExternalServices* services);
const QVExternalServices* QVExternalServicesGet();
