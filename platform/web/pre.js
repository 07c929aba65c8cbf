// The browser build: run before the program's own script, inside each instance of it.
// SDL 2.32 calls its audio callback through dynCall('vp', ...): the letter p, a pointer, is newer
// than Debian's Emscripten, which names the same call (an i, in 32-bit WebAssembly) dynCall_vi.
Module['dynCall_vp'] = function(callback, argument) {
  return Module['dynCall_vi'](callback, argument);
};
