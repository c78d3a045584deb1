// The development stand-in for the native side: a pretend desktop to look at the page in a plain
// browser.
import type { Bridge } from '../api';
import { createFakeNative, type FakeStart } from './fake-native';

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

export function createMockBridge(options: { hiddenAtStart?: number } = {}): Bridge {
  const hiddenAtStart = options.hiddenAtStart ?? 0;
  const start: FakeStart[] = SAMPLE.map(([title, pid, path, topmost], index) => ({
    id: (0x3a00007 + index * 0x200000).toString(16).toUpperCase(),
    title,
    process_id: pid,
    program_path: path,
    is_topmost: topmost ?? false,
    hidden: index < hiddenAtStart,
    // The last one goes away under the page, to show what that looks like.
    closing: index === SAMPLE.length - 1,
  }));
  return createFakeNative(start, { delayMs: 30, takenShortcuts: ['Control+Alt+KeyT'] }).bridge;
}
