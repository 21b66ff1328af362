// Plays a schedule of notes with the Web Audio API: a square wave per note,
// its volume from the note's velocity.

const kLoudness = 0.15; // of the full scale, for velocity 127
const kLeadIn = 0.05; // seconds, so that the first note is not cut
const kRelease = 0.02; // seconds of silence between two notes

function frequency(note) {
  return 440 * Math.pow(2, (note - 69) / 12);
}

// Starts the events; onEnded is called when the last has sounded. Gives
// stop(), which silences everything at once.
export function playSchedule(events, onEnded) {
  const context = new AudioContext();
  const begin = context.currentTime + kLeadIn;
  let end = 0;
  for (const event of events) {
    end = Math.max(end, event.start + event.duration);
    if (event.note === null) continue;
    const level = kLoudness * Math.min(Math.max(event.velocity, 0), 127) / 127;
    if (level === 0) continue;
    const oscillator = context.createOscillator();
    oscillator.type = "square";
    oscillator.frequency.value = frequency(event.note);
    const gain = context.createGain();
    gain.gain.value = level;
    oscillator.connect(gain).connect(context.destination);
    const start = begin + event.start;
    oscillator.start(start);
    oscillator.stop(start + Math.max(event.duration - kRelease, event.duration / 2));
  }
  let stopped = false;
  const stop = () => {
    if (stopped) return;
    stopped = true;
    clearTimeout(timer);
    context.close();
  };
  const timer = setTimeout(() => {
    stop();
    onEnded();
  }, (kLeadIn + end) * 1000 + 100);
  return stop;
}
