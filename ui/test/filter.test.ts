// The search field's matching and the workspace filter.
import { describe, expect, it } from 'vitest';
import type { WindowDetails } from '../src/api';
import { filterGroups, fold, onWorkspace, searchedTexts, type SearchForms } from '../src/filter';
import { groupByProgram, type ProgramGroup } from '../src/grouping';
import { win } from './fixtures';

const windows = [
  win('1', 'Inbox — Thunderbird', '/usr/lib/thunderbird/thunderbird'),
  win('2', 'Release checklist - Mozilla Firefox', '/usr/lib/firefox-esr/firefox-esr'),
  win('3', '季度报告.odt — LibreOffice', '/usr/lib/libreoffice/program/soffice.bin'),
  win('4', '（无标题窗口）', '', { process_id: 0 }),
  win('5', 'Calculator', '', { process_id: 0 }),
  win('6', 'notes.txt', '/usr/bin/mousepad'),
  win('7', 'Café résumé', '/usr/bin/abiword'),
  win('8', '日志 viewer', '/usr/bin/less'),
];

const described = (id: string, extra: Partial<WindowDetails>): WindowDetails => ({
  id,
  wm_class: null,
  window_type: 'normal',
  icon: null,
  app: null,
  display_name: '',
  ...extra,
});

const details: Record<string, WindowDetails> = {
  '5': described('5', { wm_class: { instance: 'xcalc', class: 'XCalc' }, display_name: 'XCalc' }),
  '6': described('6', {
    wm_class: { instance: 'mousepad', class: 'Mousepad' },
    app: { id: 'org.xfce.mousepad.desktop', name: 'Text Editor', icon: null, matched_by: 'desktop_id' },
    display_name: 'Text Editor',
  }),
};

// As the native side answers; the page asks only for texts beyond ASCII.
const forms: SearchForms = new Map([
  ['日志 viewer', { spelled: 'rizhi viewer', initials: 'rz viewer' }],
  ['季度报告.odt — LibreOffice', { spelled: 'jidubaogao.odt - libreoffice', initials: 'jdbg.odt - libreoffice' }],
  ['（无标题窗口）', { spelled: '(wubiaotichuangkou)', initials: '(wbtck)' }],
  ['Café résumé', { spelled: 'cafe resume', initials: 'cafe resume' }],
  ['Inbox — Thunderbird', { spelled: 'inbox - thunderbird', initials: 'inbox - thunderbird' }],
  ['Straße', { spelled: 'strasse', initials: 'strasse' }],
]);

const label = (group: ProgramGroup) => group.name || 'Unknown program';
const ids = (groups: ProgramGroup[]) => groups.flatMap((g) => g.windows.map((w) => w.id));

describe('filterGroups', () => {
  const groups = groupByProgram(windows, details);
  it.each([
    // Groups by name (abiword, firefox-esr, less, soffice.bin, Text Editor, thunderbird, XCalc),
    // the unknown program last.
    ['', ['7', '2', '8', '3', '6', '1', '5', '4']],
    ['   ', ['7', '2', '8', '3', '6', '1', '5', '4']],
    ['inbox', ['1']],
    ['FIREFOX', ['2']],
    ['soffice', ['3']],
    ['/usr/lib', ['2', '3', '1']],
    ['季度', ['3']],
    ['无标题', ['4']],
    ['mozilla esr', ['2']],
    ['mozilla thunderbird', []],
    ['nothing-like-this', []],
    // Case and accents either way.
    ['cafe', ['7']],
    ['CAFÉ RESUME', ['7']],
    ['résumé', ['7']],
    // The group's heading: the class of windows without a process, the application's name.
    ['xcalc', ['5']],
    ['text editor', ['6']],
    ['mousepad', ['6']],
    // Chinese by pinyin, whole or by initials, also beside other words and across a run.
    ['rizhi', ['8']],
    ['rz', ['8']],
    ['ri zhi', ['8']],
    ['rz viewer', ['8']],
    ['jdbg', ['3']],
    ['baogao', ['3']],
    ['wbtck', ['4']],
    // The page's own words for a group without a name are shown, so they are found.
    ['unknown', ['4']],
  ])('%j matches %j', (query, found) => {
    expect(ids(filterGroups(groups, query, { details, forms, label }))).toEqual(found);
  });

  it('finds accents without the native forms, and pinyin only with them', () => {
    const none: SearchForms = new Map();
    expect(ids(filterGroups(groups, 'cafe resume', { details, forms: none, label }))).toEqual(['7']);
    expect(ids(filterGroups(groups, 'rizhi', { details, forms: none, label }))).toEqual([]);
    expect(ids(filterGroups(groups, '日志', { details, forms: none, label }))).toEqual(['8']);
  });

  it('keeps every window of a group whose heading matches, and drops the rest of a group', () => {
    const calc = groupByProgram([windows[4], win('9', 'Scientific', '', { process_id: 0 })], {
      ...details,
      '9': described('9', { wm_class: { instance: 'xcalc', class: 'XCalc' } }),
    });
    expect(filterGroups(calc, 'xcalc', { details, forms, label }).map((g) => [g.name, g.windows.length])).toEqual([['XCalc', 2]]);
    expect(filterGroups(calc, 'scientific', { details, forms, label })[0].windows.map((w) => w.id)).toEqual(['9']);
  });

  it('asks the native side about each text the search looks through once', () => {
    const texts = searchedTexts(groupByProgram([windows[5], win('10', 'notes.txt', '/usr/bin/mousepad')], details), { details, label });
    expect(texts.sort()).toEqual(['/usr/bin/mousepad', 'Mousepad', 'Text Editor', 'mousepad', 'notes.txt'].sort());
  });

  it('folds the way the native forms do for accents', () => {
    expect(fold('Café RÉSUMÉ Ærø')).toBe('cafe resume ærø');
    expect(fold('日志')).toBe('日志');
  });
});

describe('onWorkspace', () => {
  const spread = [
    win('a', 'one', '/a', { desktop: 0 }),
    win('b', 'two', '/a', { desktop: 2 }),
    win('c', 'everywhere', '/a', { desktop: null }),
  ];
  it.each([
    [0, ['a', 'c']],
    [2, ['b', 'c']],
    [3, ['c']],
    // The window manager does not say where the user is: nothing is left out.
    [null, ['a', 'b', 'c']],
  ])('workspace %j keeps %j', (current, ids) => {
    expect(onWorkspace(spread, current).map((w) => w.id)).toEqual(ids);
  });
});
