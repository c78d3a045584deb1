// Keeping program shortcuts in localStorage, and conflicts between them.
import { describe, expect, it } from 'vitest';
import { parseChord } from '../src/shortcut-keys';
import {
  conflictFor,
  loadShortcuts,
  saveShortcuts,
  SHORTCUTS_KEY,
  withShortcut,
} from '../src/shortcut-store';

function memory(initial?: string) {
  const items = new Map<string, string>();
  if (initial !== undefined) items.set(SHORTCUTS_KEY, initial);
  return {
    items,
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
  };
}

describe('loadShortcuts', () => {
  it('starts empty without saved data', () => {
    expect(loadShortcuts(memory())).toEqual({ shortcuts: [], skipped: 0 });
  });

  it('reads back what was saved, executables and window classes alike', () => {
    const storage = memory();
    const shortcuts = [
      { target: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyG' },
      { target: 'class:XCalc', accelerator: 'Super+F2' },
    ];
    saveShortcuts(storage, shortcuts);
    expect(loadShortcuts(storage)).toEqual({ shortcuts, skipped: 0 });
  });

  it('saves executables as earlier pages did, and classes in a form they skip', () => {
    const storage = memory();
    saveShortcuts(storage, [
      { target: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyG' },
      { target: 'class:XCalc', accelerator: 'Super+F2' },
    ]);
    expect(JSON.parse(storage.items.get(SHORTCUTS_KEY)!)).toEqual([
      { programPath: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyG' },
      { windowClass: 'XCalc', accelerator: 'Super+F2' },
    ]);
  });

  it('loads what earlier pages saved', () => {
    const raw = JSON.stringify([{ programPath: '/usr/lib/thunderbird/thunderbird', accelerator: 'Alt+F9' }]);
    expect(loadShortcuts(memory(raw))).toEqual({
      shortcuts: [{ target: '/usr/lib/thunderbird/thunderbird', accelerator: 'Alt+F9' }],
      skipped: 0,
    });
  });

  it.each([
    ['not json', '{oops', 1],
    ['not a list', '{"programPath":"/a"}', 1],
    ['bad entries', JSON.stringify([{ programPath: '', accelerator: 'Control+KeyA' }, { programPath: '/a', accelerator: 'Control+' }, 7]), 3],
    ['bad class entries', JSON.stringify([
      { windowClass: '', accelerator: 'Control+KeyA' },
      { windowClass: 5, accelerator: 'Control+KeyB' },
      { windowClass: 'XCalc', accelerator: 'Control+' },
      { windowClass: 'XCalc', programPath: '/usr/bin/xcalc', accelerator: 'Control+KeyC' },
      { programPath: 'class:XCalc', accelerator: 'Control+KeyD' },
    ]), 5],
    ['a second owner of the same keys', JSON.stringify([
      { programPath: '/a', accelerator: 'Control+KeyA' },
      { programPath: '/b', accelerator: 'ctrl+KeyA' },
    ]), 1],
    ['a class owning the keys of an executable', JSON.stringify([
      { programPath: '/a', accelerator: 'Control+KeyA' },
      { windowClass: 'XCalc', accelerator: 'ctrl+KeyA' },
    ]), 1],
  ])('skips %s and says so', (_, raw, skipped) => {
    expect(loadShortcuts(memory(raw)).skipped).toBe(skipped);
  });

  it('keeps a combination waiting to take over beside the one in effect', () => {
    const storage = memory();
    const shortcuts = [{ target: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyY', waiting: 'Control+Alt+KeyU' }];
    saveShortcuts(storage, shortcuts);
    expect(JSON.parse(storage.items.get(SHORTCUTS_KEY)!)).toEqual([
      { programPath: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyY', waiting: 'Control+Alt+KeyU' },
    ]);
    expect(loadShortcuts(storage)).toEqual({ shortcuts, skipped: 0 });
  });

  it.each([
    ['unreadable', { programPath: '/a', accelerator: 'Alt+KeyA', waiting: 'Alt+' }],
    ['the same keys', { programPath: '/a', accelerator: 'Alt+KeyA', waiting: 'alt+KeyA' }],
    ['not text', { programPath: '/a', accelerator: 'Alt+KeyA', waiting: 7 }],
  ])('drops a waiting combination that is %s and keeps the shortcut', (_, entry) => {
    expect(loadShortcuts(memory(JSON.stringify([entry])))).toEqual({ shortcuts: [{ target: '/a', accelerator: 'Alt+KeyA' }], skipped: 0 });
  });

  it('drops a waiting combination another program already owns', () => {
    const raw = JSON.stringify([
      { programPath: '/a', accelerator: 'Alt+KeyA' },
      { programPath: '/b', accelerator: 'Alt+KeyB', waiting: 'Alt+KeyA' },
    ]);
    expect(loadShortcuts(memory(raw)).shortcuts[1]).toEqual({ target: '/b', accelerator: 'Alt+KeyB' });
  });

  it('keeps the good entries beside skipped ones', () => {
    const raw = JSON.stringify([{ programPath: '/a', accelerator: 'Alt+KeyA' }, null, { windowClass: 'XEyes', accelerator: 'Alt+KeyE' }]);
    expect(loadShortcuts(memory(raw)).shortcuts).toEqual([
      { target: '/a', accelerator: 'Alt+KeyA' },
      { target: 'class:XEyes', accelerator: 'Alt+KeyE' },
    ]);
  });
});

describe('conflictFor and withShortcut', () => {
  const saved = [
    { target: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyG' },
    { target: 'class:XCalc', accelerator: 'Super+F2' },
  ];

  it.each([
    ['an executable', 'Alt+Control+KeyG', 'class:XCalc', '/usr/bin/gedit'],
    ['a class', 'Super+F2', '/usr/bin/gedit', 'class:XCalc'],
  ])('finds %s owning the same combination', (_, keys, asking, owner) => {
    expect(conflictFor(saved, parseChord(keys)!, asking)?.target).toBe(owner);
  });

  it('counts a combination waiting to take over as owned', () => {
    const waiting = [...saved, { target: '/usr/bin/xterm', accelerator: 'Alt+F3', waiting: 'Alt+F4' }];
    expect(conflictFor(waiting, parseChord('alt+F4')!, '/usr/bin/gedit')?.target).toBe('/usr/bin/xterm');
  });

  it('does not count the program itself or other keys', () => {
    expect(conflictFor(saved, parseChord('Control+Alt+KeyG')!, '/usr/bin/gedit')).toBeUndefined();
    expect(conflictFor(saved, parseChord('Super+F2')!, 'class:XCalc')).toBeUndefined();
    expect(conflictFor(saved, parseChord('Control+Shift+KeyG')!, 'class:XCalc')).toBeUndefined();
  });

  it('replaces the shortcut of the same program in place and appends new ones', () => {
    const replaced = withShortcut(saved, { target: 'class:XCalc', accelerator: 'F7' });
    expect(replaced).toEqual([saved[0], { target: 'class:XCalc', accelerator: 'F7' }]);
    const added = withShortcut(saved, { target: 'class:XEyes', accelerator: 'F8' });
    expect(added.map((s) => s.target)).toEqual(['/usr/bin/gedit', 'class:XCalc', 'class:XEyes']);
  });
});
