// The page's own pieces of the JavaScript runtime, linked into columnhop.js.
mergeInto(LibraryManager.library, {
  // SDL 2.26's audio calls dynCall from its own JavaScript, which this emscripten leaves out
  // unless something of ours asks for it.
  emscripten_get_device_pixel_ratio__deps: ['$dynCall'],
  // The canvas's pixels per CSS pixel: the device's ratio, capped so that the drawing buffer's
  // longer side stays within the game's 1920-unit canvas (a phone at three device pixels a CSS
  // pixel would otherwise draw nine times the pixels for nothing the player can see), and lower
  // still where the page has measured that the machine cannot keep up (Module.chPixelCap).
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    if (typeof window != 'undefined') {
      var longer = Math.max(window.innerWidth || 1, window.innerHeight || 1);
      ratio = Math.min(ratio, Math.max(1.0, 1920 / longer));
    }
    if (Module['chPixelCap']) ratio = Math.min(ratio, Module['chPixelCap']);
    return ratio;
  },
});
