// The display properties that read the screen's display cache: the pixel
// scale and its flag, which this platform cannot change, and the displays'
// scales.
#pragma once

// Binds their rows of the global property table; runs once.
void QVDisplayPropertiesBind();
