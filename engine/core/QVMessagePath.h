// The engine's command name, which the message path's error line starts with.
#pragma once

extern const char* g_commandName;
const char* QVMessagePathGetCommandName();
