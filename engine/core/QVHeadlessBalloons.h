// The balloons the headless screen shows from the task-bar icon: without a
// window system nothing appears, so each is recorded, title and text, in
// the order shown, where tests read them.
#pragma once

#include "QVBase.h"

#include <stdint.h>

// Records a balloon (the strings retained; null is kept as empty).
bool QVHeadlessBalloonRecord(QVStringRef title, QVStringRef text);
uint32_t QVHeadlessBalloonCount();
// The title and text of the balloon at the index, lent; false past the end.
bool QVHeadlessBalloonAt(uint32_t index, QVStringRef& r_title, QVStringRef& r_text);
void QVHeadlessBalloonsClear();
