// The program shortcuts: kept in localStorage, registered with the global-shortcut facility at
// start and on change, and toggling their program's windows when pressed.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import * as api from './api';
import type { ShortcutEvent } from './api';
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
import { toggleProgram } from './shortcut-toggle';
import { pageStorage, type PageStorage } from './storage';
import { programName } from './grouping';

export type ShortcutStatus = 'registering' | 'active' | 'failed';

export interface ProgramShortcuts {
  shortcuts: ProgramShortcut[];
  status: Readonly<Record<string, ShortcutStatus>>;
  /** Resolves true when the shortcut was kept (even if the grab was refused: the refusal is
   * shown beside it and the user decides). */
  assign(programPath: string, chord: Chord): Promise<boolean>;
  remove(shortcut: ProgramShortcut): Promise<void>;
}

export function keysLabel(accelerator: string): string {
  const chord = parseChord(accelerator);
  return chord ? chordLabel(chord) : accelerator;
}

export function useProgramShortcuts(
  board: ProblemBoard,
  t: Translate,
  listsChanged: () => void,
): ProgramShortcuts {
  const { report, clear } = board;
  const [shortcuts, setShortcuts] = useState<ProgramShortcut[]>([]);
  const [status, setStatus] = useState<Record<string, ShortcutStatus>>({});
  const storage = useRef<PageStorage | null>(null);
  const toggling = useRef(new Set<string>());
  const latest = useRef({ t, listsChanged });
  latest.current = { t, listsChanged };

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
    async (programPath: string, event: ShortcutEvent) => {
      // Holding the keys repeats Pressed; one toggle at a time keeps that from flickering.
      if (event.state !== 'Pressed' || toggling.current.has(programPath)) return;
      toggling.current.add(programPath);
      const place = placeKey.shortcut(programPath);
      const subject = programName(programPath);
      try {
        const { action, count } = await toggleProgram(api, programPath);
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
        toggling.current.delete(programPath);
        latest.current.listsChanged();
      }
    },
    [report],
  );

  const register = useCallback(
    async (shortcut: ProgramShortcut) => {
      const place = placeKey.shortcut(shortcut.programPath);
      clear(place);
      setStatus((s) => ({ ...s, [shortcut.programPath]: 'registering' }));
      try {
        await api.registerShortcut([shortcut.accelerator], (event) => void onPress(shortcut.programPath, event));
        setStatus((s) => ({ ...s, [shortcut.programPath]: 'active' }));
      } catch (reason) {
        setStatus((s) => ({ ...s, [shortcut.programPath]: 'failed' }));
        report(place, { kind: 'error', text: api.errorText(reason), subject: programName(shortcut.programPath) });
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
    async (programPath: string, chord: Chord) => {
      const place = placeKey.shortcut(programPath);
      const accelerator = acceleratorText(chord);
      const owner = conflictFor(shortcutsRef.current, chord, programPath);
      if (owner) {
        report(placeKey.shortcutForm, {
          kind: 'error',
          text: latest.current.t('shortcutConflict', {
            keys: chordLabel(chord),
            program: programName(owner.programPath),
          }),
          subject: '',
        });
        return false;
      }
      clear(placeKey.shortcutForm);
      const previous = shortcutsRef.current.find((s) => s.programPath === programPath);
      if (previous && statusRef.current[programPath] === 'active') {
        try {
          await api.unregisterShortcut([previous.accelerator]);
        } catch (reason) {
          report(place, { kind: 'error', text: api.errorText(reason), subject: programName(programPath) });
          return false;
        }
      }
      const shortcut = { programPath, accelerator };
      persist(withShortcut(shortcutsRef.current, shortcut));
      await register(shortcut);
      return true;
    },
    [clear, report, persist, register],
  );

  const remove = useCallback(
    async (shortcut: ProgramShortcut) => {
      const place = placeKey.shortcut(shortcut.programPath);
      if (statusRef.current[shortcut.programPath] === 'active') {
        try {
          await api.unregisterShortcut([shortcut.accelerator]);
        } catch (reason) {
          report(place, { kind: 'error', text: api.errorText(reason), subject: programName(shortcut.programPath) });
          return;
        }
      }
      clear(place);
      setStatus((s) => {
        const next = { ...s };
        delete next[shortcut.programPath];
        return next;
      });
      persist(shortcutsRef.current.filter((s) => s.programPath !== shortcut.programPath));
    },
    [clear, report, persist],
  );

  return { shortcuts, status, assign, remove };
}
