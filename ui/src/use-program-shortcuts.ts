// The program shortcuts: kept in localStorage, registered with the global-shortcut facility at
// start and on change, and toggling their program's windows when pressed.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import * as api from './api';
import type { ShortcutEvent, WindowDetails, WindowRecord } from './api';
import type { Translate } from './language';
import { placeKey, type ProblemBoard } from './problems';
import { acceleratorText, chordLabel, parseChord, type Chord } from './shortcut-keys';
import {
  conflictFor,
  loadShortcuts,
  saveShortcuts,
  withShortcut,
  type ProgramShortcut,
} from './shortcut-store';
import { toggleTarget } from './shortcut-toggle';
import { pageStorage, type PageStorage } from './storage';
import { groupByProgram, keyClass, programName, windowClassOf } from './grouping';
import { ICON_SIZE, type DetailsById } from './use-desktop';

export type ShortcutStatus = 'registering' | 'active' | 'failed';

export interface ProgramShortcuts {
  shortcuts: ProgramShortcut[];
  status: Readonly<Record<string, ShortcutStatus>>;
  /** Resolves true when the shortcut was kept (even if the grab was refused: the refusal is
   * shown beside it and the user decides). */
  assign(target: string, chord: Chord): Promise<boolean>;
  remove(shortcut: ProgramShortcut): Promise<void>;
}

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
  const storage = useRef<PageStorage | null>(null);
  const toggling = useRef(new Set<string>());
  const latest = useRef({ t, listsChanged, details, windows });
  latest.current = { t, listsChanged, details, windows };
  const nameOf = (target: string) => shortcutName(target, latest.current.details, latest.current.windows);

  const persist = useCallback(
    (next: ProgramShortcut[]) => {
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

  const register = useCallback(
    async (shortcut: ProgramShortcut) => {
      const place = placeKey.shortcut(shortcut.target);
      clear(place);
      setStatus((s) => ({ ...s, [shortcut.target]: 'registering' }));
      try {
        await api.registerShortcut([shortcut.accelerator], (event) => void onPress(shortcut.target, event));
        setStatus((s) => ({ ...s, [shortcut.target]: 'active' }));
      } catch (reason) {
        setStatus((s) => ({ ...s, [shortcut.target]: 'failed' }));
        report(place, { kind: 'error', text: api.errorText(reason), subject: nameOf(shortcut.target) });
      }
    },
    [clear, report, onPress],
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
    setShortcuts(loaded.shortcuts);
    for (const shortcut of loaded.shortcuts) {
      // A reloaded page finds its earlier grabs still held by the facility, tied to callbacks of
      // the old page; releasing them first is expected to fail whenever there were none.
      void api
        .unregisterShortcut([shortcut.accelerator])
        .catch(() => undefined)
        .then(() => register(shortcut));
    }
  }, [register, report]);

  const shortcutsRef = useRef(shortcuts);
  shortcutsRef.current = shortcuts;
  const statusRef = useRef(status);
  statusRef.current = status;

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
      const previous = shortcutsRef.current.find((s) => s.target === target);
      if (previous && statusRef.current[target] === 'active') {
        try {
          await api.unregisterShortcut([previous.accelerator]);
        } catch (reason) {
          report(place, { kind: 'error', text: api.errorText(reason), subject: nameOf(target) });
          return false;
        }
      }
      const shortcut = { target, accelerator };
      persist(withShortcut(shortcutsRef.current, shortcut));
      await register(shortcut);
      return true;
    },
    [clear, report, persist, register],
  );

  const remove = useCallback(
    async (shortcut: ProgramShortcut) => {
      const place = placeKey.shortcut(shortcut.target);
      if (statusRef.current[shortcut.target] === 'active') {
        try {
          await api.unregisterShortcut([shortcut.accelerator]);
        } catch (reason) {
          report(place, { kind: 'error', text: api.errorText(reason), subject: nameOf(shortcut.target) });
          return;
        }
      }
      clear(place);
      setStatus((s) => {
        const next = { ...s };
        delete next[shortcut.target];
        return next;
      });
      persist(shortcutsRef.current.filter((s) => s.target !== shortcut.target));
    },
    [clear, report, persist],
  );

  return { shortcuts, status, assign, remove };
}
