// The typed command functions: names, argument keys, answers and native error texts.
import { afterEach, describe, expect, it, vi } from 'vitest';
import * as api from '../src/api';
import { win } from './fixtures';

function bridge(answer: (name: string, args?: Record<string, unknown>) => unknown) {
  const invoke = vi.fn(async (name: string, args?: Record<string, unknown>) => answer(name, args));
  window.pavrin = { invoke };
  return invoke;
}

afterEach(() => {
  delete window.pavrin;
});

describe('api', () => {
  it.each([
    [() => api.hideWindow('3A00007'), 'hide_window', { id: '3A00007' }, null],
    [() => api.restoreHiddenWindow('3A00007'), 'restore_hidden_window', { id: '3A00007' }, null],
    [() => api.hideProgramWindows('/usr/bin/gedit'), 'hide_program_windows', { programPath: '/usr/bin/gedit' }, 2],
    [() => api.showProgramWindows(''), 'show_program_windows', { programPath: '' }, 0],
    [() => api.setWindowOpacity('1', 35), 'set_window_opacity', { id: '1', opacity: 35 }, null],
    [() => api.restoreWindowOpacity('1'), 'restore_window_opacity', { id: '1' }, null],
    [() => api.setWindowTopmost('1', true), 'set_window_topmost', { id: '1', topmost: true }, null],
    [
      () => api.setTrayLocale('Show main window', 'Quit', 'Lurvik'),
      'set_tray_locale',
      { showLabel: 'Show main window', quitLabel: 'Quit', tooltip: 'Lurvik' },
      null,
    ],
    [() => api.unregisterShortcut(['Control+KeyA']), 'global_shortcut.unregister', { shortcuts: ['Control+KeyA'] }, null],
  ] as const)('%#: calls %s with its arguments', async (run, name, args, answer) => {
    const invoke = bridge(() => answer);
    const result = await run();
    expect(invoke).toHaveBeenCalledWith(name, args);
    expect(result ?? null).toEqual(answer);
  });

  it('hands the shortcut handler to the facility as a function', async () => {
    const invoke = bridge(() => null);
    const handler = vi.fn();
    await api.registerShortcut(['Super+F2'], handler);
    const args = invoke.mock.calls[0][1] as { shortcuts: string[]; handler: (e: api.ShortcutEvent) => void };
    expect(args.shortcuts).toEqual(['Super+F2']);
    args.handler({ shortcut: 'super+F2', id: 4, state: 'Pressed' });
    expect(handler).toHaveBeenCalledWith({ shortcut: 'super+F2', id: 4, state: 'Pressed' });
  });

  it('returns the window lists and checks their shape', async () => {
    const records = [win('1', 'a', '/usr/bin/a')];
    bridge(() => records);
    await expect(api.listWindows()).resolves.toEqual(records);
    bridge(() => [{ id: 1 }]);
    await expect(api.listHiddenWindows()).rejects.toMatch(/^Unexpected answer from list_hidden_windows/);
    bridge(() => 1.5);
    await expect(api.hideProgramWindows('/a')).rejects.toMatch(/^Unexpected answer/);
  });

  it('checks the workspace fields of the records and the workspaces answer', async () => {
    const onSecond = win('1', 'a', '/usr/bin/a', { desktop: 1, desktop_name: 'Web' });
    const everywhere = win('2', 'b', '/usr/bin/b', { desktop: null });
    bridge(() => [onSecond, everywhere]);
    await expect(api.listWindows()).resolves.toEqual([onSecond, everywhere]);
    for (const wrong of [{ desktop: '1' }, { desktop: 1.5 }, { desktop_name: 3 }, { desktop: undefined }]) {
      bridge(() => [{ ...onSecond, ...wrong }]);
      await expect(api.listWindows(), JSON.stringify(wrong)).rejects.toMatch(/^Unexpected answer from list_windows/);
    }
    const invoke = bridge(() => ({ count: 4, current: 2, names: ['Mail', 'Web'] }));
    await expect(api.desktopWorkspaces()).resolves.toEqual({ count: 4, current: 2, names: ['Mail', 'Web'] });
    expect(invoke).toHaveBeenCalledWith('desktop_workspaces', undefined);
    bridge(() => ({ count: 0, current: null, names: [] }));
    await expect(api.desktopWorkspaces()).resolves.toEqual({ count: 0, current: null, names: [] });
    for (const wrong of [null, { count: 4, current: '2', names: [] }, { count: 4, current: 0, names: [1] }, { current: 0, names: [] }]) {
      bridge(() => wrong);
      await expect(api.desktopWorkspaces(), JSON.stringify(wrong)).rejects.toMatch(/^Unexpected answer from desktop_workspaces/);
    }
  });

  it('rejects with the native text unchanged', async () => {
    bridge(() => {
      throw '这个窗口已经关闭或隐藏。';
    });
    await expect(api.hideWindow('1')).rejects.toBe('这个窗口已经关闭或隐藏。');
  });

  it.each([-1, 101, 50.5, Number.NaN])('never sends opacity %s', async (value) => {
    const invoke = bridge(() => null);
    await expect(api.setWindowOpacity('1', value)).rejects.toMatch(/0 to 100/);
    expect(invoke).not.toHaveBeenCalled();
  });

  it('says so when there is no native side', async () => {
    await expect(api.listWindows()).rejects.toMatch(/window\.pavrin/);
  });

  it.each([
    ['text', 'text'],
    [new Error('boom'), 'boom'],
    [{ code: 3 }, '{"code":3}'],
    [undefined, 'undefined'],
  ])('errorText(%j)', (reason, text) => {
    expect(api.errorText(reason)).toBe(text);
  });
});
