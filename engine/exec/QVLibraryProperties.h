// The global properties whose operations the built-in library holds: the
// library gives their rows of the global property table their accessors at
// start-up.
#pragma once

// Binds every such row, once however often it is called; a row that does not wait for its accessors (a table
// that changed under the library) stops the process, since a property would
// silently stay unbuilt.
void QVLibraryPropertiesBind();
