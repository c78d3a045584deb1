// One open window: its title and process, opacity, always-on-top and hide.
import type { DesktopFacts, WindowDetails, WindowRecord } from '../api';
import type { Translate } from '../language';
import type { Problem } from '../problems';
import { Note } from './Note';
import { OpacityControl } from './OpacityControl';

interface WindowRowProps {
  window: WindowRecord;
  t: Translate;
  details?: WindowDetails;
  facts: DesktopFacts | null;
  topmost: boolean;
  appliedOpacity: number | undefined;
  problem: Problem | undefined;
  onHide(button: HTMLButtonElement): void;
  onTopmost(value: boolean): void;
  onOpacityApplied(value: number): void;
  onOpacityFailed(text: string): void;
  onRestoreOpacity(): Promise<void>;
  onDismiss(): void;
}

export function WindowRow(props: WindowRowProps) {
  const { window, t, topmost, problem } = props;
  const pid = window.process_id > 0 ? t('processId', { pid: window.process_id }) : t('processUnknown');
  const icon = props.details?.icon ?? props.details?.app?.icon;
  const wm = props.facts?.window_manager;
  const wmName = wm?.name || t('unknownWm');
  // Controls the window manager cannot carry out are disabled, with the reason where they are.
  const noHide = wm && !wm.iconify ? t('noIconify', { wm: wmName }) : undefined;
  const noAbove = wm && !wm.always_on_top ? t('noAbove', { wm: wmName }) : undefined;
  const noCompositor = props.facts && !props.facts.compositing ? t('noCompositor') : undefined;
  return (
    <li class="row">
      {icon ? <img class="row-icon" src={icon} alt="" width={20} height={20} /> : <span class="row-icon" />}
      <div class="row-main">
        <span class="row-title" title={window.title}>
          {window.title}
        </span>
        <span class="row-meta">{pid}</span>
      </div>
      <div class="row-opacity" title={noCompositor}>
      <OpacityControl
        window={window}
        applied={props.appliedOpacity}
        t={t}
        onApplied={props.onOpacityApplied}
        onFailed={props.onOpacityFailed}
        onRestore={props.onRestoreOpacity}
      />
      {noCompositor ? <span class="control-note" data-note="no-compositor">{noCompositor}</span> : null}
      </div>
      <label class="switch" title={noAbove ?? t('topmostLabel', { title: window.title })}>
        <input
          type="checkbox"
          role="switch"
          checked={topmost}
          disabled={noAbove !== undefined}
          aria-label={t('topmostLabel', { title: window.title })}
          onChange={(e) => props.onTopmost(e.currentTarget.checked)}
        />
        <span class="switch-track" aria-hidden="true" />
        <span class="switch-text" aria-hidden="true">
          {t('topmost')}
        </span>
      </label>
      <button
        type="button"
        class="button"
        data-row-action=""
        disabled={noHide !== undefined}
        title={noHide}
        aria-label={t('hideLabel', { title: window.title })}
        onClick={(e) => props.onHide(e.currentTarget)}
      >
        {t('hide')}
      </button>
      {problem ? (
        <div class="row-note">
          <Note problem={problem} dismissLabel={t('dismiss')} onDismiss={props.onDismiss} />
        </div>
      ) : null}
    </li>
  );
}
