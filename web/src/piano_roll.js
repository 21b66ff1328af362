// The song as a piano roll on a canvas: pitch upwards, time to the right,
// rests as gaps, drawn from the schedule that Play sounds, with a playhead.

const kRowPixels = 4; // CSS pixels a semitone takes at most
const kHeight = 160; // CSS pixels of the whole roll

// Draws the schedule ({note, start, duration}, seconds; note null for a
// rest) to fit the canvas's width; at is the playhead in seconds, or null.
export function drawRoll(canvas, schedule, at) {
  const width = canvas.clientWidth;
  const scale = window.devicePixelRatio || 1;
  canvas.width = Math.round(width * scale);
  canvas.height = Math.round(kHeight * scale);
  const context = canvas.getContext("2d");
  context.setTransform(scale, 0, 0, scale, 0, 0);
  context.clearRect(0, 0, width, kHeight);
  const notes = schedule.filter((event) => event.note !== null);
  const end = schedule.reduce((last, event) => Math.max(last, event.start + event.duration), 0);
  if (notes.length === 0 || end <= 0) return;
  const lowest = Math.min(...notes.map((event) => event.note));
  const highest = Math.max(...notes.map((event) => event.note));
  const row = Math.min(kRowPixels, (kHeight - 8) / (highest - lowest + 1));
  const top = (kHeight - row * (highest - lowest + 1)) / 2;
  const perSecond = width / end;
  context.fillStyle = getComputedStyle(canvas).color;
  for (const event of notes) {
    const x = event.start * perSecond;
    const y = top + (highest - event.note) * row;
    context.fillRect(x, y, Math.max(1, event.duration * perSecond - 1), Math.max(1, row - 1));
  }
  if (at !== null) {
    context.fillStyle = "#d33";
    context.fillRect(Math.min(at, end) * perSecond, 0, 2, kHeight);
  }
}
