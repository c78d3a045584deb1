// The program shortcuts: kept in localStorage, registered with the global-shortcut facility at
// start and on change, and toggling their program's windows when pressed.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import * as api from './api';
import type { ShortcutEvent, WindowDetails, WindowRecord } from './api';
import type { Translate } from './language';
import { placeKey, type ProblemBoard } from './problems';
import { acceleratorText, chordLabel, parseChord, withChordLabels, type Chord } from './shortcut-keys';
import {
  conflictFor,
  loadShortcuts,
  sameChord,
  saveShortcuts,
  withShortcut,
  type ProgramShortcut,
} from './shortcut-store';
import { toggleTarget } from './shortcut-toggle';
import { pageStorage, type PageStorage } from './storage';
import { groupByProgram, keyClass, programName, windowClassOf } from './grouping';
import { ICON_SIZE, type DetailsById } from './use-desktop';

export type ShortcutStatus = 'registering' | 'active' | 'failed';

/** Where a program's waiting combination stands: being tried, or refused and why. */
export interface WaitingState {
  status: 'registering' | 'failed';
  /** The native side's sentence, with its combinations in the rows' form. */
  reason?: string;
}

export interface ProgramShortcuts {
  shortcuts: ProgramShortcut[];
  status: Readonly<Record<string, ShortcutStatus>>;
  waiting: Readonly<Record<string, WaitingState>>;
  /** Resolves true when the combination was kept: in effect, or waiting beside the one in effect
   * until it can be registered (the row says which and why). */
  assign(target: string, chord: Chord): Promise<boolean>;
  remove(shortcut: ProgramShortcut): Promise<void>;
  /** Why the combination cannot be registered now (another program holds it), or null. */
  check(target: string, chord: Chord): Promise<string | null>;
  /** Tries again what could not be registered: one program's, or every one's. */
  retry(target?: string): void;
}

/** A refusal from the facility, told in the rows' words for the combinations it names. */
const refusal = (reason: unknown): string => withChordLabels(api.errorText(reason));

export function keysLabel(accelerator: string): string {
  const chord = parseChord(accelerator);
  return chord ? chordLabel(chord) : accelerator;
}

/** What a shortcut's program is called: the name its group has on the Windows and Hidden tabs while
 * one of `windows` belongs to it; else the executable's file name, or for a class the installed
 * application's name when a window of it was described as one, else the class itself. */
export function shortcutName(
  target: string,
  details: Readonly<Record<string, WindowDetails>>,
  windows: readonly WindowRecord[] = [],
): string {
  const group = groupByProgram(windows, details).find((g) => g.key === target);
  if (group?.name) return group.name;
  const windowClass = keyClass(target);
  if (windowClass === null) return programName(target);
  for (const described of Object.values(details)) {
    if (described.app?.name && windowClassOf(described) === windowClass) return described.app.name;
  }
  return windowClass;
}

export function useProgramShortcuts(
  board: ProblemBoard,
  t: Translate,
  listsChanged: () => void,
  details: DetailsById,
  /** The windows open and hidden, whose groups name the programs. */
  windows: readonly WindowRecord[] = [],
): ProgramShortcuts {
  const { report, clear } = board;
  const [shortcuts, setShortcuts] = useState<ProgramShortcut[]>([]);
  const [status, setStatus] = useState<Record<string, ShortcutStatus>>({});
  const [waiting, setWaiting] = useState<Record<string, WaitingState>>({});
  const storage = useRef<PageStorage | null>(null);
  const toggling = useRef(new Set<string>());
  const retrying = useRef(new Set<string>());
  // A check registers the combination for a moment; whatever registers next waits for it.
  const checking = useRef<Promise<unknown>>(Promise.resolve());
  const latest = useRef({ t, listsChanged, details, windows });
  latest.current = { t, listsChanged, details, windows };
  const nameOf = (target: string) => shortcutName(target, latest.current.details, latest.current.windows);
  const shortcutsRef = useRef(shortcuts);
  const statusRef = useRef(status);
  const entryOf = (target: string) => shortcutsRef.current.find((s) => s.target === target);

  const persist = useCallback(
    (next: ProgramShortcut[]) => {
      shortcutsRef.current = next;
      setShortcuts(next);
      if (!storage.current) return;
      try {
        saveShortcuts(storage.current, next);
      } catch (reason) {
        report(placeKey.shortcutStore, { kind: 'error', text: api.errorText(reason), subject: '' });
      }
    },
    [report],
  );

  const setStatusOf = useCallback((target: string, next: ShortcutStatus | null) => {
    const current = { ...statusRef.current };
    if (next === null) delete current[target];
    else current[target] = next;
    statusRef.current = current;
    setStatus(current);
  }, []);

  const setWaitingOf = useCallback((target: string, next: WaitingState | null) => {
    setWaiting((current) => {
      const updated = { ...current };
      if (next === null) delete updated[target];
      else updated[target] = next;
      return updated;
    });
  }, []);

  const onPress = useCallback(
    async (target: string, event: ShortcutEvent) => {
      // Holding the keys repeats Pressed; one toggle at a time keeps that from flickering.
      if (event.state !== 'Pressed' || toggling.current.has(target)) return;
      toggling.current.add(target);
      const place = placeKey.shortcut(target);
      const subject = nameOf(target);
      try {
        const { action, count } = await toggleTarget(api, target, latest.current.details, ICON_SIZE);
        const { t } = latest.current;
        const text =
          action === 'show'
            ? t('shortcutDidShow', { n: count })
            : count === 0
              ? t('shortcutNothing')
              : t('shortcutDidHide', { n: count });
        report(place, { kind: 'info', text, subject });
      } catch (reason) {
        report(place, { kind: 'error', text: api.errorText(reason), subject });
      } finally {
        toggling.current.delete(target);
        latest.current.listsChanged();
      }
    },
    [report],
  );

  const registerKeys = useCallback(
    async (target: string, accelerator: string) => {
      await checking.current;
      await api.registerShortcut([accelerator], (event) => void onPress(target, event));
    },
    [onPress],
  );

  /** The combination in effect: registered, or refused with the reason at its row. */
  const register = useCallback(
    async (shortcut: ProgramShortcut) => {
      const place = placeKey.shortcut(shortcut.target);
      clear(place);
      setStatusOf(shortcut.target, 'registering');
      try {
        await registerKeys(shortcut.target, shortcut.accelerator);
        setStatusOf(shortcut.target, 'active');
      } catch (reason) {
        setStatusOf(shortcut.target, 'failed');
        report(place, { kind: 'error', text: refusal(reason), subject: nameOf(shortcut.target) });
      }
    },
    [clear, report, registerKeys, setStatusOf],
  );

  /** The waiting combination takes over once it is registered; until then the one in effect
   * stays registered, so the program never goes without a working shortcut. */
  const promote = useCallback(
    async (target: string) => {
      const entry = entryOf(target);
      if (!entry?.waiting) return;
      const { waiting: next, accelerator: previous } = entry;
      setWaitingOf(target, { status: 'registering' });
      try {
        await registerKeys(target, next);
      } catch (reason) {
        setWaitingOf(target, { status: 'failed', reason: refusal(reason) });
        return;
      }
      setWaitingOf(target, null);
      const place = placeKey.shortcut(target);
      if (!entryOf(target)) {
        // Removed while it was being registered.
        await api.unregisterShortcut([next]).catch(() => undefined);
        return;
      }
      if (statusRef.current[target] === 'active') {
        try {
          await api.unregisterShortcut([previous]);
        } catch (reason) {
          report(place, { kind: 'error', text: refusal(reason), subject: nameOf(target) });
        }
      }
      persist(withShortcut(shortcutsRef.current, { target, accelerator: next }));
      setStatusOf(target, 'active');
      report(place, {
        kind: 'info',
        text: latest.current.t('shortcutTookOver', { keys: keysLabel(next), previous: keysLabel(previous) }),
        subject: nameOf(target),
      });
    },
    [report, persist, registerKeys, setStatusOf, setWaitingOf],
  );

  const retry = useCallback(
    (only?: string) => {
      for (const shortcut of shortcutsRef.current) {
        const { target } = shortcut;
        if ((only !== undefined && target !== only) || retrying.current.has(target)) continue;
        if (!shortcut.waiting && statusRef.current[target] !== 'failed') continue;
        retrying.current.add(target);
        void (async () => {
          try {
            await promote(target);
            const now = entryOf(target);
            if (now && statusRef.current[target] === 'failed') await register(now);
          } finally {
            retrying.current.delete(target);
          }
        })();
      }
    },
    [promote, register],
  );

  useEffect(() => {
    const found = pageStorage();
    if ('failure' in found) {
      report(placeKey.shortcutStore, { kind: 'error', text: found.failure, subject: '' });
      return;
    }
    storage.current = found.storage;
    const loaded = loadShortcuts(found.storage);
    if (loaded.skipped > 0) {
      report(placeKey.shortcutStore, { kind: 'info', text: latest.current.t('shortcutsUnreadable'), subject: '' });
    }
    shortcutsRef.current = loaded.shortcuts;
    setShortcuts(loaded.shortcuts);
    for (const shortcut of loaded.shortcuts) {
      // A reloaded page finds its earlier grabs still held by the facility, tied to callbacks of
      // the old page; releasing them first is expected to fail whenever there were none.
      void api
        .unregisterShortcut([shortcut.accelerator])
        .catch(() => undefined)
        .then(() => register(shortcut))
        .then(() => promote(shortcut.target));
    }
  }, [register, promote, report]);

  // What another program held may be free by the time the user comes back to the window.
  useEffect(() => {
    const focused = () => retry();
    const shown = () => {
      if (document.visibilityState === 'visible') retry();
    };
    window.addEventListener('focus', focused);
    document.addEventListener('visibilitychange', shown);
    return () => {
      window.removeEventListener('focus', focused);
      document.removeEventListener('visibilitychange', shown);
    };
  }, [retry]);

  const assign = useCallback(
    async (target: string, chord: Chord) => {
      const place = placeKey.shortcut(target);
      const accelerator = acceleratorText(chord);
      const owner = conflictFor(shortcutsRef.current, chord, target);
      if (owner) {
        report(placeKey.shortcutForm, {
          kind: 'error',
          text: latest.current.t('shortcutConflict', {
            keys: chordLabel(chord),
            program: nameOf(owner.target),
          }),
          subject: '',
        });
        return false;
      }
      clear(placeKey.shortcutForm);
      const previous = entryOf(target);
      if (previous && statusRef.current[target] === 'active') {
        // Choosing the combination in effect again only drops a waiting one.
        const waitingOne = sameChord(previous.accelerator, accelerator) ? {} : { waiting: accelerator };
        persist(withShortcut(shortcutsRef.current, { target, accelerator: previous.accelerator, ...waitingOne }));
        setWaitingOf(target, null);
        await promote(target);
        return true;
      }
      // Nothing in effect to keep: the new combination is the program's, registered or not.
      setWaitingOf(target, null);
      const shortcut = { target, accelerator };
      persist(withShortcut(shortcutsRef.current, shortcut));
      clear(place);
      await register(shortcut);
      return true;
    },
    [clear, report, persist, register, promote, setWaitingOf],
  );

  const remove = useCallback(
    async (shortcut: ProgramShortcut) => {
      const place = placeKey.shortcut(shortcut.target);
      if (statusRef.current[shortcut.target] === 'active') {
        try {
          await api.unregisterShortcut([shortcut.accelerator]);
        } catch (reason) {
          report(place, { kind: 'error', text: refusal(reason), subject: nameOf(shortcut.target) });
          return;
        }
      }
      clear(place);
      setStatusOf(shortcut.target, null);
      setWaitingOf(shortcut.target, null);
      persist(shortcutsRef.current.filter((s) => s.target !== shortcut.target));
    },
    [clear, report, persist, setStatusOf, setWaitingOf],
  );

  const check = useCallback(async (target: string, chord: Chord): Promise<string | null> => {
    const accelerator = acceleratorText(chord);
    if (conflictFor(shortcutsRef.current, chord, target)) return null;
    const entry = entryOf(target);
    if (entry && statusRef.current[target] === 'active' && sameChord(entry.accelerator, accelerator)) return null;
    const trial = (async () => {
      await checking.current;
      try {
        await api.registerShortcut([accelerator], () => undefined);
      } catch (reason) {
        return refusal(reason);
      }
      await api.unregisterShortcut([accelerator]).catch(() => undefined);
      return null;
    })();
    checking.current = trial;
    return trial;
  }, []);

  return { shortcuts, status, waiting, assign, remove, check, retry };
}
