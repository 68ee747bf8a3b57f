// web_platform.h: what the page's loop asks of the browser backend beyond the platform's
// contract.
#pragma once

// The tab is hidden: the page draws nothing until it shows again.
bool webTabHidden();

// The browser took the WebGL context away; false again once it gave it back.
bool webContextLost();

// The browser gave a lost context back since the last call: the renderer's objects are gone.
bool webTakeContextRestored();
