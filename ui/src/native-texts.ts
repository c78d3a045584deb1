// The texts the native side can answer, with their English forms; X11 error dumps become a plain
// sentence, with the raw text kept for whoever asks for it.
import type { Language } from './texts';

/** Whole texts, and prefixes that a detail follows (the detail is kept as it came). */
export const NATIVE_TEXTS: Record<string, string> = {
  'Linux 窗口控制需要 X11/XWayland 和支持 EWMH 的窗口管理器；Wayland 原生窗口不可由其他客户端控制。':
    'Window control on Linux needs X11/XWayland and an EWMH window manager; native Wayland windows cannot be controlled by other programs.',
  'X11 窗口管理器没有提供 EWMH 窗口列表。': 'The X11 window manager provides no EWMH window list.',
  '所选窗口已经关闭，请刷新列表。': 'The selected window has closed; refresh the list.',
  '无法写入窗口变更记录：': 'Cannot write the record of window changes: ',
  '无法读取 X11 屏幕信息。': 'Cannot read the X11 screen information.',
  '显示主窗口': 'Show main window',
  '窗口已经关闭，请刷新列表。': 'The window has closed; refresh the list.',
  '窗口标识无效，请刷新窗口列表。': 'The window id is not valid; refresh the window list.',
  '窗口状态锁不可用': 'The window state lock is not available',
  '系统托盘不可用': 'The system tray is not available',
  '设置窗口透明度失败：': 'Setting the window opacity failed: ',
  '这个窗口不在隐藏列表中。': 'This window is not in the hidden list.',
  '这个窗口已经关闭或隐藏。': 'This window has closed or is hidden.',
  '这个窗口还没有通过本工具修改过。': 'This window has not been changed by Lurvik yet.',
  '退出程序': 'Quit',
  '透明度必须是 0 到 100 之间的整数。': 'Opacity must be a whole number from 0 to 100.',
  '（无标题窗口）': '(untitled window)',
};

/** Plain sentences for the X11 protocol errors a user can meet, by their kind. */
const X11_ERROR_SENTENCES: Record<string, Record<Language, string>> = {
  Window: { zh: '那个窗口已经关闭，请刷新列表。', en: 'That window has closed; refresh the list.' },
  Drawable: { zh: '那个窗口已经关闭，请刷新列表。', en: 'That window has closed; refresh the list.' },
  Access: { zh: 'X 服务器拒绝了这个操作。', en: 'The X server refused this change.' },
  Value: { zh: 'X 服务器不接受这个值。', en: 'The X server did not accept this value.' },
};
const X11_ERROR_OTHER: Record<Language, string> = {
  zh: 'X 服务器报告了一个错误。',
  en: 'The X server reported an error.',
};

export interface ShownText {
  text: string;
  /** The text as the native side answered it, when what is shown differs in more than language. */
  raw?: string;
}

/** A native answer in the page's language; unknown texts are shown as they came. */
export function nativeText(text: string, language: Language): ShownText {
  for (const [native, english] of Object.entries(NATIVE_TEXTS)) {
    if (native.endsWith('：') && text.startsWith(native) && text.length > native.length) {
      const detail = nativeText(text.slice(native.length), language).text;
      return { text: (language === 'zh' ? native : english) + detail, raw: text };
    }
  }
  const dump = text.match(/^X11 error X11Error \{ error_kind: (\w+)/);
  if (dump) return { text: (X11_ERROR_SENTENCES[dump[1]] ?? X11_ERROR_OTHER)[language], raw: text };
  if (language === 'en' && text in NATIVE_TEXTS) return { text: NATIVE_TEXTS[text] };
  return { text };
}
