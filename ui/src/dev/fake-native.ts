// A pretend native side over a pretend desktop, answering every command the page sends with the
// native side's own texts: the development stand-in and the page tests both talk to it.
import type { Bridge, WindowDetails, WindowRecord, Workspaces } from '../api';
import { eventText, parseChord } from '../shortcut-keys';

export interface FakeWindow extends Omit<WindowRecord, 'desktop_name'> {
  hidden: boolean;
  /** Closes as soon as anything is done to it, the way real windows go away under the page. */
  closing: boolean;
  opacity: number | null;
  /** The opacity before the page first changed it; absent until then. */
  savedOpacity?: number | null;
  /** WM_CLASS, which windows carry whether or not they tell their process; by default named after
   * the executable, and none for a window without one. */
  wm_class: WindowDetails['wm_class'];
}

export type FakeHandler = (args: Record<string, unknown>) => unknown;

/** Calls of one command kept waiting until the test says how they end, oldest first. */
export interface HeldCalls {
  readonly waiting: number;
  /** By default as the fake would have answered at once. */
  answer(how?: FakeHandler): void;
  fail(reason: unknown): void;
}

export interface FakeNative {
  bridge: Bridge;
  /** The pretend desktop; a test changes it the way another program would. */
  windows: FakeWindow[];
  /** Its workspaces: a test switches `current` the way the user would. */
  workspaces: Workspaces;
  calls: Array<[string, Record<string, unknown> | undefined]>;
  /** Answers that stand in for the fake's own, by command name. */
  handlers: Record<string, FakeHandler>;
  window(id: string): FakeWindow;
  hold(name: string): HeldCalls;
  /** Whether a pretend tray host shows the program's icon; `emit` tells the page of a change. */
  trayShown: boolean;
  /** Hands the payload to the page's listeners of the event, as the shell's event bus does. */
  emit(event: string, payload: unknown): void;
  /** Set once the page asked to quit. */
  quitAsked: boolean;
  /** Combinations another program holds; a test lets go of one the way that program would. */
  takenShortcuts: Set<string>;
  /** Combinations the page has registered, as it spelled them. */
  registeredShortcuts: Set<string>;
}

export interface FakeOptions {
  /** How long each answer takes; without it a call is answered in the turn it is made. */
  delayMs?: number;
  /** Combinations another program on the pretend desktop already holds. */
  takenShortcuts?: string[];
  /** By default one workspace, the user on it. */
  workspaces?: Workspaces;
}

/** Windows are on the first workspace unless they say otherwise (null: on every one). */
export type FakeStart = Omit<WindowRecord, 'desktop' | 'desktop_name'> & {
  desktop?: number | null;
  hidden?: boolean;
  closing?: boolean;
  wm_class?: WindowDetails['wm_class'];
};

function executableClass(programPath: string): WindowDetails['wm_class'] {
  const name = programPath.split('/').pop() ?? '';
  return name ? { instance: name, class: name } : null;
}

// Readings of the few Chinese characters the page tests and the stand-in's windows use; the real
// native side has ICU's for every one.
const READINGS: Record<string, string> = { 日: 'ri', 志: 'zhi', 文: 'wen', 本: 'ben', 编: 'bian', 辑: 'ji', 器: 'qi', 报: 'bao', 告: 'gao' };

/** The native side's search form, as far as the stand-in knows the readings. */
function searchForm(text: string): { spelled: string; initials: string } {
  let spelled = '';
  let initials = '';
  for (const character of text) {
    const reading = READINGS[character];
    const latin = reading ?? character.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
    spelled += latin;
    initials += reading ? reading[0] : latin;
  }
  return { spelled, initials };
}

function listed(windows: FakeWindow[], hidden: boolean, workspaces: Workspaces): WindowRecord[] {
  return windows
    .filter((w) => w.hidden === hidden)
    .map(({ id, title, process_id, program_path, is_topmost, desktop }) => ({
      id,
      title,
      process_id,
      program_path,
      is_topmost,
      desktop,
      desktop_name: desktop === null ? null : workspaces.names[desktop] || null,
    }))
    .sort((a, b) => (a.title.toLowerCase() < b.title.toLowerCase() ? -1 : 1));
}

export function createFakeNative(start: FakeStart[], options: FakeOptions = {}): FakeNative {
  const windows: FakeWindow[] = start.map((w) => ({
    hidden: false,
    closing: false,
    opacity: null,
    ...w,
    desktop: w.desktop === undefined ? 0 : w.desktop,
    wm_class: w.wm_class === undefined ? executableClass(w.program_path) : w.wm_class,
  }));
  const workspaces: Workspaces = options.workspaces ?? { count: 1, current: 0, names: [] };
  const taken = new Set(options.takenShortcuts ?? []);
  const shortcuts = new Set<string>();
  const listeners = new Map<number, { event: string; handler: (e: unknown) => void }>();
  let nextListener = 1;

  const find = (id: unknown): FakeWindow => {
    const index = windows.findIndex((candidate) => candidate.id === String(id).toUpperCase());
    if (index < 0 || windows[index].closing) {
      if (index >= 0) windows.splice(index, 1);
      throw '所选窗口已经关闭，请刷新列表。';
    }
    return windows[index];
  };

  const own: Record<string, FakeHandler> = {
    list_windows: () => listed(windows, false, fake.workspaces),
    list_hidden_windows: () => listed(windows, true, fake.workspaces),
    desktop_workspaces: () => ({ ...fake.workspaces, names: [...fake.workspaces.names] }),
    hide_window: ({ id }) => {
      const w = find(id);
      if (w.hidden) throw '这个窗口已经关闭或隐藏。';
      w.hidden = true;
      return null;
    },
    restore_hidden_window: ({ id }) => {
      const w = find(id);
      if (!w.hidden) throw '这个窗口不在隐藏列表中。';
      w.hidden = false;
      // A window restored from another workspace comes to the one the user is on.
      if (w.desktop !== null && fake.workspaces.current !== null) w.desktop = fake.workspaces.current;
      return null;
    },
    hide_program_windows: ({ programPath }) => {
      const chosen = windows.filter((w) => !w.hidden && w.program_path !== '' && w.program_path === programPath);
      for (const w of chosen) w.hidden = true;
      return chosen.length;
    },
    show_program_windows: ({ programPath }) => {
      const chosen = windows.filter((w) => w.hidden && w.program_path === programPath);
      for (const w of chosen) {
        w.hidden = false;
        if (w.desktop !== null && fake.workspaces.current !== null) w.desktop = fake.workspaces.current;
      }
      return chosen.length;
    },
    set_window_opacity: ({ id, opacity }) => {
      const w = find(id);
      if (w.savedOpacity === undefined) w.savedOpacity = w.opacity;
      w.opacity = Number(opacity);
      return null;
    },
    restore_window_opacity: ({ id }) => {
      const w = find(id);
      if (w.savedOpacity === undefined) throw '这个窗口还没有通过本工具修改过。';
      w.opacity = w.savedOpacity;
      delete w.savedOpacity;
      return null;
    },
    set_window_topmost: ({ id, topmost }) => {
      find(id).is_topmost = Boolean(topmost);
      return null;
    },
    set_tray_locale: () => null,
    take_journal_report: () => ({ replayedWindows: 0, journalProblem: null }),
    'global_shortcut.register': ({ shortcuts: list }) => {
      for (const s of list as string[]) {
        if (shortcuts.has(s)) throw `快捷键“${s}”已经注册。`;
        if (taken.has(s)) throw `无法注册快捷键“${eventText(parseChord(s)!)}”：这个组合键已被其他 X 客户端占用。`;
      }
      for (const s of list as string[]) shortcuts.add(s);
      return null;
    },
    'global_shortcut.unregister': ({ shortcuts: list }) => {
      for (const s of list as string[]) shortcuts.delete(s);
      return null;
    },
    'global_shortcut.hold_keyboard': () => null,
    'global_shortcut.release_keyboard': () => null,
    // A capable X11 desktop whose windows name no installed application and carry no icon.
    desktop_facts: () => ({
      window_manager: { name: 'Openbox', client_list: true, iconify: true, always_on_top: true },
      compositing: true,
      wayland: false,
      shortcuts: { available: true, where: 'everywhere' },
    }),
    describe_windows: ({ ids }) =>
      // Reading does not count as doing something to a window, so closing ones are described too.
      windows.filter((w) => (ids as string[]).includes(w.id)).map((w) => ({
        id: w.id,
        wm_class: w.wm_class,
        window_type: 'normal',
        icon: null,
        app: null,
        display_name: w.program_path.split('/').pop() || w.wm_class?.class || w.title,
      })),
    search_forms: ({ texts }) => (texts as string[]).map(searchForm),
    'window.is_visible': () => true,
    'window.set_focus': () => null,
    // The stand-in's desktop changes only through the page, which re-lists after its own actions.
    'desktop_watch.listen': () => null,
    'window.is_focused': () => document.hasFocus(),
    'event.listen': ({ event, handler }) => {
      const id = nextListener++;
      listeners.set(id, { event: String(event), handler: handler as (e: unknown) => void });
      return id;
    },
    'event.unlisten': ({ eventId }) => {
      listeners.delete(Number(eventId));
      return null;
    },
    'tray.is_shown_by_host': ({ id }) => {
      if (id !== 'main-tray') throw `没有托盘图标“${String(id)}”。`;
      return fake.trayShown;
    },
    quit: () => {
      fake.quitAsked = true;
      return null;
    },
  };

  const answer = (name: string, args: Record<string, unknown>): unknown => {
    const handler = fake.handlers[name] ?? own[name];
    if (!handler) throw `Command ${name} not allowed by ACL`;
    return handler(args);
  };

  const fake: FakeNative = {
    windows,
    workspaces,
    calls: [],
    handlers: {},
    trayShown: true,
    quitAsked: false,
    takenShortcuts: taken,
    registeredShortcuts: shortcuts,
    emit(event, payload) {
      for (const [id, listener] of listeners) {
        if (listener.event === event) listener.handler({ event, id, payload });
      }
    },
    window: (id) => {
      const found = windows.find((w) => w.id === id);
      if (!found) throw new Error(`no pretend window ${id}`);
      return found;
    },
    hold(name) {
      const queue: Array<{ args: Record<string, unknown>; resolve(v: unknown): void; reject(r: unknown): void }> = [];
      fake.handlers[name] = (args) => new Promise((resolve, reject) => queue.push({ args, resolve, reject }));
      const next = () => {
        const call = queue.shift();
        if (!call) throw new Error(`no call of ${name} is waiting`);
        return call;
      };
      return {
        get waiting() {
          return queue.length;
        },
        answer(how = own[name]) {
          const call = next();
          try {
            call.resolve(how(call.args));
          } catch (reason) {
            call.reject(reason);
          }
        },
        fail(reason) {
          next().reject(reason);
        },
      };
    },
    bridge: {
      invoke(name, args) {
        fake.calls.push([name, args]);
        const run = () => answer(name, args ?? {});
        if (options.delayMs === undefined) return (async () => run())();
        return new Promise((resolve, reject) => {
          setTimeout(() => {
            try {
              resolve(run());
            } catch (reason) {
              reject(reason);
            }
          }, options.delayMs);
        });
      },
    },
  };
  return fake;
}
