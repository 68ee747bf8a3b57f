// web_platform.h: what the page's loop asks of the browser backend beyond the platform's
// contract.
#pragma once

// The tab is hidden: the page draws nothing until it shows again.
bool webTabHidden();

// The browser took the WebGL context away; false again once it gave it back.
bool webContextLost();
