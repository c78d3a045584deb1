// One row of a list: its icon, what it is with a detail beneath, its controls, and its message below.
import type { ComponentChildren } from 'preact';
import type { WindowRecord } from '../api';
import type { Translate } from '../language';
import type { Problem } from '../problems';
import { IconSlot } from './Icons';
import { Note } from './Note';

interface RowProps {
  title: string;
  /** Shown on hover; the title itself by default, as a long one is cut short. */
  titleHint?: string;
  detail: string;
  detailHint?: string;
  /** Shown before the detail, such as the window's workspace. */
  badge?: ComponentChildren;
  /** A data URL; rows of a list with icons show a generic one when a window has none, so titles line up. */
  icon?: string | null;
  withIcon?: boolean;
  problem: Problem | undefined;
  onDismiss(): void;
  /** More to say below the row's message, such as what it tries again. */
  notes?: ComponentChildren;
  /** A click on the row itself, not on one of its controls. */
  onActivate?: () => void;
  children: ComponentChildren;
}

export function Row({ title, titleHint, detail, detailHint, badge, icon, withIcon, problem, onDismiss, notes, onActivate, children }: RowProps) {
  const activate = onActivate
    ? (event: MouseEvent) => {
        if (!(event.target instanceof Element) || !event.target.closest('button, a, input, select, details')) onActivate();
      }
    : undefined;
  return (
    <li class="row" onClick={activate}>
      {icon || withIcon ? <IconSlot src={icon} className="row-icon" /> : null}
      <div class="row-main">
        <span class="row-title" title={titleHint ?? title}>
          {title}
        </span>
        <span class="row-meta" title={detailHint}>
          {badge}
          {detail}
        </span>
      </div>
      {children}
      {problem || notes ? (
        <div class="row-note">
          {problem ? <Note problem={problem} onDismiss={onDismiss} /> : null}
          {notes}
        </div>
      ) : null}
    </li>
  );
}

/** A window row's detail: the process it belongs to, where the native side knows it. */
export function processText(window: WindowRecord, t: Translate): string {
  return window.process_id > 0 ? t('processId', { pid: window.process_id }) : t('processUnknown');
}
