// Grouping of windows by program.
import { describe, expect, it } from 'vitest';
import { groupByProgram, programName } from '../src/grouping';
import { win } from './fixtures';

describe('programName', () => {
  it.each([
    ['/usr/bin/gedit', 'gedit'],
    ['/usr/lib/firefox-esr/firefox-esr', 'firefox-esr'],
    ['/opt/app/bin/', 'bin'],
    ['relative', 'relative'],
    ['/usr/bin/python3.11 (deleted)', 'python3.11 (deleted)'],
    ['', ''],
  ])('%s -> %s', (path, name) => {
    expect(programName(path)).toBe(name);
  });
});

describe('groupByProgram', () => {
  const windows = [
    win('1', 'a notes', '/usr/bin/gedit'),
    win('2', 'b remote', ''),
    win('3', 'c mail', '/usr/lib/thunderbird/thunderbird'),
    win('4', 'd notes 2', '/usr/bin/gedit'),
    win('5', 'e browser', '/usr/lib/firefox/Firefox'),
    win('6', 'f other gedit', '/opt/gedit'),
  ];

  it('groups by full path, orders by file name and puts the unknown program last', () => {
    const groups = groupByProgram(windows);
    expect(groups.map((g) => [g.name, g.path])).toEqual([
      ['Firefox', '/usr/lib/firefox/Firefox'],
      ['gedit', '/opt/gedit'],
      ['gedit', '/usr/bin/gedit'],
      ['thunderbird', '/usr/lib/thunderbird/thunderbird'],
      ['', ''],
    ]);
  });

  it('keeps the listed order of windows inside a group', () => {
    const gedit = groupByProgram(windows).find((g) => g.path === '/usr/bin/gedit')!;
    expect(gedit.windows.map((w) => w.id)).toEqual(['1', '4']);
  });

  it('gives no groups for no windows', () => {
    expect(groupByProgram([])).toEqual([]);
  });
});
