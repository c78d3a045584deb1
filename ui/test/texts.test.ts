// Both languages are complete and fill in the same values.
import { describe, expect, it } from 'vitest';
import { htmlLanguage, initialLanguage, translator } from '../src/language';
import { TEXTS } from '../src/texts';

const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

describe('texts', () => {
  it('have the same keys in both languages', () => {
    expect(Object.keys(TEXTS.en).sort()).toEqual(Object.keys(TEXTS.zh).sort());
  });

  it('have no empty text', () => {
    for (const texts of Object.values(TEXTS)) {
      for (const [key, text] of Object.entries(texts)) expect(text.trim(), key).not.toBe('');
    }
  });

  it('use the same placeholders in both languages', () => {
    for (const key of Object.keys(TEXTS.zh) as Array<keyof typeof TEXTS.zh>) {
      expect(placeholders(TEXTS.en[key]), key).toEqual(placeholders(TEXTS.zh[key]));
    }
  });

  it('carry the tray menu texts of each language', () => {
    expect([TEXTS.zh.trayShow, TEXTS.zh.trayQuit, TEXTS.zh.trayTooltip]).toEqual(['显示主窗口', '退出程序', 'Lurvik']);
    expect([TEXTS.en.trayShow, TEXTS.en.trayQuit, TEXTS.en.trayTooltip]).toEqual(['Show main window', 'Quit', 'Lurvik']);
  });
});

describe('language', () => {
  it.each([
    [null, 'en-US', 'en'],
    [null, 'EN', 'en'],
    [null, 'zh-CN', 'zh'],
    [null, 'de-DE', 'zh'],
    [null, undefined, 'zh'],
    ['zh', 'en-GB', 'zh'],
    ['en', 'zh-CN', 'en'],
    ['fr', 'en-US', 'en'],
  ])('stored %j, system %j -> %s', (stored, system, expected) => {
    expect(initialLanguage(stored, system)).toBe(expected);
  });

  it('fills in values and leaves unknown placeholders visible', () => {
    expect(translator('en')('partialHide', { n: 2, total: 5 })).toBe('Only 2 of 5 windows were hidden.');
    expect(translator('zh')('windowCount', { n: 3 })).toBe('3 个窗口');
    expect(translator('en')('windowCount')).toBe('{n} windows');
    expect(translator('en')('windowCount', { n: 1 })).toBe('1 window');
    expect(translator('en')('partialHide', { n: 1, total: 2 })).toBe('Only 1 of 2 windows were hidden.');
    expect(htmlLanguage('zh')).toBe('zh-CN');
  });
});
