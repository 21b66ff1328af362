// One conversion: a fresh instance of the converter's module, as a fresh
// process on a system, with the song in the root of its in-memory file
// system, which is also its current directory. The converter is started as
// from a command line, `ray2mml NAME`, and its files are collected when it
// ends.

// A run that ends after waiting for a key ends inside the promise that
// resumed it: emscripten's exit() unwinds the instance with an ExitStatus,
// which then has nobody to catch it. onExit has had the status by then.
window.addEventListener("unhandledrejection", (event) => {
  if (event.reason?.name === "ExitStatus") event.preventDefault();
});

// Files the run made in the root: the MML file and the ".asc" copy.
function filesMade(fileSystem, before) {
  const made = {};
  for (const name of fileSystem.readdir("/")) {
    if (before.has(name)) continue;
    const path = "/" + name;
    if (!fileSystem.isFile(fileSystem.stat(path).mode)) continue;
    made[name] = fileSystem.readFile(path);
  }
  return made;
}

// Starts the run; onEnd receives {status, files, errors} once the converter
// has ended: files by name with their bytes, errors the lines it wrote to
// standard error, where it names what failed and the system's reason.
// Resolves to false when the song
// cannot be placed in the root, for a name that the root already holds
// ("dev", "tmp"); nothing runs then.
export async function startConversion(song, runConsole, onEnd) {
  let before = null;
  let module = null;
  const errors = [];
  const options = {
    thisProgram: "ray2mml",
    noInitialRun: true,
    pageTerminal: runConsole,
    // Nothing of the converter goes to the page's own log; standard
    // error, a line at a time, goes to the page.
    print() {},
    printErr(line) {
      errors.push(line);
    },
    onExit(status) {
      onEnd({ status, files: filesMade(module.FS, before), errors });
    },
  };
  module = await globalThis.createRay2mml(options);
  before = new Set(module.FS.readdir("/"));
  if (before.has(song.name)) return false;
  module.FS.writeFile("/" + song.name, song.bytes);
  before.add(song.name);
  module.callMain([song.name]);
  return true;
}
