// What a program shortcut does when pressed: hide the program's windows, or show them again.
import type { WindowRecord } from './api';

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
