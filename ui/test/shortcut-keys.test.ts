// Capture of key combinations and their texts.
import { describe, expect, it } from 'vitest';
import { acceleratorText, captureKey, chordLabel, eventText, parseChord, withChordLabels, type KeyInput } from '../src/shortcut-keys';

const key = (code: string, mods = ''): KeyInput => ({
  code,
  shiftKey: mods.includes('s'),
  ctrlKey: mods.includes('c'),
  altKey: mods.includes('a'),
  metaKey: mods.includes('m'),
});

describe('captureKey', () => {
  it.each([
    // code, modifiers, accelerator, event text, label
    ['KeyH', 'ca', 'Control+Alt+KeyH', 'control+alt+KeyH', 'Ctrl + Alt + H'],
    ['Digit1', 'm', 'Super+Digit1', 'super+Digit1', 'Super + 1'],
    ['KeyA', 'scam', 'Shift+Control+Alt+Super+KeyA', 'shift+control+alt+super+KeyA', 'Ctrl + Alt + Shift + Super + A'],
    ['F9', '', 'F9', 'F9', 'F9'],
    ['F12', 's', 'Shift+F12', 'shift+F12', 'Shift + F12'],
    ['ArrowUp', 'c', 'Control+ArrowUp', 'control+ArrowUp', 'Ctrl + ↑'],
    ['Space', 'a', 'Alt+Space', 'alt+Space', 'Alt + Space'],
    ['Tab', 'c', 'Control+Tab', 'control+Tab', 'Ctrl + Tab'],
    ['Escape', 'c', 'Control+Escape', 'control+Escape', 'Ctrl + Esc'],
    ['Numpad5', 'c', 'Control+Numpad5', 'control+Numpad5', 'Ctrl + Num 5'],
  ])('%s with %j', (code, mods, accelerator, event, label) => {
    const capture = captureKey(key(code, mods));
    expect(capture.kind).toBe('chord');
    if (capture.kind !== 'chord') return;
    expect(acceleratorText(capture.chord)).toBe(accelerator);
    expect(eventText(capture.chord)).toBe(event);
    expect(chordLabel(capture.chord)).toBe(label);
  });

  it.each([
    ['Tab', '', 'pass'],
    ['Tab', 's', 'pass'],
    ['Escape', '', 'cancel'],
    ['Backspace', '', 'clear'],
    ['Delete', '', 'clear'],
    ['ControlLeft', 'c', 'partial'],
    ['MetaRight', 'm', 'partial'],
    ['AltGraph', '', 'partial'],
    ['', 'c', 'partial'],
    ['KeyA', '', 'needs-modifier'],
    ['KeyA', 's', 'needs-modifier'],
    ['Enter', '', 'needs-modifier'],
    ['F25', '', 'needs-modifier'],
  ])('%s with %j is %s', (code, mods, kind) => {
    expect(captureKey(key(code, mods)).kind).toBe(kind);
  });

  it('shows the modifiers held so far', () => {
    const capture = captureKey(key('ShiftLeft', 'cs'));
    expect(capture.kind === 'partial' && chordLabel(capture.held)).toBe('Ctrl + Shift');
  });
});

describe('parseChord', () => {
  it('reads both text forms and the Ctrl alias to the same chord', () => {
    const forms = ['Control+Alt+KeyH', 'control+alt+KeyH', 'Ctrl+Alt+KeyH', 'Alt+Control+KeyH'];
    for (const form of forms) expect(eventText(parseChord(form)!)).toBe('control+alt+KeyH');
  });

  it.each(['', 'Control+', 'Control+Control+KeyA', 'Hyper+KeyA', 'Control+ShiftLeft', 'Control+Key A', 'Control+1'])(
    'refuses %j',
    (text) => {
      expect(parseChord(text)).toBeNull();
    },
  );
});

describe('withChordLabels', () => {
  it.each([
    ['无法注册快捷键“control+alt+KeyU”：这个组合键已被其他 X 客户端占用。', '无法注册快捷键“Ctrl + Alt + U”：这个组合键已被其他 X 客户端占用。'],
    ['无法注册快捷键“Ctrl+Alt+ArrowLeft”：它与“control+alt+ArrowLeft”是同一个组合键。', '无法注册快捷键“Ctrl + Alt + ←”：它与“Ctrl + Alt + ←”是同一个组合键。'],
    ['快捷键“shift+control+KeyK”已经注册。', '快捷键“Ctrl + Shift + K”已经注册。'],
    ['快捷键“ctrl++a”无效：两个“+”号之间是空的。', '快捷键“ctrl++a”无效：两个“+”号之间是空的。'],
    ['failed to grab Super+F2', 'failed to grab Super+F2'],
  ])('%s', (text, shown) => {
    expect(withChordLabels(text)).toBe(shown);
  });
});
