// The browser's storage of the game's files: the exact bytes of each, as
// Base64 text under one prefix.
import { say } from './status.js';

export const storagePrefix = 'fingerfall:file:';
// The files the game writes (options and hall of fame) and the browser keeps.
export const keptFile = /^FF-(C|H[0-9]{1,2})\.TYP$/;

export function bytesToBase64(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
}
export function base64ToBytes(text) {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
  return bytes;
}
export function storedText(name) {
  try {
    return localStorage.getItem(storagePrefix + name);
  } catch (e) {
    return null;
  }
}
export function storedFile(name) {
  try {
    const text = localStorage.getItem(storagePrefix + name);
    return text === null ? null : base64ToBytes(text);
  } catch (e) {
    return null;
  }
}
// The kept files the storage holds.
export function storedNames() {
  const names = [];
  try {
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (key.startsWith(storagePrefix) && keptFile.test(key.slice(storagePrefix.length)))
        names.push(key.slice(storagePrefix.length));
    }
  } catch (e) {
    say('This browser keeps no storage for the page: the hall of fame and the options last only until it is closed.', true);
  }
  return names;
}
