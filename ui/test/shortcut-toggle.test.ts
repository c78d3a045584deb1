// What a program shortcut does on each press.
import { describe, expect, it, vi } from 'vitest';
import { toggleAction, toggleProgram } from '../src/shortcut-toggle';
import { win } from './fixtures';

describe('toggleAction', () => {
  it.each([
    [[], 'hide'],
    [[win('1', 'x', '/usr/bin/other')], 'hide'],
    [[win('1', 'x', '/usr/bin/other'), win('2', 'y', '/usr/bin/gedit')], 'show'],
    [[win('1', 'x', '/usr/bin/gedit2')], 'hide'],
  ] as const)('hidden %# -> %s', (hidden, action) => {
    expect(toggleAction([...hidden], '/usr/bin/gedit')).toBe(action);
  });
});

describe('toggleProgram', () => {
  function commands(hidden: ReturnType<typeof win>[]) {
    return {
      listHiddenWindows: vi.fn(async () => hidden),
      hideProgramWindows: vi.fn(async () => 2),
      showProgramWindows: vi.fn(async () => 1),
    };
  }

  it('hides when nothing of the program is hidden, then shows on the next press', async () => {
    const hidden: ReturnType<typeof win>[] = [];
    const c = commands(hidden);
    expect(await toggleProgram(c, '/usr/bin/gedit')).toEqual({ action: 'hide', count: 2 });
    expect(c.hideProgramWindows).toHaveBeenCalledWith('/usr/bin/gedit');
    hidden.push(win('A', 'notes', '/usr/bin/gedit'));
    expect(await toggleProgram(c, '/usr/bin/gedit')).toEqual({ action: 'show', count: 1 });
    expect(c.showProgramWindows).toHaveBeenCalledWith('/usr/bin/gedit');
  });

  it('passes the native text of a failed listing on without acting', async () => {
    const c = commands([]);
    c.listHiddenWindows.mockRejectedValueOnce('窗口状态锁不可用');
    await expect(toggleProgram(c, '/usr/bin/gedit')).rejects.toBe('窗口状态锁不可用');
    expect(c.hideProgramWindows).not.toHaveBeenCalled();
    expect(c.showProgramWindows).not.toHaveBeenCalled();
  });
});
