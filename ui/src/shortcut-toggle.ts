// What a program shortcut does when pressed: hide the program's windows, or show them again.
import { eachWindow, type WindowDetails, type WindowRecord } from './api';
import { keyClass, windowClassOf } from './grouping';

export type ToggleAction = 'hide' | 'show';

/** The hidden list is the truth: windows may have been hidden or restored from the page, the
 * tray or another shortcut since the last press, so the page keeps no toggle flag of its own. */
export function toggleAction(hidden: readonly WindowRecord[], programPath: string): ToggleAction {
  return hidden.some((w) => w.program_path === programPath) ? 'show' : 'hide';
}

export interface ToggleCommands {
  listHiddenWindows(): Promise<WindowRecord[]>;
  hideProgramWindows(programPath: string): Promise<number>;
  showProgramWindows(programPath: string): Promise<number>;
}

/** A class has no command of its own: its windows are found through their details and moved one
 * by one. */
export interface ClassToggleCommands {
  listWindows(): Promise<WindowRecord[]>;
  listHiddenWindows(): Promise<WindowRecord[]>;
  hideWindow(id: string): Promise<void>;
  restoreHiddenWindow(id: string): Promise<void>;
  describeWindows(ids: string[], iconSize: number): Promise<WindowDetails[]>;
}

export interface ToggleResult {
  action: ToggleAction;
  count: number;
}

export async function toggleProgram(commands: ToggleCommands, programPath: string): Promise<ToggleResult> {
  const action = toggleAction(await commands.listHiddenWindows(), programPath);
  const count =
    action === 'show'
      ? await commands.showProgramWindows(programPath)
      : await commands.hideProgramWindows(programPath);
  return { action, count };
}

/** The windows of one class among those without a process (windows with one belong to their
 * executable's group, whatever their class). Details the page already has are used as they are;
 * only windows it has not described yet are asked about, at the size the page asks for anyway so
 * the native side answers from its cache next time. */
async function windowsOfClass(
  commands: ClassToggleCommands,
  windows: readonly WindowRecord[],
  windowClass: string,
  known: Readonly<Record<string, WindowDetails>>,
  iconSize: number,
): Promise<string[]> {
  const candidates = windows.filter((w) => !w.program_path);
  const unknown = candidates.filter((w) => !(w.id in known)).map((w) => w.id);
  const described = new Map(Object.entries(known));
  if (unknown.length > 0) for (const d of await commands.describeWindows(unknown, iconSize)) described.set(d.id, d);
  return candidates.filter((w) => windowClassOf(described.get(w.id)) === windowClass).map((w) => w.id);
}

export async function toggleClass(
  commands: ClassToggleCommands,
  windowClass: string,
  known: Readonly<Record<string, WindowDetails>>,
  iconSize: number,
): Promise<ToggleResult> {
  const hidden = await windowsOfClass(commands, await commands.listHiddenWindows(), windowClass, known, iconSize);
  if (hidden.length > 0) return { action: 'show', count: await eachWindow(hidden, commands.restoreHiddenWindow) };
  const open = await windowsOfClass(commands, await commands.listWindows(), windowClass, known, iconSize);
  return { action: 'hide', count: await eachWindow(open, commands.hideWindow) };
}

/** One press of the shortcut for a group key: an executable's or a class's. */
export function toggleTarget(
  commands: ToggleCommands & ClassToggleCommands,
  target: string,
  known: Readonly<Record<string, WindowDetails>>,
  iconSize: number,
): Promise<ToggleResult> {
  const windowClass = keyClass(target);
  return windowClass === null
    ? toggleProgram(commands, target)
    : toggleClass(commands, windowClass, known, iconSize);
}
