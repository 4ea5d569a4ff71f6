// Font files: the script forms over the fonts' list of the font files that
// scripts loaded with "start using font file".
#pragma once

#include "QVScriptForward.h"

#include "QVBase.h"

#include <stdint.h>

// "start using font file" path ["globally"]: the path is resolved; a path
// loaded already (paths compared without case) with the same scope succeeds
// at once, one loaded with the other scope is unloaded first. "the result"
// is emptied on success and becomes "can't load font file" on failure.
void QVEngineStartUsingFont(QVExecContext& context, QVStringRef path, bool globally);
// "stop using font file" path: unloads it; a path that is not loaded
// succeeds. On failure "the result" becomes "can't unload font file".
void QVEngineStopUsingFont(QVExecContext& context, QVStringRef path);
// The loaded paths, the newest first: a new array of new references, null
// when there are none; false when memory ran out.
bool QVEngineListFontFilesInUse(uint32_t& r_count, QVStringRef*& r_paths);
