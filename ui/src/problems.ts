// Messages tied to the place where an action was taken: native error texts and short results.
import { useCallback, useState } from 'preact/hooks';

export type ProblemKind = 'error' | 'info';

export interface Problem {
  kind: ProblemKind;
  text: string;
  /** What the message is about, for when its place (a row) is no longer on screen. */
  subject: string;
}

export type Problems = Record<string, Problem>;

export const placeKey = {
  window: (id: string) => `window:${id}`,
  program: (path: string) => `program:${path}`,
  hiddenWindow: (id: string) => `hidden:${id}`,
  hiddenProgram: (path: string) => `hidden-program:${path}`,
  lists: 'lists',
  /** The program as a whole: quitting, and following the tray host. */
  app: 'app',
  language: 'language',
  shortcut: (path: string) => `shortcut:${path}`,
  shortcutForm: 'shortcut-form',
  shortcutStore: 'shortcut-store',
};

/** Messages whose place is not shown any more (the row left the list) are still owed to the
 * user; the view lists them at its top until dismissed. */
export function orphanedProblems(problems: Problems, prefix: string, shownKeys: ReadonlySet<string>) {
  return Object.entries(problems).filter(([key]) => key.startsWith(prefix) && !shownKeys.has(key));
}

export interface ProblemBoard {
  problems: Problems;
  report(key: string, problem: Problem): void;
  clear(key: string): void;
}

export function useProblems(): ProblemBoard {
  const [problems, setProblems] = useState<Problems>({});
  const report = useCallback((key: string, problem: Problem) => {
    setProblems((current) => ({ ...current, [key]: problem }));
  }, []);
  const clear = useCallback((key: string) => {
    setProblems((current) => {
      if (!(key in current)) return current;
      const next = { ...current };
      delete next[key];
      return next;
    });
  }, []);
  return { problems, report, clear };
}
