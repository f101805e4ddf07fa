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
  endedText = text;
}

// A problem found after the page spoke (a save refused a moment after the
// game ended): said first, with the note that the game has ended kept
// after it until the next run starts.
let endedText = '';
export function warn(text) {
  if (!endedNote) {
    say(text, true);
    return;
  }
  statusLine.textContent = text + ' ' + endedText;
  statusLine.className = 'error';
}

// A new run: the note that the last one ended goes.
export function runStarted() {
  if (endedNote) say('', false);
}

export function shown() {
  return statusLine.textContent;
}
