// The development stand-in for the native side: a pretend desktop to look at the page in a plain
// browser.
import type { Bridge } from '../api';
import { createFakeNative, type FakeStart } from './fake-native';

// Title, process, executable, workspace (null: every workspace), always on top.
const SAMPLE: Array<[string, number, string, number | null, boolean?]> = [
  ['Inbox — Thunderbird', 2311, '/usr/lib/thunderbird/thunderbird', 1],
  ['Quarterly report.odt — LibreOffice Writer', 4102, '/usr/lib/libreoffice/program/soffice.bin', 0],
  ['Budget 2025.ods — LibreOffice Calc', 4102, '/usr/lib/libreoffice/program/soffice.bin', 0],
  ['Mozilla Firefox', 1880, '/usr/lib/firefox-esr/firefox-esr', 2],
  ['Release checklist - Mozilla Firefox', 1880, '/usr/lib/firefox-esr/firefox-esr', 0],
  ['Private Browsing — Mozilla Firefox', 1880, '/usr/lib/firefox-esr/firefox-esr', 2],
  ['user@desk: ~/projects', 5120, '/usr/bin/xterm', null, true],
  ['notes.txt (~/Documents) - gedit', 6001, '/usr/bin/gedit', 3],
  ['Remote desktop', 0, '', 0],
  ['Download finished', 1880, '/usr/lib/firefox-esr/firefox-esr', 2],
];

export function createMockBridge(options: { hiddenAtStart?: number } = {}): Bridge {
  const hiddenAtStart = options.hiddenAtStart ?? 0;
  const start: FakeStart[] = SAMPLE.map(([title, pid, path, desktop, topmost], index) => ({
    id: (0x3a00007 + index * 0x200000).toString(16).toUpperCase(),
    title,
    process_id: pid,
    program_path: path,
    is_topmost: topmost ?? false,
    desktop,
    hidden: index < hiddenAtStart,
    // The last one goes away under the page, to show what that looks like.
    closing: index === SAMPLE.length - 1,
  }));
  return createFakeNative(start, {
    delayMs: 30,
    takenShortcuts: ['Control+Alt+KeyT'],
    workspaces: { count: 4, current: 0, names: ['Main', 'Mail', 'Web', ''] },
  }).bridge;
}
