// The small number beside a window's process that says which workspace it is on, shown only on a
// desktop with more than one.
import type { Workspaces, WindowRecord } from '../api';
import { useTranslate, type Translate } from '../language';

/** Whether workspaces are worth mentioning at all: more than one, and the window manager says
 * which one the user is on. */
export function severalWorkspaces(workspaces: Workspaces | null): workspaces is Workspaces & { current: number } {
  return workspaces !== null && workspaces.count > 1 && workspaces.current !== null;
}

/** The workspace as the user counts them (from 1), with its name where the window manager gives one. */
export function workspaceLabel(window: Pick<WindowRecord, 'desktop' | 'desktop_name'>, t: Translate): string {
  const n = (window.desktop ?? 0) + 1;
  return window.desktop_name ? t('workspaceNamed', { n, name: window.desktop_name }) : t('workspace', { n });
}

interface WorkspaceBadgeProps {
  window: WindowRecord;
  workspaces: Workspaces | null;
}

export function WorkspaceBadge({ window, workspaces }: WorkspaceBadgeProps) {
  const t = useTranslate();
  if (!severalWorkspaces(workspaces) || window.desktop === null) return null;
  const label = workspaceLabel(window, t);
  const here = window.desktop === workspaces.current;
  return (
    <span
      class={`workspace-badge${here ? ' is-current' : ''}`}
      data-workspace={window.desktop}
      title={label}
      aria-label={label}
      role="img"
    >
      {window.desktop + 1}
    </span>
  );
}
