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

  it('reads back what was saved', () => {
    const storage = memory();
    const shortcuts = [
      { programPath: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyG' },
      { programPath: '/usr/bin/xterm', accelerator: 'Super+F2' },
    ];
    saveShortcuts(storage, shortcuts);
    expect(loadShortcuts(storage)).toEqual({ shortcuts, skipped: 0 });
  });

  it.each([
    ['not json', '{oops', 1],
    ['not a list', '{"programPath":"/a"}', 1],
    ['bad entries', JSON.stringify([{ programPath: '', accelerator: 'Control+KeyA' }, { programPath: '/a', accelerator: 'Control+' }, 7]), 3],
    ['a second owner of the same keys', JSON.stringify([
      { programPath: '/a', accelerator: 'Control+KeyA' },
      { programPath: '/b', accelerator: 'ctrl+KeyA' },
    ]), 1],
  ])('skips %s and says so', (_, raw, skipped) => {
    expect(loadShortcuts(memory(raw)).skipped).toBe(skipped);
  });

  it('keeps the good entries beside skipped ones', () => {
    const raw = JSON.stringify([{ programPath: '/a', accelerator: 'Alt+KeyA' }, null]);
    expect(loadShortcuts(memory(raw)).shortcuts).toEqual([{ programPath: '/a', accelerator: 'Alt+KeyA' }]);
  });
});

describe('conflictFor and withShortcut', () => {
  const saved = [
    { programPath: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyG' },
    { programPath: '/usr/bin/xterm', accelerator: 'Super+F2' },
  ];

  it('finds another program owning the same combination', () => {
    expect(conflictFor(saved, parseChord('Alt+Control+KeyG')!, '/usr/bin/xterm')?.programPath).toBe('/usr/bin/gedit');
  });

  it('does not count the program itself or other keys', () => {
    expect(conflictFor(saved, parseChord('Control+Alt+KeyG')!, '/usr/bin/gedit')).toBeUndefined();
    expect(conflictFor(saved, parseChord('Control+Shift+KeyG')!, '/usr/bin/xterm')).toBeUndefined();
  });

  it('replaces the shortcut of the same program in place and appends new ones', () => {
    const replaced = withShortcut(saved, { programPath: '/usr/bin/gedit', accelerator: 'F7' });
    expect(replaced).toEqual([{ programPath: '/usr/bin/gedit', accelerator: 'F7' }, saved[1]]);
    const added = withShortcut(saved, { programPath: '/opt/x', accelerator: 'F8' });
    expect(added.map((s) => s.programPath)).toEqual(['/usr/bin/gedit', '/usr/bin/xterm', '/opt/x']);
  });
});
