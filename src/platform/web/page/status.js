// The status line under the canvas, the page's one place for messages.

const statusLine = document.getElementById('status');
// The note that the game has ended stays until the next run starts; any
// other message stays until the next one.
let endedNote = false;

export function say(text, isError) {
  endedNote = false;
  statusLine.textContent = text;
  statusLine.className = isError ? 'error' : '';
}

// The game has ended: said until the next run starts.
export function sayEnded(text, isError) {
  say(text, isError);
  endedNote = true;
}

// A new run: the note that the last one ended goes.
export function runStarted() {
  if (endedNote) say('', false);
}

export function shown() {
  return statusLine.textContent;
}
