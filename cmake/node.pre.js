// What a program of the web build needs of its module when node runs it (the page's browser
// skips all of it): the node programs run headless sessions and scenarios, and later verify runs,
// as the native program does.
if (typeof process == 'object' && typeof process.versions == 'object' && process.versions.node) {
  // The loader would take node's own fetch for a browser's and ask it for the .wasm by a file
  // path, which it cannot fetch; without it the loader reads the file. The web client has node's
  // fetch in a worker thread of its own (src/engine/web/FetchHttpClient.cpp).
  delete globalThis.fetch;
  // Files are node's own (NODERAWFS), each read at the stream's position; a pipe or a FIFO (a
  // scenario fed through standard input) has none, and is read from where it stands.
  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    if (typeof FS == 'undefined' || typeof NODERAWFS == 'undefined') {
      return;
    }
    var open = FS.open;
    FS.open = function () {
      var stream = open.apply(FS, arguments);
      if (stream.nfd !== undefined && !require('fs').fstatSync(stream.nfd).isFile()) {
        stream.seekable = false;
      }
      return stream;
    };
  });
}
