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

  const details = {
    id: '1',
    wm_class: { instance: 'xcalc', class: 'XCalc' },
    window_type: 'normal',
    icon: null,
    app: { id: 'xcalc.desktop', name: 'Calculator', icon: 'data:image/png;base64,AAAA', matched_by: 'startup_wm_class' },
    display_name: 'Calculator',
  };
  const facts = {
    window_manager: { name: 'Openbox', client_list: true, iconify: true, always_on_top: true },
    compositing: false,
    wayland: false,
    shortcuts: { available: true, where: 'everywhere' },
  };

  // Each answer the page reads: the shapes the native side sends pass as they are, any other is
  // refused with the one sentence, down to a field deep inside.
  it.each([
    [
      'describe_windows',
      () => api.describeWindows(['1'], 32),
      [[details, { ...details, wm_class: null, icon: 'data:image/png;base64,AAAA', app: null, display_name: '' }], []],
      [
        { ids: ['1'] },
        [{ ...details, wm_class: { instance: 'xcalc' } }],
        [{ ...details, app: { ...details.app, icon: 3 } }],
        [{ ...details, window_type: null }],
        [details, null],
      ],
    ],
    [
      'desktop_facts',
      () => api.desktopFacts(),
      [facts, { ...facts, window_manager: { ...facts.window_manager, name: null }, shortcuts: { available: true, where: 'x11_focus' } }],
      [
        { window_manager: facts.window_manager },
        { ...facts, shortcuts: { available: true, where: 'wayland' } },
        { ...facts, window_manager: { ...facts.window_manager, iconify: 'yes' } },
        { ...facts, compositing: null },
        [facts],
      ],
    ],
    [
      'take_journal_report',
      () => api.takeJournalReport(),
      [{ replayedWindows: 3, journalProblem: null }, { replayedWindows: 0, journalProblem: '无法写入窗口变更记录：No space left on device' }],
      [{ replayedWindows: '3', journalProblem: null }, { replayedWindows: 0 }, null],
    ],
    ['global_shortcut.register', () => api.registerShortcut(['Super+F2'], () => undefined), [null], [true, 0, {}]],
    ['global_shortcut.unregister', () => api.unregisterShortcut(['Super+F2']), [null], [true, 0, {}]],
  ] as const)('%s: the answer\'s shape is checked', async (name, run, good, wrong) => {
    for (const answer of good) {
      bridge(() => answer);
      await expect(run(), JSON.stringify(answer)).resolves.toEqual(answer);
    }
    for (const answer of wrong) {
      bridge(() => answer);
      await expect(run(), JSON.stringify(answer)).rejects.toBe(`Unexpected answer from ${name}: ${api.errorText(answer)}`);
    }
  });

  it('tells a listener of an unexpected answer to a subscription', async () => {
    const failed = vi.fn();
    bridge((name) => (name === 'desktop_watch.listen' ? 1 : null));
    api.watchDesktopChanges(() => undefined, failed);
    await vi.waitFor(() => expect(failed).toHaveBeenCalledWith('Unexpected answer from desktop_watch.listen: 1'));

    for (const [answers, text] of [
      [{ 'event.listen': 'x' }, 'Unexpected answer from event.listen: x'],
      [{ 'event.listen': 1.5 }, 'Unexpected answer from event.listen: 1.5'],
      [{ 'event.listen': 4, 'tray.is_shown_by_host': 'yes' }, 'Unexpected answer from tray.is_shown_by_host: yes'],
    ] as const) {
      const hostFailed = vi.fn();
      const changed = vi.fn();
      bridge((name) => (answers as Record<string, unknown>)[name] ?? null);
      const stop = api.watchTrayHost(changed, hostFailed);
      await vi.waitFor(() => expect(hostFailed).toHaveBeenCalledWith(text));
      expect(changed).not.toHaveBeenCalled();
      stop();
    }
    const changed = vi.fn();
    bridge((name) => ({ 'event.listen': 4, 'tray.is_shown_by_host': false })[name] ?? null);
    api.watchTrayHost(changed, () => undefined);
    await vi.waitFor(() => expect(changed).toHaveBeenCalledWith(false));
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
