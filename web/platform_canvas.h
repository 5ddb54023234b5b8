// The simulated palmtop on a web page: the screen drawn on the page's canvas, the browser's
// keyboard as the palmtop's keyboard. While the program waits for a key it gives the browser
// back its thread (emscripten's ASYNCIFY) and goes on when the page hands it a key.
#pragma once

// Connects the simulated palmtop to the page (web/kalven.js): the screen goes to
// Module.kalvenShow, keys come from Module.kalvenTakeKey, and Module.kalvenWaitForKey is
// awaited while none is queued.
void openPalmtopCanvas();
