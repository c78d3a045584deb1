// What a program shortcut does on each press.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as api from '../src/api';
import { createFakeNative } from '../src/dev/fake-native';
import { toggleAction, toggleClass, toggleProgram } from '../src/shortcut-toggle';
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

describe('toggleClass', () => {
  const calc = { instance: 'xcalc', class: 'XCalc' };
  let native: ReturnType<typeof createFakeNative>;

  beforeEach(() => {
    native = createFakeNative([
      win('C1', 'Calculator', '', { process_id: 0, wm_class: calc }),
      win('C2', 'Calculator', '', { process_id: 0, wm_class: calc }),
      win('E1', 'xeyes', '', { process_id: 0, wm_class: { instance: 'xeyes', class: 'XEyes' } }),
      // Same class, but it tells its process: it belongs to its executable's group.
      win('P1', 'Calculator', '/usr/local/bin/xcalc', { wm_class: calc }),
      win('U1', 'Remote desktop', '', { process_id: 0, wm_class: null }),
    ]);
    window.pavrin = native.bridge;
  });
  afterEach(() => {
    delete window.pavrin;
  });

  const hiddenIds = () => native.windows.filter((w) => w.hidden).map((w) => w.id);
  const calls = (name: string) => native.calls.filter(([n]) => n === name).map(([, a]) => a);

  it('hides each open window of the class, then shows them on the next press', async () => {
    expect(await toggleClass(api, 'XCalc', {}, 32)).toEqual({ action: 'hide', count: 2 });
    expect(hiddenIds()).toEqual(['C1', 'C2']);
    expect(calls('hide_program_windows')).toEqual([]);
    expect(await toggleClass(api, 'XCalc', {}, 32)).toEqual({ action: 'show', count: 2 });
    expect(hiddenIds()).toEqual([]);
  });

  it('shows when any window of the class is hidden, leaving the open one as it is', async () => {
    native.window('C2').hidden = true;
    native.window('E1').hidden = true;
    expect(await toggleClass(api, 'XCalc', {}, 32)).toEqual({ action: 'show', count: 1 });
    expect(hiddenIds()).toEqual(['E1']);
  });

  it('answers nothing hidden when no open window has the class', async () => {
    expect(await toggleClass(api, 'XClock', {}, 32)).toEqual({ action: 'hide', count: 0 });
    expect(hiddenIds()).toEqual([]);
  });

  it('asks only about windows without a process that the page has not described', async () => {
    const known = Object.fromEntries(
      (await api.describeWindows(['C1', 'E1'], 32)).map((d) => [d.id, d]),
    );
    native.calls = [];
    await toggleClass(api, 'XCalc', known, 24);
    expect(calls('describe_windows')).toEqual([{ ids: ['C2', 'U1'], iconSize: 24 }]);
    expect(hiddenIds()).toEqual(['C1', 'C2']);
  });

  it('counts the windows that went when one of them fails, like the program commands', async () => {
    native.window('C1').closing = true;
    expect(await toggleClass(api, 'XCalc', {}, 32)).toEqual({ action: 'hide', count: 1 });
    native.window('C2').closing = true;
    await expect(toggleClass(api, 'XCalc', {}, 32)).rejects.toBe('所选窗口已经关闭，请刷新列表。');
  });
});
