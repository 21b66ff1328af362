// The files of a drop or of the choosers, each with its path relative to
// what was chosen: a dropped folder is walked with its sub-folders.

function filesOfEntry(entry, path) {
  if (entry.isFile) {
    return new Promise((resolve, reject) => {
      entry.file((file) => resolve([{ path: path + file.name, file }]), reject);
    });
  }
  if (!entry.isDirectory) return Promise.resolve([]);
  const reader = entry.createReader();
  const children = [];
  // readEntries gives a folder's entries a batch at a time, then none.
  return new Promise((resolve, reject) => {
    const readMore = () =>
      reader.readEntries((batch) => {
        if (batch.length === 0) {
          Promise.all(children.map((child) => filesOfEntry(child, `${path}${entry.name}/`)))
            .then((lists) => resolve(lists.flat()), reject);
          return;
        }
        children.push(...batch);
        readMore();
      }, reject);
    readMore();
  });
}

// From a drop's DataTransfer. The entries are taken at once: they are gone
// once the drop's event is over. Gives {files, folder}, folder the name of
// the one folder dropped, or null.
export async function droppedFiles(transfer) {
  const entries = Array.from(transfer.items ?? [])
    .filter((item) => item.kind === "file")
    .map((item) => item.webkitGetAsEntry?.())
    .filter((entry) => entry);
  if (entries.length === 0) {
    return { files: Array.from(transfer.files, (file) => ({ path: file.name, file })), folder: null };
  }
  const lists = await Promise.all(entries.map((entry) => filesOfEntry(entry, "")));
  const folder = entries.length === 1 && entries[0].isDirectory ? entries[0].name : null;
  return { files: lists.flat(), folder };
}

// From an input's FileList: a folder chooser's files carry their path
// below the folder's parent, whose first part is the folder.
export function chosenFiles(list) {
  const files = Array.from(list, (file) => ({ path: file.webkitRelativePath || file.name, file }));
  const inFolder = files.length > 0 && files.every(({ path }) => path.includes("/"));
  if (!inFolder) return { files, folder: null };
  const folder = files[0].path.split("/")[0];
  if (!files.every(({ path }) => path.startsWith(`${folder}/`))) return { files, folder: null };
  return { files: files.map(({ path, file }) => ({ path: path.slice(folder.length + 1), file })), folder };
}
