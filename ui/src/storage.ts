// The page's localStorage, or the reason it cannot be had (an opaque origin refuses it).
import { errorText } from './api';

export type PageStorage = Pick<Storage, 'getItem' | 'setItem'>;

export function pageStorage(): { storage: PageStorage } | { failure: string } {
  try {
    const storage = window.localStorage;
    if (!storage) return { failure: 'localStorage is not available.' };
    return { storage };
  } catch (reason) {
    return { failure: errorText(reason) };
  }
}

/** A write can still fail (quota, private mode); the caller shows the text. */
export function writeItem(storage: PageStorage, key: string, value: string): string | null {
  try {
    storage.setItem(key, value);
    return null;
  } catch (reason) {
    return errorText(reason);
  }
}
