// The terminal's size for the width the page gives it, so that neither the
// page nor the terminal ever scrolls sideways: 80 columns where they fit at
// the largest font, else a smaller font, down to the size at which 60
// columns fit (the longest line of a report takes 56), and as many columns
// as the width then holds. Longer lines wrap, as on a narrow terminal.

// The page's own font first (page.css), then the system's.
export const kTerminalFont = '"ray2mml Mono", monospace';

const kColumns = 80;
const kFewestColumns = 60;
const kLargestFontSize = 15;
const kSmallestFontSize = 8;
const kFontSizeStep = 0.5;
const kRows = 24;
// xterm's scrollbar lies over the right of its screen; no column goes under it.
const kScrollbarWidth = 14;

// The width of a cell at this font size, measured as the terminal measures
// it when its font changes: a run of 32 W in its font.
function cellWidth(box, fontSize) {
  const probe = document.createElement("span");
  probe.textContent = "W".repeat(32);
  probe.setAttribute("aria-hidden", "true");
  Object.assign(probe.style, {
    position: "absolute",
    visibility: "hidden",
    whiteSpace: "pre",
    fontKerning: "none",
    fontFamily: kTerminalFont,
    fontSize: `${fontSize}px`,
  });
  box.appendChild(probe);
  const width = probe.offsetWidth / 32;
  probe.remove();
  return width;
}

// The width the columns may take.
function widthFor(box) {
  const style = getComputedStyle(box);
  const content = box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  return content - kScrollbarWidth;
}

export function fitTerminal(terminal, box) {
  const width = widthFor(box);
  let size = kLargestFontSize;
  while (size > kSmallestFontSize && width / cellWidth(box, size) < kFewestColumns) {
    size -= kFontSizeStep;
  }
  const columns = Math.max(1, Math.min(kColumns, Math.floor(width / cellWidth(box, size))));
  if (size !== terminal.options.fontSize) terminal.options.fontSize = size;
  if (columns !== terminal.cols) terminal.resize(columns, kRows);
}
