// An in-memory stand-in for the native side, for looking at the page in a plain browser.
import type { Bridge, WindowRecord } from '../api';

interface MockWindow extends WindowRecord {
  hidden: boolean;
  /** Closes as soon as anything is done to it, the way real windows go away under the page. */
  closing?: boolean;
  opacity: number | null;
  savedOpacity?: number | null;
}

const SAMPLE: Array<[string, number, string, boolean?]> = [
  ['Inbox — Thunderbird', 2311, '/usr/lib/thunderbird/thunderbird'],
  ['Quarterly report.odt — LibreOffice Writer', 4102, '/usr/lib/libreoffice/program/soffice.bin'],
  ['Budget 2025.ods — LibreOffice Calc', 4102, '/usr/lib/libreoffice/program/soffice.bin'],
  ['Mozilla Firefox', 1880, '/usr/lib/firefox-esr/firefox-esr'],
  ['Release checklist - Mozilla Firefox', 1880, '/usr/lib/firefox-esr/firefox-esr'],
  ['Private Browsing — Mozilla Firefox', 1880, '/usr/lib/firefox-esr/firefox-esr'],
  ['user@desk: ~/projects', 5120, '/usr/bin/xterm', true],
  ['notes.txt (~/Documents) - gedit', 6001, '/usr/bin/gedit'],
  ['Remote desktop', 0, ''],
  ['Download finished', 1880, '/usr/lib/firefox-esr/firefox-esr'],
];

/** Combinations another program on the pretend desktop already holds. */
const TAKEN_SHORTCUTS = new Set(['Control+Alt+KeyT']);

function sortByTitle(records: WindowRecord[]): WindowRecord[] {
  return [...records].sort((a, b) => (a.title.toLowerCase() < b.title.toLowerCase() ? -1 : 1));
}

function record(w: MockWindow): WindowRecord {
  return { id: w.id, title: w.title, process_id: w.process_id, program_path: w.program_path, is_topmost: w.is_topmost };
}

export function createMockBridge(options: { hiddenAtStart?: number } = {}): Bridge {
  const windows: MockWindow[] = SAMPLE.map(([title, pid, path, topmost], index) => ({
    id: (0x3a00007 + index * 0x200000).toString(16).toUpperCase(),
    title,
    process_id: pid,
    program_path: path,
    is_topmost: topmost ?? false,
    hidden: false,
    opacity: null,
  }));
  for (const w of windows.slice(0, options.hiddenAtStart ?? 0)) w.hidden = true;
  windows[windows.length - 1].closing = true;
  const shortcuts = new Map<string, unknown>();

  const find = (id: unknown): MockWindow => {
    const index = windows.findIndex((candidate) => candidate.id === String(id).toUpperCase());
    if (index < 0 || windows[index].closing) {
      if (index >= 0) windows.splice(index, 1);
      throw '所选窗口已经关闭，请刷新列表。';
    }
    return windows[index];
  };

  const handlers: Record<string, (args: Record<string, unknown>) => unknown> = {
    list_windows: () => sortByTitle(windows.filter((w) => !w.hidden).map(record)),
    list_hidden_windows: () => sortByTitle(windows.filter((w) => w.hidden).map(record)),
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
      return null;
    },
    hide_program_windows: ({ programPath }) => {
      const chosen = windows.filter((w) => !w.hidden && w.program_path !== '' && w.program_path === programPath);
      for (const w of chosen) w.hidden = true;
      return chosen.length;
    },
    show_program_windows: ({ programPath }) => {
      const chosen = windows.filter((w) => w.hidden && w.program_path === programPath);
      for (const w of chosen) w.hidden = false;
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
    take_recovery_report: () => ({ windowsPutBack: 0, journalProblem: null }),
    'global_shortcut.register': ({ shortcuts: list }) => {
      for (const s of list as string[]) {
        if (shortcuts.has(s)) throw `Shortcut ${s} is already registered`;
        if (TAKEN_SHORTCUTS.has(s)) throw `Failed to grab ${s}: another program holds it`;
      }
      for (const s of list as string[]) shortcuts.set(s, true);
      return null;
    },
    'global_shortcut.unregister': ({ shortcuts: list }) => {
      for (const s of list as string[]) shortcuts.delete(s);
      return null;
    },
    'window.is_visible': () => true,
    // The stand-in's desktop changes only through the page, which re-lists after its own actions.
    'desktop_watch.listen': () => null,
    'window.is_focused': () => document.hasFocus(),
  };

  return {
    invoke(name, args = {}) {
      const handler = handlers[name];
      return new Promise((resolve, reject) => {
        setTimeout(() => {
          try {
            if (!handler) throw `Command ${name} not allowed by ACL`;
            resolve(handler(args));
          } catch (reason) {
            reject(reason);
          }
        }, 30);
      });
    },
  };
}
