// Every Chinese text the native side can answer has an English form, and X11 dumps read as sentences.
import { describe, expect, it } from 'vitest';
import { NATIVE_TEXTS, nativeText } from '../src/native-texts';

// Every native source, read as text when the test is built.
const SOURCES = import.meta.glob('../../src/**/*.{cpp,hpp,in}', { query: '?raw', import: 'default', eager: true }) as Record<
  string,
  string
>;

/** The Chinese string literals of the native sources, as the program sends them. */
function nativeChineseLiterals(): string[] {
  const found = new Set<string>();
  for (const text of Object.values(SOURCES)) {
    for (const match of text.matchAll(/"((?:[^"\\\n]|\\.)*)"/g)) {
      if (/[\u4e00-\u9fff\uff00-\uffef]/.test(match[1])) found.add(match[1]);
    }
  }
  return [...found].sort();
}

describe('native texts', () => {
  it('each Chinese literal of the native side has an English form', () => {
    const literals = nativeChineseLiterals();
    // The sources were found at all: these two are always there.
    expect(literals).toEqual(expect.arrayContaining(['显示主窗口', '窗口标识无效，请刷新窗口列表。']));
    expect(literals.filter((text) => !(text in NATIVE_TEXTS))).toEqual([]);
  });

  it('are shown in the page language, details after a prefix kept', () => {
    const cases: Array<[string, 'zh' | 'en', string]> = [
      ['窗口已经关闭，请刷新列表。', 'zh', '窗口已经关闭，请刷新列表。'],
      ['窗口已经关闭，请刷新列表。', 'en', 'The window has closed; refresh the list.'],
      ['无法写入窗口变更记录：No space left on device', 'en', 'Cannot write the record of window changes: No space left on device'],
      ['无法写入窗口变更记录：无法打开文件夹“/run/user/1000/journal”：没有权限。', 'en', 'Cannot write the record of window changes: Cannot open the folder “/run/user/1000/journal”: permission denied.'],
      ['无法写入窗口变更记录：“/tmp/journal”不是本程序自己的文件夹。', 'en', 'Cannot write the record of window changes: “/tmp/journal” is not a folder of the program’s own.'],
      ['无法生成 X 服务器标记：系统错误 38。', 'en', 'Cannot make the X server token: system error 38.'],
      ['Command no_such_command not found', 'en', 'Command no_such_command not found'],
      ['参数“id”应为字符串，实际是数。', 'en', 'Argument “id” should be a string, but it is a number.'],
      ['参数“eventId”应为 0 到 4294967295 之间的整数，实际是 -1。', 'en', 'Argument “eventId” should be an integer from 0 to 4294967295, but it is -1.'],
      ['快捷键“Ctrl+Alt+K”在这次注册中列出了两次。', 'en', 'The shortcut “Ctrl+Alt+K” is listed twice in this registration.'],
      ['参数“id”应为字符串，实际是数。', 'zh', '参数“id”应为字符串，实际是数。'],
      // The global-shortcut facility's answers, details and all.
      ['无法注册快捷键“super+F2”：这个组合键已被其他 X 客户端占用。', 'en', 'Cannot register the shortcut “super+F2”: another X program already uses this key combination.'],
      ['无法注册快捷键“alt+F2”：这个键盘上没有 F2 键。', 'en', 'Cannot register the shortcut “alt+F2”: this keyboard has no key F2.'],
      ['无法注册快捷键“alt+KeyA”：X 服务器拒绝了这次抓取（BadValue (integer parameter out of range for operation)）。', 'en', 'Cannot register the shortcut “alt+KeyA”: the X server refused the grab (BadValue (integer parameter out of range for operation)).'],
      ['快捷键“KeyA+ctrl”无效：键“KeyA”之后不能再有内容。', 'en', 'The shortcut “KeyA+ctrl” is not valid: the key “KeyA” must come last.'],
      ['快捷键“F25”无效：没有名为“F25”的键。', 'en', 'The shortcut “F25” is not valid: there is no key named “F25”.'],
      ['快捷键“ctrl+”无效：两个“+”号之间是空的。', 'en', 'The shortcut “ctrl+” is not valid: an empty part between two “+” signs.'],
      ['快捷键“alt+KeyA”已经注册。', 'en', 'The shortcut “alt+KeyA” is already registered.'],
      // The few English answers read in Chinese in a Chinese page.
      ['Command no_such_command not found', 'zh', '找不到命令 no_such_command。'],
      ['Command window.close not allowed by ACL', 'zh', '命令 window.close 不在允许调用的范围内。'],
      ['Unexpected answer from list_windows: {"x":1}', 'zh', 'list_windows 的回答不是预期的形式：{"x":1}'],
      ['Opacity must be a whole number from 0 to 100, not 101.', 'zh', '透明度必须是 0 到 100 之间的整数，而不是 101。'],
      ['Command no_such_command not found', 'en', 'Command no_such_command not found'],
      // The built-in groups' answers, the caller's input between the pieces.
      ['资源 7 不存在或已经关闭。', 'en', 'Resource 7 does not exist or has been closed.'],
      ['资源 7 是菜单，不是菜单项。', 'en', 'Resource 7 is a menu, not a menu item.'],
      ['这个平台不支持 window.is_document_edited。', 'en', 'This platform does not support window.is_document_edited.'],
      ['这个平台不支持 menu.set_as_help_menu_for_nsapp。', 'en', 'This platform does not support menu.set_as_help_menu_for_nsapp.'],
      ['找不到窗口“no\\nsuch”。', 'en', 'Cannot find the window “no\\nsuch”.'],
      ['1 × 1 图片的 RGBA 数据应为 4 字节，实际是 3 字节。', 'en', '1 × 1 image needs RGBA data of 4 bytes, but it has 3 bytes.'],
      ['基础目录“appData”不存在；可用的有 home、data。', 'en', 'The base directory “appData” does not exist; the known ones are home, data.'],
      ['参数“id”的值无法读取：字符串里有不成对的 UTF-16 代理项。', 'en', 'Argument “id”: its value cannot be read: the string holds a lone UTF-16 surrogate.'],
      ['有一个参数名无法读取：数超出了可以表示的范围。', 'en', 'An argument name cannot be read: the number is out of the range that can be represented.'],
      ['快捷键“ctrl+ctrl+KeyA”无效：修饰键“ctrl”重复出现。', 'en', 'The shortcut “ctrl+ctrl+KeyA” is not valid: the modifier “ctrl” is repeated.'],
      ['托盘图标“main-tray”属于本程序，页面只能更改自己创建的托盘图标。', 'en', 'The tray icon “main-tray” belongs to the program; the page may change only tray icons it created.'],
      // A Chinese part that is not among the pieces keeps the whole answer as it came.
      ['参数“id”不对劲。', 'en', '参数“id”不对劲。'],
    ];
    for (const [native, language, shown] of cases) expect(nativeText(native, language).text).toBe(shown);
  });

  it('turn X11 error dumps into a sentence and keep the dump', () => {
    const dump =
      'X11 error X11Error { error_kind: Window, error_code: 3, major_opcode: 18, minor_opcode: 0, bad_value: 31, sequence: 7, request_name: Some("ChangeProperty") }';
    expect(nativeText(dump, 'en')).toEqual({ text: 'That window has closed; refresh the list.', raw: dump });
    expect(nativeText(dump, 'zh').text).toBe('那个窗口已经关闭，请刷新列表。');
    expect(nativeText('设置窗口透明度失败：' + dump, 'en').text).toBe(
      'Setting the window opacity failed: That window has closed; refresh the list.',
    );
  });
});
