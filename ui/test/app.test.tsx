// The page as a whole against a scripted native side: what the user sees after each action.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ShortcutEvent } from '../src/api';
import { App } from '../src/components/App';
import { createFakeNative, type FakeNative, type FakeStart } from '../src/dev/fake-native';
import { win } from './fixtures';

let native: FakeNative;
let root: HTMLDivElement;

function installNative(windows: FakeStart[]) {
  native = createFakeNative(windows);
  window.pavrin = native.bridge;
}

const calls = (name: string) => native.calls.filter(([n]) => n === name).map(([, a]) => a);
const rowTitles = () => [...root.querySelectorAll('.row-title')].map((e) => e.textContent);
const button = (label: string) => {
  const found = [...root.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') === label || b.textContent === label);
  if (!found) throw new Error(`no button ${label}`);
  return found;
};

async function mount() {
  await act(async () => {
    render(<App />, root);
  });
  await vi.waitFor(() => expect(root.querySelector('.group, .empty:not(.is-loading)')).not.toBeNull());
}

function type(input: HTMLInputElement, value: string) {
  input.value = value;
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('lurvik.language', 'en');
  root = document.createElement('div');
  document.body.append(root);
  installNative([
    win('A1', 'Inbox — Thunderbird', '/usr/lib/thunderbird/thunderbird'),
    win('B2', 'notes.txt - gedit', '/usr/bin/gedit'),
    win('C3', 'todo.md - gedit', '/usr/bin/gedit'),
    win('D4', 'Remote desktop', '', { process_id: 0 }),
  ]);
});

afterEach(() => {
  render(null, root);
  root.remove();
  delete window.pavrin;
});

describe('page', () => {
  it('names groups by the installed application and groups windows without a process by class, hidden one by one', async () => {
    installNative([
      win('C1', 'Calculator', '', { process_id: 0 }),
      win('C2', 'Calculator', '', { process_id: 0 }),
      win('E1', 'notes.txt', '/usr/bin/mousepad'),
    ]);
    const icon = 'data:image/png;base64,AAAA';
    native.handlers.describe_windows = (args) =>
      (args.ids as string[]).map((id) => ({
        id,
        wm_class: id.startsWith('C') ? { instance: 'xcalc', class: 'XCalc' } : { instance: 'mousepad', class: 'Mousepad' },
        window_type: '',
        icon: id === 'C1' ? icon : null,
        app: id === 'E1' ? { id: 'org.xfce.mousepad.desktop', name: 'Mousepad', icon, matched_by: 'startup_wm_class' } : null,
        display_name: id === 'E1' ? 'Mousepad' : 'XCalc',
      }));
    await mount();
    await vi.waitFor(() =>
      expect([...root.querySelectorAll('.group-name > span:first-child')].map((h) => h.textContent)).toEqual(['Mousepad', 'XCalc']),
    );
    expect(root.querySelector('.group-path')?.textContent).toBe('/usr/bin/mousepad');
    expect(root.querySelectorAll('img.group-icon').length).toBe(2);
    expect(root.querySelectorAll('img.row-icon').length).toBe(2);
    // Windows and programs that offer no icon still show one.
    const rows = root.querySelectorAll('.row').length;
    expect(root.querySelectorAll('.row > img.row-icon, .row > .row-icon > svg').length).toBe(rows);
    expect(root.querySelectorAll('.group-head > img.group-icon, .group-head > .group-icon > svg').length).toBe(
      root.querySelectorAll('.group').length,
    );
    await act(() => button('Hide all windows of XCalc').click());
    await vi.waitFor(() => expect(calls('hide_window')).toEqual([{ id: 'C1' }, { id: 'C2' }]));
    expect(calls('hide_program_windows')).toEqual([]);
  });

  it('notes what the desktop cannot do where it matters', async () => {
    native.handlers.desktop_facts = () => ({
      window_manager: { name: 'Bare WM', client_list: true, iconify: false, always_on_top: false },
      compositing: false,
      wayland: true,
      shortcuts: { available: true, where: 'x11_focus' },
    });
    await mount();
    await vi.waitFor(() => expect(root.querySelector('[data-note="wayland"]')).not.toBeNull());
    expect(root.querySelector('[data-note="wayland"]')?.textContent).toContain('only X11 (XWayland) programs are shown');
    expect(root.querySelector('[data-note="no-compositor"]')?.textContent).toBe(
      'No compositing manager runs, so opacity changes have no visible effect.',
    );
    const hide = button('Hide window “Inbox — Thunderbird”') as HTMLButtonElement;
    expect(hide.disabled).toBe(true);
    expect(hide.title).toBe('The window manager Bare WM cannot minimise windows, so they cannot be hidden.');
    expect((root.querySelector('.row input[role="switch"]') as HTMLInputElement).disabled).toBe(true);
    expect(root.querySelector('[data-note="window-manager"]')?.textContent).toBe(
      'The window manager Bare WM cannot minimise windows, so they cannot be hidden. ' +
        'The window manager Bare WM does not support always on top.',
    );
    await act(() => button('Shortcuts').click());
    expect(root.querySelector('[data-note="shortcuts-where"]')?.textContent).toBe(
      'Under Wayland, shortcuts work only while an X11 window has the focus.',
    );
  });

  it('reads the desktop facts again on a refresh asked for, not on every listing', async () => {
    let compositing = false;
    native.handlers.desktop_facts = () => ({
      window_manager: { name: 'Openbox', client_list: true, iconify: true, always_on_top: true },
      compositing,
      wayland: false,
      shortcuts: { available: true, where: 'everywhere' },
    });
    await mount();
    await vi.waitFor(() => expect(root.querySelector('[data-note="no-compositor"]')).not.toBeNull());
    const asked = calls('desktop_facts').length;
    compositing = true;
    await act(() => button('Hide window “Inbox — Thunderbird”').click());
    await vi.waitFor(() => expect(rowTitles()).not.toContain('Inbox — Thunderbird'));
    expect(calls('desktop_facts').length).toBe(asked);
    await act(() => button('Refresh the lists (F5)').click());
    await vi.waitFor(() => expect(root.querySelector('[data-note="no-compositor"]')).toBeNull());
  });

  it('reads the desktop facts again when a hide is refused, so a window manager that ignores hiding gets its note', async () => {
    let ignored = false;
    native.handlers.desktop_facts = () => ({
      window_manager: { name: 'i3', client_list: true, iconify: !ignored, always_on_top: false },
      compositing: false,
      wayland: false,
      shortcuts: { available: true, where: 'everywhere' },
    });
    native.handlers.hide_window = () => {
      ignored = true;
      throw '窗口管理器没有执行隐藏请求，窗口仍然显示在屏幕上。';
    };
    await mount();
    await act(() => button('Hide window “Inbox — Thunderbird”').click());
    await vi.waitFor(() =>
      expect(root.textContent).toContain('The window manager did not carry out the request to hide; the window is still on the screen.'),
    );
    expect(rowTitles()).toContain('Inbox — Thunderbird');
    await vi.waitFor(() => expect((button('Hide window “notes.txt - gedit”') as HTMLButtonElement).disabled).toBe(true));
    expect(root.querySelector('[data-note="window-manager"]')?.textContent).toContain(
      'The window manager i3 cannot minimise windows, so they cannot be hidden.',
    );
  });

  it('groups windows under program names with the full path on hover, unknown last', async () => {
    await mount();
    const names = [...root.querySelectorAll('.group-name > span:first-child')];
    expect(names.map((h) => h.textContent)).toEqual(['gedit', 'thunderbird', 'Unknown program']);
    expect(root.querySelector('.group-name')?.getAttribute('title')).toBe('/usr/bin/gedit');
    expect(root.querySelector('.group-path')?.textContent).toBe('/usr/bin/gedit');
    expect([...root.querySelectorAll('.count')].map((c) => c.textContent)).toEqual(['2 windows', '1 window', '1 window']);
    expect(root.textContent).toContain('PID unknown');
    expect(document.activeElement).toBe(root.querySelector('.search-input'));
  });

  it.each([
    ['windows', 'ArrowRight', 'hidden'],
    ['windows', 'ArrowLeft', 'shortcuts'],
    ['shortcuts', 'ArrowRight', 'windows'],
    ['hidden', 'Home', 'windows'],
    ['windows', 'End', 'shortcuts'],
    ['hidden', 'ArrowDown', 'hidden'],
  ])('goes from the %s tab with %s to the %s tab, the focus with it', async (from, key, to) => {
    await mount();
    const tab = (id: string) => root.querySelector<HTMLButtonElement>(`#tab-${id}`)!;
    await act(() => tab(from).click());
    tab(from).focus();
    let kept = true;
    await act(() => {
      kept = tab(from).dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
    });
    expect(kept).toBe(from === to);
    expect(tab(to).getAttribute('aria-selected')).toBe('true');
    expect(document.activeElement).toBe(tab(to));
    expect(root.querySelector('[role="tabpanel"]')?.id).toBe(`panel-${to}`);
  });

  it('filters as the user types and finds the field with Ctrl+F', async () => {
    await mount();
    const search = root.querySelector<HTMLInputElement>('.search-input')!;
    await act(() => type(search, 'GEDIT todo'));
    expect(rowTitles()).toEqual(['todo.md - gedit']);
    await act(() => type(search, 'zzz'));
    expect(root.textContent).toContain('No window matches “zzz”.');
    search.blur();
    await act(async () => {
      window.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyF', key: 'f', ctrlKey: true }));
      await new Promise<void>((r) => requestAnimationFrame(() => r()));
    });
    expect(document.activeElement).toBe(search);
  });

  it('finds windows by what their rows and groups show, Chinese by pinyin through the native side', async () => {
    installNative([
      win('L1', '日志 viewer', '/usr/bin/less'),
      win('C1', 'Calculator', '', { process_id: 0, wm_class: { instance: 'xcalc', class: 'XCalc' } }),
      win('E1', 'notes.txt', '/usr/bin/mousepad'),
      win('R1', 'Café résumé', '/usr/bin/abiword'),
    ]);
    native.handlers.describe_windows = (args) =>
      (args.ids as string[]).map((id) => ({
        id,
        wm_class: native.window(id).wm_class,
        window_type: 'normal',
        icon: null,
        app: id === 'E1' ? { id: 'org.xfce.mousepad.desktop', name: 'Text Editor', icon: null, matched_by: 'desktop_id' } : null,
        display_name: '',
      }));
    await mount();
    await vi.waitFor(() => expect(root.textContent).toContain('Text Editor'));
    // Nothing is asked before the user searches.
    expect(calls('search_forms')).toEqual([]);
    const search = root.querySelector<HTMLInputElement>('.search-input')!;
    const cases: Array<[string, string[]]> = [
      ['rizhi', ['日志 viewer']],
      ['rz', ['日志 viewer']],
      ['xcalc', ['Calculator']],
      ['text editor', ['notes.txt']],
      ['cafe', ['Café résumé']],
    ];
    for (const [query, titles] of cases) {
      await act(() => type(search, query));
      await vi.waitFor(() => expect(rowTitles()).toEqual(titles));
    }
    // Only texts beyond ASCII were asked about, each once however often the list was searched.
    const asked = calls('search_forms').flatMap((a) => a!.texts as string[]);
    expect(asked.sort()).toEqual(['Café résumé', '日志 viewer']);
  });

  it('keeps a program hidden as a whole in its place with one Undo for its windows', async () => {
    native.window('A1').hidden = true;
    await mount();
    await act(() => button('Hide all windows of gedit').click());
    await vi.waitFor(() => expect(calls('hide_program_windows')).toEqual([{ programPath: '/usr/bin/gedit' }]));
    await vi.waitFor(() => expect(root.querySelectorAll('[data-lingering]').length).toBe(2));
    const heading = [...root.querySelectorAll('.group')].find((g) => g.querySelector('.group-name')?.textContent?.startsWith('gedit'));
    expect(heading?.querySelector('.group-actions')?.textContent).toBe('HiddenUndo');
    await act(() => button('Undo hiding all windows of gedit').click());
    // Only what this Hide all hid comes back, one by one, and the page's window then returns to the front.
    await vi.waitFor(() => expect(calls('restore_hidden_window')).toEqual([{ id: 'B2' }, { id: 'C3' }]));
    expect(calls('show_program_windows')).toEqual([]);
    await vi.waitFor(() => expect(calls('window.set_focus')).toHaveLength(1));
    await vi.waitFor(() => expect(rowTitles()).toEqual(['notes.txt - gedit', 'todo.md - gedit', 'Remote desktop']));
    expect(native.window('A1').hidden).toBe(true);
  });

  it('brings its own window back to the front after restoring many windows, not after one', async () => {
    installNative([
      win('E5', 'Budget.ods', '/usr/bin/soffice', { hidden: true }),
      win('F6', 'Letter.odt', '/usr/bin/soffice', { hidden: true }),
      win('G7', 'Inbox', '/usr/lib/thunderbird/thunderbird', { hidden: true }),
      win('H8', 'Calculator', '', { process_id: 0, hidden: true }),
    ]);
    await mount();
    await act(() => root.querySelector<HTMLButtonElement>('#tab-hidden')!.click());
    await act(() => button('Restore window “Inbox”').click());
    await vi.waitFor(() => expect(calls('restore_hidden_window')).toEqual([{ id: 'G7' }]));
    await vi.waitFor(() => expect(rowTitles()).not.toContain('Inbox'));
    expect(calls('window.set_focus')).toEqual([]);
    await act(() => button('Show all windows of soffice').click());
    await vi.waitFor(() => expect(calls('window.set_focus')).toHaveLength(1));
    const order = native.calls.map(([name]) => name);
    expect(order.indexOf('window.set_focus')).toBeGreaterThan(order.indexOf('show_program_windows'));
    await act(() => button('Restore everything').click());
    await vi.waitFor(() => expect(calls('restore_hidden_window')).toEqual([{ id: 'G7' }, { id: 'H8' }]));
    await vi.waitFor(() => expect(calls('window.set_focus')).toHaveLength(2));
    const names = native.calls.map(([name]) => name);
    expect(names.lastIndexOf('window.set_focus')).toBeGreaterThan(names.lastIndexOf('restore_hidden_window'));
  });

  it('selects all with Ctrl+A only inside a text field', async () => {
    await mount();
    const press = (target: EventTarget) => {
      const event = new KeyboardEvent('keydown', { code: 'KeyA', key: 'a', ctrlKey: true, bubbles: true, cancelable: true });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(press(document.body)).toBe(true);
    expect(press(button('Hide window “Inbox — Thunderbird”'))).toBe(true);
    expect(press(root.querySelector('.search-input')!)).toBe(false);
  });

  it('keeps a hidden row in its place with Undo until the pointer leaves the list', async () => {
    await mount();
    const before = [...root.querySelectorAll('.row')].map((r) => r.textContent?.slice(0, 12));
    await act(() => button('Hide window “notes.txt - gedit”').click());
    await vi.waitFor(() => expect(root.querySelector('[data-lingering]')).not.toBeNull());
    const rows = [...root.querySelectorAll('.row')];
    expect(rows.length).toBe(before.length);
    expect(rows.findIndex((r) => r.hasAttribute('data-lingering'))).toBe(
      before.findIndex((text) => text?.startsWith('notes.txt')),
    );
    expect(root.querySelector('[data-lingering]')?.textContent).toContain('Hidden');

    await act(() => button('Undo hiding “notes.txt - gedit”').click());
    await vi.waitFor(() => expect(calls('restore_hidden_window')).toEqual([{ id: 'B2' }]));

    await act(() => button('Hide window “Inbox — Thunderbird”').click());
    await vi.waitFor(() => expect(calls('list_windows').length).toBeGreaterThan(3));
    expect(root.querySelector('[data-lingering]')?.textContent).toContain('Inbox');
    await vi.waitFor(() => expect(root.querySelector('[data-lingering]')).not.toBeNull());
    await act(() => {
      root.querySelector('.scroll')!.dispatchEvent(new MouseEvent('mouseleave', { bubbles: false }));
    });
    await vi.waitFor(() => expect(root.querySelector('[data-lingering]')).toBeNull());
  });

  it('takes a hidden row out at once and brings it back with the native text when hiding fails', async () => {
    const hiding = native.hold('hide_window');
    await mount();
    await act(() => button('Hide window “notes.txt - gedit”').click());
    expect(rowTitles()).not.toContain('notes.txt - gedit');
    expect(calls('hide_window')).toEqual([{ id: 'B2' }]);
    await act(async () => hiding.fail('所选窗口已经关闭，请刷新列表。'));
    await vi.waitFor(() => expect(rowTitles()).toContain('notes.txt - gedit'));
    expect(root.querySelector('.row .note-error')?.textContent).toBe('The selected window has closed; refresh the list.');

    await act(() => button('Hide window “notes.txt - gedit”').click());
    await act(async () => hiding.answer());
    await vi.waitFor(() => expect(root.querySelector('#tab-hidden .tab-count')?.textContent).toBe('1'));
    expect(rowTitles()).not.toContain('notes.txt - gedit');
    expect(root.querySelector('.note-error')).toBeNull();
  });

  it('hides all windows of a program, also those the search leaves out, and says when fewer went', async () => {
    const hiding = native.hold('hide_program_windows');
    await mount();
    const search = root.querySelector<HTMLInputElement>('.search-input')!;
    await act(() => type(search, 'todo'));
    await act(() => button('Hide all windows of gedit').click());
    expect(calls('hide_program_windows')).toEqual([{ programPath: '/usr/bin/gedit' }]);
    await act(() => type(search, ''));
    expect(rowTitles()).toEqual(['Inbox — Thunderbird', 'Remote desktop']);

    // One of the two could not be iconified: it stays listed and the shortfall is said.
    await act(async () =>
      hiding.answer(() => {
        native.window('C3').hidden = true;
        return 1;
      }),
    );
    await vi.waitFor(() => expect(root.textContent).toContain('Only 1 of 2 windows were hidden.'));
    await vi.waitFor(() => expect(rowTitles()).toEqual(['notes.txt - gedit', 'Inbox — Thunderbird', 'Remote desktop']));
  });

  it('restores hidden windows one by one and per program', async () => {
    installNative([
      win('E5', 'Budget.ods', '/usr/bin/soffice', { hidden: true }),
      win('F6', 'Letter.odt', '/usr/bin/soffice', { hidden: true }),
      win('G7', 'Inbox', '/usr/lib/thunderbird/thunderbird', { hidden: true }),
    ]);
    native.handlers.restore_hidden_window = () => {
      throw '这个窗口不在隐藏列表中。';
    };
    await mount();
    await act(() => root.querySelector<HTMLButtonElement>('#tab-hidden')!.click());
    expect(rowTitles()).toEqual(['Budget.ods', 'Letter.odt', 'Inbox']);
    await act(() => button('Restore window “Inbox”').click());
    await vi.waitFor(() => expect(root.querySelector('.note-error')?.textContent).toBe('This window is not in the hidden list.'));
    expect(calls('restore_hidden_window')).toEqual([{ id: 'G7' }]);
    await act(() => button('Show all windows of soffice').click());
    expect(calls('show_program_windows')).toEqual([{ programPath: '/usr/bin/soffice' }]);
    expect(rowTitles()).toEqual(['Inbox']);
    native.calls = [];
    await act(() => button('Restore everything').click());
    expect(calls('show_program_windows')).toEqual([{ programPath: '/usr/lib/thunderbird/thunderbird' }]);
  });

  it('shows the workspace of each window when there are several, and lists only the current one on request', async () => {
    native = createFakeNative(
      [
        win('A1', 'Inbox — Thunderbird', '/usr/lib/thunderbird/thunderbird', { desktop: 0 }),
        win('B2', 'notes.txt - gedit', '/usr/bin/gedit', { desktop: 2 }),
        win('C3', 'Clock', '/usr/bin/xclock', { desktop: null }),
        win('D4', 'Release notes - Firefox', '/usr/bin/firefox', { desktop: 1 }),
      ],
      { workspaces: { count: 4, current: 0, names: ['Mail', 'Web', ''] } },
    );
    window.pavrin = native.bridge;
    await mount();
    const badges = () =>
      Object.fromEntries(
        [...root.querySelectorAll('.row')].map((row) => {
          const badge = row.querySelector('.workspace-badge');
          return [row.querySelector('.row-title')?.textContent, badge && `${badge.textContent} ${badge.getAttribute('title')}`];
        }),
      );
    await vi.waitFor(() => expect(root.querySelector('.workspace-badge')).not.toBeNull());
    // On every workspace: no badge; an unnamed workspace by its number alone.
    expect(badges()).toEqual({
      'Inbox — Thunderbird': '1 Workspace 1: Mail',
      'notes.txt - gedit': '3 Workspace 3',
      Clock: null,
      'Release notes - Firefox': '2 Workspace 2: Web',
    });
    expect(root.querySelector('.workspace-badge.is-current')?.textContent).toBe('1');

    const onlyHere = root.querySelector<HTMLInputElement>('[data-filter="current-workspace"]')!;
    await act(() => onlyHere.click());
    expect(rowTitles().sort()).toEqual(['Clock', 'Inbox — Thunderbird']);
    // The user switches workspace; the next listing follows.
    native.workspaces.current = 2;
    await act(() => button('Refresh the lists (F5)').click());
    await vi.waitFor(() => expect(rowTitles().sort()).toEqual(['Clock', 'notes.txt - gedit']));
    native.workspaces.current = 3;
    await act(() => button('Refresh the lists (F5)').click());
    await vi.waitFor(() => expect(rowTitles()).toEqual(['Clock']));
    native.window('C3').hidden = true;
    await act(() => button('Refresh the lists (F5)').click());
    await vi.waitFor(() => expect(root.textContent).toContain('No windows on this workspace.'));

    // A hidden window keeps the workspace it was hidden from, and comes to the user's when restored.
    await act(() => onlyHere.click());
    await act(() => button('Hide window “Release notes - Firefox”').click());
    await act(() => root.querySelector<HTMLButtonElement>('#tab-hidden')!.click());
    await vi.waitFor(() => expect(rowTitles()).toContain('Release notes - Firefox'));
    expect(badges()['Release notes - Firefox']).toBe('2 Workspace 2: Web');
    await act(() => button('Restore window “Release notes - Firefox”').click());
    await act(() => root.querySelector<HTMLButtonElement>('#tab-windows')!.click());
    await vi.waitFor(() => expect(badges()['Release notes - Firefox']).toBe('4 Workspace 4'));

    // One workspace: nothing to tell, nothing to filter.
    native.workspaces.count = 1;
    native.workspaces.current = 0;
    await act(() => button('Refresh the lists (F5)').click());
    await vi.waitFor(() => expect(root.querySelector('[data-filter="current-workspace"]')).toBeNull());
    expect(root.querySelector('.workspace-badge')).toBeNull();
  });

  it('asks before a nearly invisible opacity and offers the restore once changed', async () => {
    await mount();
    const slider = root.querySelector<HTMLInputElement>('input[type=range]')!;
    await act(() => type(slider, '40'));
    await vi.waitFor(() => expect(calls('set_window_opacity')).toEqual([{ id: 'B2', opacity: 40 }]));
    const restore = button('Restore the original opacity of “notes.txt - gedit”');
    await vi.waitFor(() => expect(restore.style.visibility).toBe('visible'));

    await act(() => type(slider, '5'));
    expect(root.textContent).toContain('At 5% the window is almost invisible. Apply anyway?');
    expect(calls('set_window_opacity')).toHaveLength(1);
    await act(() => button('Cancel').click());
    expect(slider.value).toBe('40');
    await act(() => type(slider, '3'));
    await act(() => button('Apply anyway').click());
    await vi.waitFor(() => expect(calls('set_window_opacity')).toEqual([{ id: 'B2', opacity: 40 }, { id: 'B2', opacity: 3 }]));

    const listed = calls('list_windows').length;
    await act(() => restore.click());
    await vi.waitFor(() => expect(restore.style.visibility).toBe('hidden'));
    expect(calls('restore_window_opacity')).toEqual([{ id: 'B2' }]);
    expect(slider.value).toBe('100');
    await vi.waitFor(() => expect(calls('list_windows').length).toBeGreaterThan(listed));
  });

  it('switches always-on-top and undoes the switch when the native side refuses', async () => {
    native.handlers.set_window_topmost = ({ topmost }) => {
      if (topmost) throw 'X11 请求失败';
      return null;
    };
    await mount();
    const toggle = root.querySelector<HTMLInputElement>('input[role=switch]')!;
    toggle.checked = true;
    await act(() => void toggle.dispatchEvent(new Event('change', { bubbles: true })));
    await vi.waitFor(() => expect(root.querySelector('.note-error')?.textContent).toBe('X11 请求失败'));
    expect(toggle.checked).toBe(false);
    expect(calls('set_window_topmost')).toEqual([{ id: 'B2', topmost: true }]);
  });

  it('switches language, remembers it and relabels the tray', async () => {
    await mount();
    expect(calls('set_tray_locale')).toEqual([{ showLabel: 'Show main window', quitLabel: 'Quit', tooltip: 'Lurvik' }]);
    const select = root.querySelector<HTMLSelectElement>('select.language')!;
    select.value = 'zh';
    await act(() => void select.dispatchEvent(new Event('change', { bubbles: true })));
    expect(localStorage.getItem('lurvik.language')).toBe('zh');
    expect(document.documentElement.lang).toBe('zh-CN');
    expect(root.querySelector('#tab-windows')?.textContent).toContain('窗口');
    await vi.waitFor(() =>
      expect(calls('set_tray_locale').slice(-1)[0]).toEqual({ showLabel: '显示主窗口', quitLabel: '退出程序', tooltip: 'Lurvik' }),
    );
  });

  it('shows a refused tray relabel beside the language switch', async () => {
    native.handlers.set_tray_locale = () => {
      throw '系统托盘不可用';
    };
    await mount();
    await vi.waitFor(() => expect(root.querySelector('.notices .note-error')?.textContent).toBe('The system tray is not available'));
  });

  it('tells once, in the page language, how many windows were put back after an unexpected stop', async () => {
    let reports = 0;
    native.handlers.take_journal_report = () => ({ replayedWindows: reports++ === 0 ? 3 : 0, journalProblem: null });
    await mount();
    const notice = () => root.querySelector('.notices .note-info .note-text')?.textContent;
    await vi.waitFor(() =>
      expect(notice()).toBe('Lurvik stopped unexpectedly last time; the 3 windows it had changed were put back as they were.'),
    );
    const select = root.querySelector<HTMLSelectElement>('select.language')!;
    select.value = 'zh';
    await act(() => void select.dispatchEvent(new Event('change', { bubbles: true })));
    expect(notice()).toBe('Lurvik 上次意外退出，已把它改过的 3 个窗口恢复原样。');
    await act(() => void button('关闭提示').click());
    expect(notice()).toBeUndefined();
  });

  it('says that protection against unexpected stops is off, and why', async () => {
    native.handlers.take_journal_report = () => ({
      replayedWindows: 0,
      journalProblem: '无法写入窗口变更记录："/run/user/1000/x" is not a directory of ours',
    });
    await mount();
    await vi.waitFor(() =>
      expect(root.querySelector('.notices .note-error')?.textContent).toBe(
        'Protection against unexpected stops is off: if Lurvik stops unexpectedly, the windows it changed will not be put back at the next start. Reason: 无法写入窗口变更记录："/run/user/1000/x" is not a directory of ours',
      ),
    );
  });

  it('keeps the refresh button turning until a list asked for after the press is in', async () => {
    await mount();
    const listing = native.hold('list_windows');
    await act(() => void window.dispatchEvent(new Event('focus')));
    expect(listing.waiting).toBe(1);
    const refresh = button('Refresh the lists (F5)');
    await act(() => refresh.click());
    await act(async () => listing.answer());
    await vi.waitFor(() => expect(listing.waiting).toBe(1));
    expect(refresh.classList).toContain('is-spinning');
    await act(async () => listing.answer());
    await vi.waitFor(() => expect(refresh.classList).not.toContain('is-spinning'));
  });

  it('refreshes on F5', async () => {
    await mount();
    const before = calls('list_windows').length;
    await act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { key: 'F5', code: 'F5' })));
    await vi.waitFor(() => expect(calls('list_windows').length).toBe(before + 1));
  });
});

describe('without a tray host', () => {
  const note = () => root.querySelector('[data-note="tray-host"]');
  const hostEvent = (id: string, shown: boolean) =>
    act(() => native.emit('pavrin://tray-host', { id, shown }));

  it('notes the missing host in the page language and follows hosts as they come and go', async () => {
    native.trayShown = false;
    await mount();
    await vi.waitFor(() => expect(note()).not.toBeNull());
    expect(note()?.textContent).toContain('closing the window minimises it to the task bar');
    expect(note()?.textContent).toContain('gnome-shell-extension-appindicator');
    await hostEvent('main-tray', true);
    expect(note()).toBeNull();
    // Another tray's host says nothing about the program's icon.
    await hostEvent('page-tray', false);
    expect(note()).toBeNull();
    await hostEvent('main-tray', false);
    expect(note()).not.toBeNull();
    const chooser = root.querySelector<HTMLSelectElement>('select.language')!;
    chooser.value = 'zh';
    await act(() => {
      chooser.dispatchEvent(new Event('change', { bubbles: true }));
    });
    expect(note()?.textContent).toContain('关闭窗口会把它最小化到任务栏');
  });

  it('says nothing while a host shows the icon, and stops listening when the page goes', async () => {
    await mount();
    await vi.waitFor(() => expect(calls('tray.is_shown_by_host')).toEqual([{ id: 'main-tray' }]));
    expect(note()).toBeNull();
    const [listen] = calls('event.listen');
    expect(listen?.event).toBe('pavrin://tray-host');
    render(null, root);
    await vi.waitFor(() => expect(calls('event.unlisten')).toEqual([{ event: 'pavrin://tray-host', eventId: 1 }]));
  });

  it('offers Quit with or without a host, and shows a refused quit', async () => {
    for (const shown of [true, false]) {
      native.trayShown = shown;
      await mount();
      await act(() => button('Quit').click());
      await vi.waitFor(() => expect(native.quitAsked).toBe(true));
      expect(calls('quit')).toEqual([undefined]);
      render(null, root);
      native.quitAsked = false;
      native.calls = [];
    }
    // A native side that does not know the command.
    native.handlers.quit = () => {
      throw 'Command quit not found';
    };
    await mount();
    await act(() => button('Quit').click());
    await vi.waitFor(() => expect(root.querySelector('.note-error')?.textContent).toContain('Command quit not found'));
  });
});

describe('program shortcuts', () => {
  const registered = () => {
    const args = calls('global_shortcut.register').slice(-1)[0] as { shortcuts: string[]; handler: (e: ShortcutEvent) => void };
    return args;
  };

  it('registers saved shortcuts at start and toggles the program with each press', async () => {
    localStorage.setItem('lurvik.shortcuts', JSON.stringify([{ programPath: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyG' }]));
    await mount();
    await vi.waitFor(() => expect(calls('global_shortcut.register')).toHaveLength(1));
    const { shortcuts, handler } = registered();
    expect(shortcuts).toEqual(['Control+Alt+KeyG']);

    await act(async () => handler({ shortcut: 'control+alt+KeyG', id: 1, state: 'Pressed' }));
    await vi.waitFor(() => expect(calls('hide_program_windows')).toEqual([{ programPath: '/usr/bin/gedit' }]));
    await act(async () => handler({ shortcut: 'control+alt+KeyG', id: 1, state: 'Released' }));

    await act(async () => handler({ shortcut: 'control+alt+KeyG', id: 1, state: 'Pressed' }));
    await vi.waitFor(() => expect(calls('show_program_windows')).toEqual([{ programPath: '/usr/bin/gedit' }]));
    expect(calls('hide_program_windows')).toHaveLength(1);

    await act(() => root.querySelector<HTMLButtonElement>('#tab-shortcuts')!.click());
    await vi.waitFor(() => expect(root.textContent).toContain('Showed 2 windows'));
    expect(root.querySelector('.badge')?.textContent).toBe('Active');
  });

  it('captures keys for a program, saves the shortcut and shows a refused grab beside it', async () => {
    native.handlers['global_shortcut.register'] = () => {
      throw 'failed to grab Super+F2';
    };
    await mount();
    await act(() => button('Set a shortcut for gedit').click());
    await act(() => new Promise<void>((r) => requestAnimationFrame(() => r())));
    const capture = root.querySelector<HTMLInputElement>('#shortcut-keys')!;
    expect(document.activeElement).toBe(capture);
    expect(root.querySelector<HTMLSelectElement>('#shortcut-program')!.value).toBe('/usr/bin/gedit');

    await act(() => void capture.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyQ', key: 'q', bubbles: true })));
    expect(root.textContent).toContain('Include Ctrl, Alt or Super');
    await act(() => void capture.dispatchEvent(new KeyboardEvent('keydown', { code: 'F2', key: 'F2', metaKey: true, bubbles: true })));
    expect(capture.value).toBe('Super + F2');

    await act(() => button('Add').click());
    await vi.waitFor(() => expect(root.querySelector('.shortcut-list .note-error')?.textContent).toBe('failed to grab Super+F2'));
    expect(registered().shortcuts).toEqual(['Super+F2']);
    expect(JSON.parse(localStorage.getItem('lurvik.shortcuts')!)).toEqual([{ programPath: '/usr/bin/gedit', accelerator: 'Super+F2' }]);
    expect(root.querySelector('.badge')?.textContent).toBe('Not active');
  });

  it('refuses keys that another program already has', async () => {
    localStorage.setItem('lurvik.shortcuts', JSON.stringify([{ programPath: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyG' }]));
    await mount();
    await act(() => root.querySelector<HTMLButtonElement>('#tab-shortcuts')!.click());
    const select = root.querySelector<HTMLSelectElement>('#shortcut-program')!;
    select.value = '/usr/lib/thunderbird/thunderbird';
    await act(() => void select.dispatchEvent(new Event('change', { bubbles: true })));
    const capture = root.querySelector<HTMLInputElement>('#shortcut-keys')!;
    await act(() =>
      void capture.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyG', key: 'g', ctrlKey: true, altKey: true, bubbles: true })),
    );
    expect(root.textContent).toContain('Ctrl + Alt + G is already assigned to gedit.');
    expect(button('Add').disabled).toBe(true);
  });

  it('gives a window class a shortcut from its group and toggles its windows one by one', async () => {
    const calc = { instance: 'xcalc', class: 'XCalc' };
    installNative([
      win('C1', 'Calculator', '', { process_id: 0, wm_class: calc }),
      win('C2', 'Calculator', '', { process_id: 0, wm_class: calc }),
      win('X1', 'xeyes', '', { process_id: 0, wm_class: { instance: 'xeyes', class: 'XEyes' } }),
      win('B2', 'notes.txt - gedit', '/usr/bin/gedit'),
    ]);
    await mount();
    // The class heading comes with the windows' details, which may follow the first listing.
    await vi.waitFor(() => button('Set a shortcut for XCalc'));
    await act(() => button('Set a shortcut for XCalc').click());
    const select = root.querySelector<HTMLSelectElement>('#shortcut-program')!;
    expect(select.value).toBe('class:XCalc');
    expect([...select.options].map((o) => o.textContent)).toEqual(['Choose a program…', 'gedit', 'XCalc', 'XEyes']);
    const capture = root.querySelector<HTMLInputElement>('#shortcut-keys')!;
    await act(() =>
      void capture.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyC', key: 'c', ctrlKey: true, altKey: true, bubbles: true })),
    );
    await act(() => button('Add').click());
    await vi.waitFor(() => expect(root.querySelector('.badge')?.textContent).toBe('Active'));
    expect(JSON.parse(localStorage.getItem('lurvik.shortcuts')!)).toEqual([{ windowClass: 'XCalc', accelerator: 'Control+Alt+KeyC' }]);
    expect(root.querySelector('.shortcut-list .row-title')?.textContent).toBe('XCalc');
    expect(root.querySelector('.shortcut-list .row-meta')?.textContent).toBe('Window class XCalc');

    // The same keys for another program are refused with the class group's name.
    select.value = '/usr/bin/gedit';
    await act(() => void select.dispatchEvent(new Event('change', { bubbles: true })));
    await act(() =>
      void capture.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyC', key: 'c', ctrlKey: true, altKey: true, bubbles: true })),
    );
    expect(root.textContent).toContain('Ctrl + Alt + C is already assigned to XCalc.');

    const { handler } = registered();
    await act(async () => handler({ shortcut: 'control+alt+KeyC', id: 1, state: 'Pressed' }));
    await vi.waitFor(() => expect(calls('hide_window')).toEqual([{ id: 'C1' }, { id: 'C2' }]));
    expect(native.windows.filter((w) => w.hidden).map((w) => w.id)).toEqual(['C1', 'C2']);
    await act(async () => handler({ shortcut: 'control+alt+KeyC', id: 1, state: 'Released' }));
    await vi.waitFor(() => expect(root.textContent).toContain('Hid 2 windows'));

    await act(async () => handler({ shortcut: 'control+alt+KeyC', id: 1, state: 'Pressed' }));
    await vi.waitFor(() => expect(calls('restore_hidden_window')).toEqual([{ id: 'C1' }, { id: 'C2' }]));
    expect(native.windows.filter((w) => w.hidden)).toEqual([]);
    await vi.waitFor(() => expect(root.textContent).toContain('Showed 2 windows'));
    expect(calls('hide_program_windows')).toEqual([]);
    expect(calls('show_program_windows')).toEqual([]);
  });

  it('loads a saved class shortcut, names it after the class and removes it', async () => {
    localStorage.setItem('lurvik.shortcuts', JSON.stringify([
      { programPath: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyG' },
      { windowClass: 'XCalc', accelerator: 'Control+Alt+KeyC' },
    ]));
    await mount();
    await act(() => root.querySelector<HTMLButtonElement>('#tab-shortcuts')!.click());
    await vi.waitFor(() => expect([...root.querySelectorAll('.badge')].map((b) => b.textContent)).toEqual(['Active', 'Active']));
    expect([...root.querySelectorAll('.shortcut-list .row-title')].map((e) => e.textContent)).toEqual(['gedit', 'XCalc']);
    await act(() => button('Remove the shortcut Ctrl + Alt + C of XCalc').click());
    await vi.waitFor(() => expect(root.querySelectorAll('.shortcut-list .row').length).toBe(1));
    expect(JSON.parse(localStorage.getItem('lurvik.shortcuts')!)).toEqual([{ programPath: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyG' }]);
  });

  const press = (capture: HTMLInputElement, init: KeyboardEventInit) =>
    act(() => void capture.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, ...init })));
  const rowShown = () => {
    const row = root.querySelector('.shortcut-list .row')!;
    return {
      keys: [...row.querySelectorAll('kbd')].map((k) => k.textContent),
      badges: [...row.querySelectorAll('.badge')].map((b) => b.textContent),
      notes: [...row.querySelectorAll('.note-text')].map((n) => n.textContent),
    };
  };

  it('holds the keyboard while the recorder listens, and lets go after one press, on Escape and on leaving', async () => {
    await mount();
    await act(() => root.querySelector<HTMLButtonElement>('#tab-shortcuts')!.click());
    const capture = root.querySelector<HTMLInputElement>('#shortcut-keys')!;
    const holds = () => native.calls.map(([name]) => name).filter((name) => name.endsWith('_keyboard'));
    await act(() => capture.focus());
    await vi.waitFor(() => expect(capture.dataset.keyboard).toBe('held'));
    await press(capture, { code: 'ControlLeft', key: 'Control', ctrlKey: true });
    expect(holds()).toEqual(['global_shortcut.hold_keyboard']);
    await press(capture, { code: 'KeyK', key: 'k', ctrlKey: true });
    expect(holds()).toEqual(['global_shortcut.hold_keyboard', 'global_shortcut.release_keyboard']);
    expect(capture.dataset.keyboard).toBeUndefined();
    expect(capture.value).toBe('Ctrl + K');

    await act(() => void capture.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    await press(capture, { code: 'Escape', key: 'Escape' });
    await act(() => void capture.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    await act(() => capture.blur());
    expect(holds()).toEqual([
      'global_shortcut.hold_keyboard', 'global_shortcut.release_keyboard',
      'global_shortcut.hold_keyboard', 'global_shortcut.release_keyboard',
      'global_shortcut.hold_keyboard', 'global_shortcut.release_keyboard',
    ]);

    // The focus coming back with the window is no new wish to record: the user's shortcuts stay live.
    await act(() => {
      window.dispatchEvent(new FocusEvent('focus'));
      capture.dispatchEvent(new FocusEvent('focus'));
    });
    expect(holds()).toHaveLength(6);
  });

  it('says at once that recorded keys are taken, keeps the working shortcut and lets the new one take over once free', async () => {
    localStorage.setItem('lurvik.shortcuts', JSON.stringify([{ programPath: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyY' }]));
    native.takenShortcuts.add('Control+Alt+KeyU');
    await mount();
    await act(() => root.querySelector<HTMLButtonElement>('#tab-shortcuts')!.click());
    const select = root.querySelector<HTMLSelectElement>('#shortcut-program')!;
    select.value = '/usr/bin/gedit';
    await act(() => void select.dispatchEvent(new Event('change', { bubbles: true })));
    const capture = root.querySelector<HTMLInputElement>('#shortcut-keys')!;
    await press(capture, { code: 'KeyU', key: 'u', ctrlKey: true, altKey: true });
    const taken = 'Cannot register the shortcut “Ctrl + Alt + U”: another X program already uses this key combination.';
    await vi.waitFor(() => expect(root.querySelector('[data-note="shortcut-taken"]')?.textContent).toBe(taken));
    expect(native.registeredShortcuts).toEqual(new Set(['Control+Alt+KeyY']));

    await act(() => button('Add').click());
    await vi.waitFor(() => expect(rowShown().badges).toEqual(['Active', 'Not active']));
    expect(rowShown()).toEqual({
      keys: ['Ctrl + Alt + Y', 'Ctrl + Alt + U'],
      badges: ['Active', 'Not active'],
      notes: [
        taken,
        'Ctrl + Alt + U is not active yet, so Ctrl + Alt + Y stays in effect. Lurvik tries Ctrl + Alt + U again when its window is shown or focused, or when you click this row.',
      ],
    });
    expect(root.textContent).not.toMatch(/control\+alt|KeyU/);
    expect(native.registeredShortcuts).toEqual(new Set(['Control+Alt+KeyY']));
    expect(JSON.parse(localStorage.getItem('lurvik.shortcuts')!)).toEqual([
      { programPath: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyY', waiting: 'Control+Alt+KeyU' },
    ]);

    // Still held: a click tries again and changes nothing.
    await act(() => root.querySelector<HTMLElement>('.shortcut-list .row-title')!.click());
    await vi.waitFor(() => expect(calls('global_shortcut.register').filter((a) => (a as { shortcuts: string[] }).shortcuts[0] === 'Control+Alt+KeyU')).toHaveLength(3));
    await vi.waitFor(() => expect(rowShown().badges).toEqual(['Active', 'Not active']));

    native.takenShortcuts.delete('Control+Alt+KeyU');
    await act(() => root.querySelector<HTMLElement>('.shortcut-list .row-title')!.click());
    await vi.waitFor(() => expect(rowShown().keys).toEqual(['Ctrl + Alt + U']));
    expect(rowShown()).toEqual({ keys: ['Ctrl + Alt + U'], badges: ['Active'], notes: ['Ctrl + Alt + U is active now, in place of Ctrl + Alt + Y.'] });
    expect(native.registeredShortcuts).toEqual(new Set(['Control+Alt+KeyU']));
    expect(JSON.parse(localStorage.getItem('lurvik.shortcuts')!)).toEqual([{ programPath: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyU' }]);
  });

  it('tries a shortcut that could not be registered again when the window gets the focus, and says why until then', async () => {
    localStorage.setItem('lurvik.shortcuts', JSON.stringify([{ programPath: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyG' }]));
    native.takenShortcuts.add('Control+Alt+KeyG');
    await mount();
    await act(() => root.querySelector<HTMLButtonElement>('#tab-shortcuts')!.click());
    await vi.waitFor(() => expect(rowShown().badges).toEqual(['Not active']));
    expect(rowShown().notes).toEqual([
      'Cannot register the shortcut “Ctrl + Alt + G”: another X program already uses this key combination.',
      'Lurvik tries again when its window is shown or focused, or when you click this row.',
    ]);
    native.takenShortcuts.delete('Control+Alt+KeyG');
    await act(() => void window.dispatchEvent(new FocusEvent('focus')));
    await vi.waitFor(() => expect(rowShown().badges).toEqual(['Active']));
    expect(rowShown().notes).toEqual([]);
    expect(native.registeredShortcuts).toEqual(new Set(['Control+Alt+KeyG']));
  });

  it('names a program as the Windows tab does', async () => {
    localStorage.setItem('lurvik.shortcuts', JSON.stringify([{ programPath: '/usr/bin/xterm', accelerator: 'Control+Alt+KeyT' }]));
    installNative([win('T1', 'bash', '/usr/bin/xterm')]);
    native.handlers.describe_windows = (args) =>
      (args.ids as string[]).map((id) => ({
        id,
        wm_class: { instance: 'xterm', class: 'XTerm' },
        window_type: 'normal',
        icon: null,
        app: { id: 'debian-xterm.desktop', name: 'XTerm', icon: null, matched_by: 'executable' },
        display_name: 'XTerm',
      }));
    await mount();
    await vi.waitFor(() => expect(root.querySelector('.group-name > span')?.textContent).toBe('XTerm'));
    await act(() => root.querySelector<HTMLButtonElement>('#tab-shortcuts')!.click());
    expect(root.querySelector('.shortcut-list .row-title')?.textContent).toBe('XTerm');
    expect([...root.querySelectorAll<HTMLOptionElement>('#shortcut-program option')].map((o) => o.textContent)).toEqual([
      'Choose a program…',
      'XTerm',
    ]);
    expect(button('Remove the shortcut Ctrl + Alt + T of XTerm')).toBeTruthy();
  });

  it('removes a shortcut: unregisters it and forgets it', async () => {
    localStorage.setItem('lurvik.shortcuts', JSON.stringify([{ programPath: '/usr/bin/gedit', accelerator: 'Control+Alt+KeyG' }]));
    await mount();
    await act(() => root.querySelector<HTMLButtonElement>('#tab-shortcuts')!.click());
    await vi.waitFor(() => expect(root.querySelector('.badge')?.textContent).toBe('Active'));
    native.calls = [];
    await act(() => button('Remove the shortcut Ctrl + Alt + G of gedit').click());
    await vi.waitFor(() => expect(root.textContent).toContain('No shortcuts yet.'));
    expect(calls('global_shortcut.unregister')).toEqual([{ shortcuts: ['Control+Alt+KeyG'] }]);
    expect(JSON.parse(localStorage.getItem('lurvik.shortcuts')!)).toEqual([]);
  });
});
