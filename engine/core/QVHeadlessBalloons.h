// The balloons the headless screen shows from the task-bar icon: without a
// window system nothing appears, so each is recorded, title and text, in
// the order shown, where tests read them.
#pragma once

#include "QVBase.h"

#include <stdint.h>

#include <string>

// Records a balloon (null is kept as empty); false when the text cannot be
// read.
bool QVHeadlessBalloonRecord(QVStringRef title, QVStringRef text);
uint32_t QVHeadlessBalloonCount();
// The title and text of the balloon at the index, as UTF-8; false past the
// end.
bool QVHeadlessBalloonAt(uint32_t index, std::string& r_title, std::string& r_text);
void QVHeadlessBalloonsClear();
