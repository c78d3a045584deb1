// The page's only way to the native side: one typed function per command and shell operation.
import { arrayOf, isBoolean, isInteger, isNothing, isNumber, isString, nullable, oneOf, record, type Check } from './shape';

/** One client window as the native side describes it. */
export interface WindowRecord {
  id: string;
  title: string;
  process_id: number;
  program_path: string;
  is_topmost: boolean;
  /** The workspace, numbered from 0; null for a window on every workspace or when the window
   * manager does not say. A hidden window's record keeps the one it was hidden from. */
  desktop: number | null;
  /** That workspace's name, null when it has none. */
  desktop_name: string | null;
}

export type ShortcutState = 'Pressed' | 'Released';

export interface ShortcutEvent {
  shortcut: string;
  id: number;
  state: ShortcutState;
}

export interface Bridge {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    pavrin?: Bridge;
  }
}

/** The native side rejects with its user-facing text; anything else is our own fault and is
 * shown as it is, so no failure reaches the user without words. */
export function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (reason instanceof Error) return reason.message;
  try {
    return JSON.stringify(reason) ?? String(reason);
  } catch {
    return String(reason);
  }
}

export type Settled<T> = { ok: true; value: T } | { ok: false; text: string };

/** A call's outcome as a value, with a failure already in the words the user sees. */
export const settle = <T,>(promise: Promise<T>): Promise<Settled<T>> =>
  promise.then(
    (value) => ({ ok: true as const, value }),
    (reason: unknown) => ({ ok: false as const, text: errorText(reason) }),
  );

function bridge(): Bridge {
  const found = window.pavrin;
  if (!found) throw 'window.pavrin is not available: the page must run inside Lurvik.';
  return found;
}

function call(name: string, args?: Record<string, unknown>): Promise<unknown> {
  try {
    return bridge().invoke(name, args);
  } catch (reason) {
    return Promise.reject(errorText(reason));
  }
}

function unexpected(name: string, value: unknown): string {
  return `Unexpected answer from ${name}: ${errorText(value)}`;
}

/** Every answer passes through here: one of another shape is refused with the same sentence. */
async function answer<T>(name: string, args: Record<string, unknown> | undefined, fits: Check<T>): Promise<T> {
  const value = await call(name, args);
  if (!fits(value)) throw unexpected(name, value);
  return value;
}

const isWindowRecord = record<WindowRecord>({
  id: isString,
  title: isString,
  process_id: isNumber,
  program_path: isString,
  is_topmost: isBoolean,
  desktop: nullable(isInteger),
  desktop_name: nullable(isString),
});

const windowList = (name: string): Promise<WindowRecord[]> => answer(name, undefined, arrayOf(isWindowRecord));

const nothing = (name: string, args?: Record<string, unknown>): Promise<void> => answer(name, args, isNothing);

const count = (name: string, args: Record<string, unknown>): Promise<number> => answer(name, args, isInteger);

const flag = (name: string, args?: Record<string, unknown>): Promise<boolean> => answer(name, args, isBoolean);

export const listWindows = (): Promise<WindowRecord[]> => windowList('list_windows');
export const listHiddenWindows = (): Promise<WindowRecord[]> => windowList('list_hidden_windows');
export const hideWindow = (id: string): Promise<void> => nothing('hide_window', { id });
export const restoreHiddenWindow = (id: string): Promise<void> =>
  nothing('restore_hidden_window', { id });

/** One command per window, for groups the native side cannot name by program; answers how many
 * succeeded, like the program commands, and fails only when none did and one failed. */
export async function eachWindow(ids: readonly string[], command: (id: string) => Promise<void>): Promise<number> {
  const results = await Promise.allSettled(ids.map((id) => command(id)));
  const done = results.filter((r) => r.status === 'fulfilled').length;
  const failed = results.find((r): r is PromiseRejectedResult => r.status === 'rejected');
  if (done === 0 && failed) throw failed.reason;
  return done;
}
export const hideProgramWindows = (programPath: string): Promise<number> =>
  count('hide_program_windows', { programPath });
export const showProgramWindows = (programPath: string): Promise<number> =>
  count('show_program_windows', { programPath });

/** `opacity` is a whole percentage from 0 to 100, as the native side takes it; anything else is
 * refused here, before it is sent. */
export function setWindowOpacity(id: string, opacity: number): Promise<void> {
  if (!Number.isInteger(opacity) || opacity < 0 || opacity > 100) {
    return Promise.reject(`Opacity must be a whole number from 0 to 100, not ${opacity}.`);
  }
  return nothing('set_window_opacity', { id, opacity });
}

export const restoreWindowOpacity = (id: string): Promise<void> =>
  nothing('restore_window_opacity', { id });
export const setWindowTopmost = (id: string, topmost: boolean): Promise<void> =>
  nothing('set_window_topmost', { id, topmost });
export const setTrayLocale = (showLabel: string, quitLabel: string, tooltip: string): Promise<void> =>
  nothing('set_tray_locale', { showLabel, quitLabel, tooltip });

/** Ends the program the way the tray's quit item does: every changed window is put back first. */
export const quit = (): Promise<void> => nothing('quit');

/** The program's own tray icon, and the event that tells when a host starts or stops showing a tray. */
const MAIN_TRAY = 'main-tray';
const TRAY_HOST_EVENT = 'pavrin://tray-host';

interface TrayHostEvent {
  payload?: { id?: unknown; shown?: unknown };
}

/** Calls `changed` with whether a tray host shows the program's icon, once with the state now and
 * again on each change; `failed` hears why it cannot be followed. Returns the unsubscribe. */
export function watchTrayHost(changed: (shown: boolean) => void, failed: (text: string) => void): () => void {
  let active = true;
  let listener: number | null = null;
  const tell = (shown: unknown) => {
    if (active && typeof shown === 'boolean') changed(shown);
  };
  const unlisten = () => {
    if (listener === null) return;
    void nothing('event.unlisten', { event: TRAY_HOST_EVENT, eventId: listener }).catch(() => undefined);
    listener = null;
  };
  answer(
    'event.listen',
    {
      event: TRAY_HOST_EVENT,
      handler: (event: TrayHostEvent) => {
        if (event?.payload?.id === MAIN_TRAY) tell(event.payload.shown);
      },
    },
    isInteger,
  )
    .then((id) => {
      listener = id;
      if (!active) return unlisten();
      // Asked once listening, so that no change falls between the answer and the first event.
      return flag('tray.is_shown_by_host', { id: MAIN_TRAY }).then(tell);
    })
    .catch((reason: unknown) => active && failed(errorText(reason)));
  return () => {
    active = false;
    unlisten();
  };
}

export const registerShortcut = (
  shortcuts: string[],
  handler: (event: ShortcutEvent) => void,
): Promise<void> => nothing('global_shortcut.register', { shortcuts, handler });

export const unregisterShortcut = (shortcuts: string[]): Promise<void> =>
  nothing('global_shortcut.unregister', { shortcuts });

/** While the recorder listens: the keyboard held for this window, so a combination the desktop
 * grabs reaches the page instead of firing there. */
export const holdKeyboard = (): Promise<void> => nothing('global_shortcut.hold_keyboard');

export const releaseKeyboard = (): Promise<void> => nothing('global_shortcut.release_keyboard');

/** How many windows the journal replay at start put back after an unexpected stop (told once,
 * then 0), and why this run's changes are not in a journal (null while they are). */
export interface JournalReport {
  replayedWindows: number;
  journalProblem: string | null;
}

const isJournalReport = record<JournalReport>({ replayedWindows: isNumber, journalProblem: nullable(isString) });

export const takeJournalReport = (): Promise<JournalReport> => answer('take_journal_report', undefined, isJournalReport);

/** What describe_windows tells about one window. */
export interface WindowDetails {
  id: string;
  wm_class: { instance: string; class: string } | null;
  window_type: string;
  icon: string | null;
  app: { id: string; name: string; icon: string | null; matched_by: string } | null;
  display_name: string;
}

const isWindowDetails = record<WindowDetails>({
  id: isString,
  wm_class: nullable(record<{ instance: string; class: string }>({ instance: isString, class: isString })),
  window_type: isString,
  icon: nullable(isString),
  app: nullable(
    record<NonNullable<WindowDetails['app']>>({ id: isString, name: isString, icon: nullable(isString), matched_by: isString }),
  ),
  display_name: isString,
});

export const describeWindows = (ids: string[], iconSize: number): Promise<WindowDetails[]> =>
  answer('describe_windows', { ids, iconSize }, arrayOf(isWindowDetails));

export interface DesktopFacts {
  window_manager: { name: string | null; client_list: boolean; iconify: boolean; always_on_top: boolean };
  compositing: boolean;
  wayland: boolean;
  shortcuts: { available: boolean; where: 'everywhere' | 'x11_focus' };
}

const isDesktopFacts = record<DesktopFacts>({
  window_manager: record<DesktopFacts['window_manager']>({
    name: nullable(isString),
    client_list: isBoolean,
    iconify: isBoolean,
    always_on_top: isBoolean,
  }),
  compositing: isBoolean,
  wayland: isBoolean,
  shortcuts: record<DesktopFacts['shortcuts']>({ available: isBoolean, where: oneOf('everywhere', 'x11_focus') }),
});

export const desktopFacts = (): Promise<DesktopFacts> => answer('desktop_facts', undefined, isDesktopFacts);

/** The window manager's workspaces: how many, which one the user is on (null when it keeps none)
 * and the names it gives them (maybe fewer than `count`). */
export interface Workspaces {
  count: number;
  current: number | null;
  names: string[];
}

const isWorkspaces = record<Workspaces>({ count: isNumber, current: nullable(isNumber), names: arrayOf(isString) });

export const desktopWorkspaces = (): Promise<Workspaces> => answer('desktop_workspaces', undefined, isWorkspaces);

export const isWindowVisible = (): Promise<boolean> => flag('window.is_visible');

/** What the search matches a text by beyond its own letters, which only the native side can tell:
 * accents dropped, Chinese spelled in pinyin, whole and by initials ("日志": "rizhi" and "rz"). */
export interface SearchForm {
  spelled: string;
  initials: string;
}

const isSearchForm = record<SearchForm>({ spelled: isString, initials: isString });

/** One form per text, in the order asked. */
export async function searchForms(texts: string[]): Promise<SearchForm[]> {
  const forms = await answer('search_forms', { texts }, arrayOf(isSearchForm));
  if (forms.length !== texts.length) throw unexpected('search_forms', forms);
  return forms;
}

/** Brings the program's own window to the front, as after restoring many windows at once, which the
 * window manager stacks above it. */
export const focusOwnWindow = (): Promise<void> => nothing('window.set_focus');

// One native subscription serves every caller, however often the page subscribes and leaves.
const desktopListeners = new Set<() => void>();
let desktopWatch: Promise<void> | null = null;

/** Calls `changed` each time the native side says the desktop's windows changed (once per run of
 * changes, 50 ms after its last and at the latest 100 ms after its first); `failed` hears why the
 * native side cannot watch. Returns the unsubscribe. */
export function watchDesktopChanges(changed: () => void, failed: (text: string) => void): () => void {
  desktopListeners.add(changed);
  desktopWatch ??= nothing('desktop_watch.listen', {
    handler: () => desktopListeners.forEach((listener) => listener()),
  }).catch((reason: unknown) => {
    desktopWatch = null;
    throw errorText(reason);
  });
  desktopWatch.catch(failed);
  return () => desktopListeners.delete(changed);
}

/** Whether a native side (or the development stand-in) is present at all. */
export const hasBridge = (): boolean => window.pavrin !== undefined;
