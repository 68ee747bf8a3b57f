// platform_internal.h: what the backends share: the configuration, the asynchronous key
// bookkeeping and the scripted stand-ins for keyboard and cursor.
#pragma once

#include "platform/platform.h"

extern PlatformConfig platformConfig;

// The asynchronous-key meaning on top of a plain "is it down now": a press seen since the
// previous query of that key counts once, even when the key is already up again.
void notePress(Key key);
bool queryKey(Key key, bool downNow);

// Scripted input, when active: key and cursor answers for keyPressed and the cursor calls.
bool scriptedKeyPressed(Key key);
void scriptedCursorPosition(int32_t* x, int32_t* y);
void scriptedSetCursorPosition(int32_t x, int32_t y);

// The backend's own millisecond clock, counted from program start (tickCount adds the virtual
// clock on top).
uint32_t systemTickCount();

// Writes "ERROR: text" to standard error; the backend then decides about a box.
void reportErrorText(const char* text);
