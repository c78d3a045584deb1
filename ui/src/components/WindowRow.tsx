// One open window: its title and process, opacity, always-on-top and hide.
import type { WindowRecord } from '../api';
import type { Translate } from '../language';
import type { Problem } from '../problems';
import { Note } from './Note';
import { OpacityControl } from './OpacityControl';

interface WindowRowProps {
  window: WindowRecord;
  t: Translate;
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
  return (
    <li class="row">
      <div class="row-main">
        <span class="row-title" title={window.title}>
          {window.title}
        </span>
        <span class="row-meta">{pid}</span>
      </div>
      <OpacityControl
        window={window}
        applied={props.appliedOpacity}
        t={t}
        onApplied={props.onOpacityApplied}
        onFailed={props.onOpacityFailed}
        onRestore={props.onRestoreOpacity}
      />
      <label class="switch" title={t('topmostLabel', { title: window.title })}>
        <input
          type="checkbox"
          role="switch"
          checked={topmost}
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
