// The texts the native side can answer, with their English forms; X11 error dumps become a plain
// sentence, with the raw text kept for whoever asks for it.
import type { Language } from './texts';

/** Whole texts, and prefixes that a detail follows (the detail is kept as it came). */
export const NATIVE_TEXTS: Record<string, string> = {
  'Linux 窗口控制需要 X11/XWayland 和支持 EWMH 的窗口管理器；Wayland 原生窗口不可由其他客户端控制。':
    'Window control on Linux needs X11/XWayland and an EWMH window manager; native Wayland windows cannot be controlled by other programs.',
  'X11 窗口管理器没有提供 EWMH 窗口列表。': 'The X11 window manager provides no EWMH window list.',
  '无法连接 KWin，请确认 KWin 正在运行。': 'Cannot reach KWin; check that KWin is running.',
  'KWin 没有运行本程序的窗口控制脚本。': 'KWin did not run this program\'s window-control script.',
  'KWin 没有及时回应窗口请求，请稍后再试。': 'KWin did not answer the window request in time; try again in a moment.',
  'KWin 拒绝了窗口请求。': 'KWin refused the window request.',
  '无法连接 Wayland 合成器。': 'Cannot reach the Wayland compositor.',
  '这个 Wayland 合成器不提供窗口列表（zwlr_foreign_toplevel_manager_v1）。':
    'This Wayland compositor provides no window list (zwlr_foreign_toplevel_manager_v1).',
  '与 Wayland 合成器的连接已经断开。': 'The connection to the Wayland compositor was lost.',
  '这个 Wayland 合成器没有座位（wl_seat），无法激活窗口。':
    'This Wayland compositor has no seat (wl_seat), so windows cannot be activated.',
  'Wayland 合成器没有激活这个窗口。': 'The Wayland compositor did not activate this window.',
  '这个 Wayland 合成器不支持最小化窗口。': 'This Wayland compositor does not support minimising windows.',
  '这个 Wayland 合成器不支持窗口置顶。': 'This Wayland compositor does not support keeping windows on top.',
  '这个 Wayland 合成器不支持设置窗口透明度。': 'This Wayland compositor does not support setting window opacity.',
  '无法准备 KWin 的窗口控制脚本：总线名称无效。': 'Cannot prepare the KWin window-control script: the bus name is not valid.',
  '所选窗口已经关闭，请刷新列表。': 'The selected window has closed; refresh the list.',
  '无法写入窗口变更记录：': 'Cannot write the record of window changes: ',
  '无法生成 X 服务器标记：': 'Cannot make the X server token: ',
  '无法在 X 服务器上留下标记。': 'Cannot leave a token on the X server.',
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
  '系统的 ICU 库无法提供拼音转换。': "The system's ICU library cannot spell Chinese in pinyin.",
  '无法监视桌面变化：': 'Cannot watch the desktop for changes: ',
  '全局快捷键不可用：': 'Global shortcuts are not available: ',
  '无法加载 libX11.so.6：': 'Cannot load libX11.so.6: ',
  '内存不足，无法处理这次调用。': 'Out of memory; this call could not be handled.',
  '只接受本程序自己页面发来的调用。': "Only calls from this program's own page are accepted.",
  '调用格式不正确：需要命令名和 JSON 对象形式的参数。': 'Malformed call: a command name and arguments as a JSON object are needed.',
  '调用消息超过 16 MiB，已拒绝。': 'The call message is larger than 16 MiB and was refused.',
  '调用消息的嵌套超过 256 层，已拒绝。': 'The call message is nested deeper than 256 levels and was refused.',
  '无法创建全局快捷键线程的唤醒描述符。': 'Cannot create the wake-up descriptor of the global shortcut thread.',
  '无法创建桌面监视线程的唤醒描述符。': 'Cannot create the wake-up descriptor of the desktop watch thread.',
  'X 服务器没有给出桌面监视所需的原子。': 'The X server did not name the atoms the desktop watch needs.',
  '这是桌面的根窗口，不能对它进行操作。': "This is the desktop's root window; it cannot be changed.",
  '这是本程序自己的窗口，不能对它进行操作。': "This is Lurvik's own window; it cannot be changed.",
  '这是桌面面板或桌面背景窗口，不能隐藏。': 'This is a desktop panel or the desktop background; it cannot be hidden.',
  '当前窗口管理器没有声明支持 _NET_WM_STATE_HIDDEN（隐藏窗口），无法隐藏窗口。':
    'The window manager does not declare support for _NET_WM_STATE_HIDDEN (hidden windows), so windows cannot be hidden.',
  '窗口管理器没有执行隐藏请求，窗口仍然显示在屏幕上。':
    'The window manager did not carry out the request to hide; the window is still on the screen.',
  '当前窗口管理器没有声明支持 _NET_WM_STATE_ABOVE（窗口置顶），无法设置窗口置顶。':
    'The window manager does not declare support for _NET_WM_STATE_ABOVE (always on top), so windows cannot be kept on top.',
  // Pieces that longer answers are put together from, with a detail of the call between them.
  '缺少必需的参数“': 'Missing required argument “',
  '参数“': 'Argument “',
  '”应为': '” should be ',
  '”应为字符串数组，其中却有': '” should be an array of strings, but it holds ',
  '，实际是': ', but it is ',
  '，实际是 ': ', but it is ',
  '快捷键“': 'The shortcut “',
  '”在这次注册中列出了两次。': '” is listed twice in this registration.',
  '”已经注册。': '” is already registered.',
  '”没有注册。': '” is not registered.',
  '”无效：': '” is not valid: ',
  '两个“+”号之间是空的': 'an empty part between two “+” signs',
  '键“': 'the key “',
  '”之后不能再有内容': '” must come last',
  '没有名为“': 'there is no key named “',
  '”的键': '”',
  '修饰键之后缺少按键': 'no key after the modifiers',
  '无法注册快捷键“': 'Cannot register the shortcut “',
  '”：这个键盘上没有 ': '”: this keyboard has no key ',
  ' 键。': '.',
  '”：它与“': '”: it is the same key combination as “',
  '”是同一个组合键。': '”.',
  '”：这个组合键已被其他 X 客户端占用。': '”: another X program already uses this key combination.',
  '”：这个组合键已被其他程序占用。': '”: another program already uses this key combination.',
  '”：X 服务器拒绝了这次抓取（': '”: the X server refused the grab (',
  '”：KDE 全局快捷键服务出错（': '”: the KDE global shortcut service failed (',
  '无法连接会话总线：': 'Cannot connect to the session bus: ',
  '）。': ').',
  '无法独占键盘：另一个程序正独占着键盘。': 'Cannot hold the keyboard: another program holds it.',
  '无法独占键盘：窗口没有显示。': 'Cannot hold the keyboard: the window is not shown.',
  '无法独占键盘：另一个程序冻结了键盘。': 'Cannot hold the keyboard: another program has frozen it.',
  '无法独占键盘。': 'Cannot hold the keyboard.',
  '全局快捷键已停止：与 X 服务器的连接已关闭。': 'Global shortcuts stopped: the connection to the X server is closed.',
  '无法连接 X 显示服务器“': 'Cannot connect to the X display “',
  'libX11.so.6 缺少函数 ': 'libX11.so.6 lacks the function ',
  '空值（null）': 'null',
  '布尔值': 'a boolean',
  '字符串': 'a string',
  '字符串数组': 'an array of strings',
  '对象': 'an object',
  '数组': 'an array',
  '数': 'a number',
  '整数': 'an integer',
  '函数': 'a function',
  '带小数的数': 'a fractional number',
  '不支持的值': 'an unsupported value',
  'true 或 false': 'true or false',
  '0 到 4294967295 之间的整数': 'an integer from 0 to 4294967295',
  '64 位整数': 'a 64-bit integer',
  '未知错误': 'unknown error',
  // The shell's built-in groups, whole and in pieces around the caller's input.
  '资源 ': 'Resource ',
  ' 不存在或已经关闭。': ' does not exist or has been closed.',
  ' 是': ' is ',
  '，不是': ', not ',
  '图片': 'an image',
  '菜单': 'a menu',
  '菜单项': 'a menu item',
  '托盘图标': 'a tray icon',
  '资源': 'a resource',
  ' 是没有子菜单的菜单项，不是菜单。': ' is a menu item without a submenu, not a menu.',
  '找不到窗口“': 'Cannot find the window “',
  '找不到网页视图“': 'Cannot find the web view “',
  '找不到窗口。': 'The window was not found.',
  '这个平台不支持 ': 'This platform does not support ',
  '开发者工具只在测试版本中提供。': 'The developer tools are available only in the testing build.',
  '参数“items”应为数组。': 'Argument “items” should be an array.',
  '参数“items”的每一项应为菜单项的资源号或菜单项描述。':
    'Each entry of argument “items” should be a menu item id or a menu item description.',
  ' 类菜单项不能包含子项。': ' items have no items of their own.',
  '菜单种类“': 'The menu kind “',
  '”不存在；可用的有 menu、normal、check、icon、separator、submenu。':
    '” does not exist; the kinds are menu, normal, check, icon, separator and submenu.',
  '菜单项种类“': 'The menu item kind “',
  '”不存在；可用的有 normal、check、icon、separator、submenu。':
    '” does not exist; the kinds are normal, check, icon, separator and submenu.',
  '这个菜单正作为菜单栏显示，不能弹出。': 'The menu is shown as a menu bar and cannot pop up.',
  '这个菜单正作为菜单栏显示，不能作为托盘菜单。': 'The menu is shown as a menu bar and cannot be a tray menu.',
  '窗口没有显示。': 'The window is not shown.',
  '参数“at”应为以窗口逻辑像素表示的 {x, y}。': "Argument “at” should be {x, y} in the window's logical pixels.",
  '应用程序菜单要求正好有一个窗口。': 'An application menu needs exactly one window.',
  '子菜单不能作为菜单栏。': 'A submenu cannot be a menu bar.',
  '这个菜单已经是另一个窗口的菜单栏。': 'The menu is already the menu bar of another window.',
  '菜单项“': 'The menu item “',
  '”已经属于一个菜单，请先从那里移除。': '” already belongs to a menu; remove it there first.',
  '子菜单“': 'The submenu “',
  '”不能放进它自己。': '” cannot be put inside itself.',
  '”不在这个菜单里。': '” is not in this menu.',
  '位置 ': 'Position ',
  ' 超出了菜单的 ': " is past the menu's ",
  ' 项。': ' items.',
  '只有 icon 类菜单项才有图标，': 'Only icon items have an icon, ',
  '只有 check 类菜单项才有勾选标记，': 'Only check items have a check mark, ',
  ' 类没有。': ' items do not.',
  '分隔线没有文字。': 'A separator has no text.',
  '这个图标无法转换成图片。': 'The icon cannot be made into a picture.',
  ' 类菜单项没有快捷键。': ' items have no accelerator.',
  '图片的宽和高必须在 1 到 ': 'Image dimensions must be from 1 to ',
  ' 像素之间，实际是 ': ' pixels, but they are ',
  ' 像素之间。': ' pixels.',
  ' 图片的 RGBA 数据应为 ': ' image needs RGBA data of ',
  ' 字节，实际是 ': ' bytes, but it has ',
  ' 字节。': ' bytes.',
  '”应为 0 到 255 之间的整数组成的数组。': '” should be an array of integers from 0 to 255.',
  '不支持这种图片像素格式。': "The image's pixel format is not supported.",
  '图片数据是空的。': 'The image bytes are empty.',
  '这些数据不是图片。': 'The bytes are not an image.',
  '图片路径必须是绝对路径，实际是“': 'The image path must be absolute, but it is “',
  '”不是可读取的图片文件。': '” is not a readable image file.',
  '”不是图片文件。': '” is not an image file.',
  '”无法作为图片读取。': '” cannot be read as an image.',
  '参数“path”应为相对路径。': 'Argument “path” should be a relative path.',
  '用户没有 ': 'The user has no ',
  ' 目录。': ' directory.',
  '应用程序标识“': 'The application identifier “',
  '”不能用作文件夹名。': '” cannot name a folder.',
  '基础目录“': 'The base directory “',
  '”不存在；可用的有 ': '” does not exist; the known ones are ',
  '、': ', ',
  '未知的基础目录。': 'Unknown base directory.',
  '参数“event”的事件名只能包含字母、数字和“-”“/”“:”“_”，实际是“':
    'Argument “event”: event names may hold only letters, digits and “-”, “/”, “:”, “_”, but it is “',
  '托盘图标文件只保存在本程序的私有文件夹中，页面不能另选目录。':
    "Tray icon files are kept only in the program's private folder; the page cannot choose another directory.",
  '托盘图标“': 'The tray icon “',
  '”属于本程序，页面只能更改自己创建的托盘图标。': '” belongs to the program; the page may change only tray icons it created.',
  '”属于本程序，页面只能移除自己创建的托盘图标。': '” belongs to the program; the page may remove only tray icons it created.',
  '”已经移除。': '” has been removed.',
  '没有托盘图标“': 'There is no tray icon “',
  '标识为“': 'A tray icon with the id “',
  '”的托盘图标已经存在。': '” already exists.',
  '图标的 RGBA 数据与它的宽和高不符。': "The icon's RGBA data does not match its width and height.",
  '图标无法保存为 PNG。': 'The icon cannot be written as PNG.',
  '托盘图标文件名必须是不含路径的名字。': 'Tray icon file names must be plain names.',
  '修饰键“': 'the modifier “',
  '”重复出现': '” is repeated',
  // The labels of menu.create_default, for a page that relabels them by id.
  '关于 ': 'About ',
  '编辑': 'Edit',
  '撤销': 'Undo',
  '重做': 'Redo',
  '剪切': 'Cut',
  '复制': 'Copy',
  '粘贴': 'Paste',
  '全选': 'Select All',
  // Files and folders of our own, and why the system refused them.
  '无法打开文件夹“': 'Cannot open the folder “',
  '无法创建文件夹“': 'Cannot create the folder “',
  '无法检查文件夹“': 'Cannot inspect the folder “',
  '无法修改文件夹权限“': 'Cannot change the permissions of the folder “',
  '无法在文件夹中创建文件“': 'Cannot create a file in the folder “',
  '无法写入文件“': 'Cannot write the file “',
  '无法删除文件“': 'Cannot remove the file “',
  '”：': '”: ',
  '”不是本程序自己的文件夹。': '” is not a folder of the program’s own.',
  '”不是不含路径的文件名。': '” is not a plain file name.',
  '没有权限': 'permission denied',
  '文件系统是只读的': 'the file system is read-only',
  '磁盘空间不足': 'the disk is full',
  '超出了磁盘配额': 'the disk quota is exceeded',
  '文件或文件夹不存在': 'no such file or folder',
  '路径中有一部分不是文件夹': 'a part of the path is not a folder',
  '这是一个文件夹': 'it is a folder',
  '已经存在': 'it already exists',
  '路径中有符号链接': 'the path holds a symbolic link',
  '名字太长': 'the name is too long',
  '打开的文件太多': 'too many open files',
  '内存不足': 'out of memory',
  '读写设备时出错': 'an input/output error',
  '系统不支持这个操作': 'the system does not support this',
  '系统错误 ': 'system error ',
  // A call whose JSON cannot be read, told by the argument it broke in.
  '本程序的回答无法读取。': "The program's answer cannot be read.",
  '有一个参数名无法读取：': 'An argument name cannot be read: ',
  '”的值无法读取：': '”: its value cannot be read: ',
  '数超出了可以表示的范围': 'the number is out of the range that can be represented',
  '字符串里有不成对的 UTF-16 代理项': 'the string holds a lone UTF-16 surrogate',
  '字符串不是有效的 UTF-8': 'the string is not valid UTF-8',
  '字符串里有未转义的控制字符': 'the string holds an unescaped control character',
  '它不是有效的 JSON': 'it is not valid JSON',
};

/** Punctuation that closes the answers put together from pieces. */
const CLOSING: Record<string, string> = { '。': '.', '”': '”', '“': '“' };

/** Longest pieces first, so a piece is not taken for a shorter one inside it. */
const PIECES = Object.keys(NATIVE_TEXTS).sort((a, b) => b.length - a.length);
const PIECE_PATTERN = new RegExp(PIECES.map((p) => p.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).join('|'), 'g');
const CJK = /[\u3000-\u303f\u4e00-\u9fff\uff00-\uffef]/;

/** An answer put together from known pieces around details, in English; null when a Chinese part
 * is not among the pieces, so the text is shown as it came rather than half translated. */
function fromPieces(text: string): string | null {
  const english = text.replace(PIECE_PATTERN, (piece) => NATIVE_TEXTS[piece]).replace(/[。”“]$/, (c) => CLOSING[c])
    .replace(/ {2,}/g, ' ');
  return CJK.test(english) ? null : english;
}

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

/** The few texts that come in English (the shell's routing answers, named that way by its
 * protocol, and the page's own checks of an answer), with their Chinese forms. */
const ENGLISH_TEXTS: Array<[RegExp, (...parts: string[]) => string]> = [
  [/^Command (\S+) not found$/, (name) => `找不到命令 ${name}。`],
  [/^Command (\S+) not allowed by ACL$/, (name) => `命令 ${name} 不在允许调用的范围内。`],
  [/^window\.pavrin is not available: the page must run inside Lurvik\.$/, () => '找不到 window.pavrin：这个页面只能在 Lurvik 里运行。'],
  [/^Unexpected answer from (\S+): ([\s\S]*)$/, (name, value) => `${name} 的回答不是预期的形式：${value}`],
  [/^Opacity must be a whole number from 0 to 100, not (.*)\.$/, (value) => `透明度必须是 0 到 100 之间的整数，而不是 ${value}。`],
];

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
  if (language === 'zh') {
    for (const [pattern, chinese] of ENGLISH_TEXTS) {
      const match = text.match(pattern);
      if (match) return { text: chinese(...match.slice(1)) };
    }
  }
  if (language === 'en' && text in NATIVE_TEXTS) return { text: NATIVE_TEXTS[text] };
  if (language === 'en') {
    const english = fromPieces(text);
    if (english !== null) return { text: english };
  }
  return { text };
}
