// The songs of a folder through one instance of the converter's module:
// ray2mmlConvertOne runs one conversion and throws its status when the run
// ends, and every run has a folder of its own in the module's in-memory
// file system that holds only its song, and that is emptied when the run
// ends. So no run sees another's files, and no song's name is one the
// module's own file system already holds.

const kSongFolder = "/song";

let shared = null;
let errorsOfRun = null;
let queue = Promise.resolve();

function sharedModule() {
  if (shared === null) {
    shared = globalThis.createRay2mml({
      thisProgram: "ray2mml",
      noInitialRun: true,
      pageTerminal: null,
      print() {},
      printErr(line) {
        errorsOfRun?.push(line);
      },
    });
  }
  return shared;
}

// Files the run made beside the song: the MML file and the ".asc" copy.
function filesMade(fileSystem, songName) {
  const made = {};
  for (const name of fileSystem.readdir(kSongFolder)) {
    if (name === "." || name === ".." || name === songName) continue;
    const path = `${kSongFolder}/${name}`;
    if (!fileSystem.isFile(fileSystem.stat(path).mode)) continue;
    made[name] = fileSystem.readFile(path);
  }
  return made;
}

// Everything in the song's folder, the song included, goes once the run
// has ended, and the folder with it.
function emptied(fileSystem) {
  for (const name of fileSystem.readdir(kSongFolder)) {
    if (name !== "." && name !== "..") fileSystem.unlink(`${kSongFolder}/${name}`);
  }
  fileSystem.rmdir(kSongFolder);
}

async function runAlone(song, runConsole) {
  const module = await sharedModule();
  const fileSystem = module.FS;
  fileSystem.mkdir(kSongFolder);
  fileSystem.chdir(kSongFolder);
  fileSystem.writeFile(song.name, song.bytes);
  module.pageTerminal = runConsole;
  const errors = [];
  errorsOfRun = errors;
  // The end of a run unwinds the converter's frames without their
  // epilogues; its stack is put back by hand.
  const stack = module.stackSave();
  let status = null;
  let files = {};
  try {
    await module.ccall("ray2mmlConvertOne", null, ["string"], [song.name], { async: true });
  } catch (end) {
    if (end?.ray2mmlRunStatus === undefined) throw end;
    status = end.ray2mmlRunStatus;
    files = filesMade(fileSystem, song.name);
  } finally {
    module.stackRestore(stack);
    errorsOfRun = null;
    module.pageTerminal = null;
    fileSystem.chdir("/");
    emptied(fileSystem);
  }
  return { status, files, errors };
}

// Makes the shared instance now, so that its code is compiled while the
// songs are still being read.
export function prepareConverter() {
  sharedModule().catch(() => {}); // a failure shows at the first run
}

// Runs `ray2mml NAME` on song {name, bytes}, with runConsole as its console
// (show, setKeysRaw, and nextByte or byteAtHand). Resolves to {status,
// files, errors} as the single-song run gives them. Runs wait for each
// other: the module runs one conversion at a time.
export function convertOne(song, runConsole) {
  const run = queue.then(() => runAlone(song, runConsole));
  queue = run.catch(() => {});
  return run;
}
