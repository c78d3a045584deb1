// The search field's matching and the workspace filter.
import { describe, expect, it } from 'vitest';
import { filterWindows, onWorkspace } from '../src/filter';
import { win } from './fixtures';

const windows = [
  win('1', 'Inbox — Thunderbird', '/usr/lib/thunderbird/thunderbird'),
  win('2', 'Release checklist - Mozilla Firefox', '/usr/lib/firefox-esr/firefox-esr'),
  win('3', '季度报告.odt — LibreOffice', '/usr/lib/libreoffice/program/soffice.bin'),
  win('4', '（无标题窗口）', ''),
];

describe('filterWindows', () => {
  it.each([
    ['', ['1', '2', '3', '4']],
    ['   ', ['1', '2', '3', '4']],
    ['inbox', ['1']],
    ['FIREFOX', ['2']],
    ['soffice', ['3']],
    ['/usr/lib', ['1', '2', '3']],
    ['季度', ['3']],
    ['无标题', ['4']],
    ['mozilla esr', ['2']],
    ['mozilla thunderbird', []],
    ['nothing-like-this', []],
  ])('%j matches %j', (query, ids) => {
    expect(filterWindows(windows, query).map((w) => w.id)).toEqual(ids);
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
