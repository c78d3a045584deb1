// One open window: its title and process, opacity, always-on-top and hide.
import type { WindowRecord } from '../api';
import type { Translate } from '../language';
import type { Problem } from '../problems';
import { LeavingButton } from './LeavingButton';
import { OpacityControl } from './OpacityControl';
import { processText, Row } from './Row';

interface WindowRowProps {
  window: WindowRecord;
  t: Translate;
  topmost: boolean;
  appliedOpacity: number | undefined;
  problem: Problem | undefined;
  /** Where the focus goes when hiding leaves no row to move it to. */
  fallbackFocus(): HTMLElement | null;
  onHide(): void;
  onTopmost(value: boolean): void;
  onOpacityApplied(value: number): void;
  onOpacityFailed(text: string): void;
  onRestoreOpacity(): Promise<void>;
  onDismiss(): void;
}

export function WindowRow(props: WindowRowProps) {
  const { window, t, topmost, problem } = props;
  return (
    <Row
      title={window.title}
      detail={processText(window, t)}
      problem={problem}
      dismissLabel={t('dismiss')}
      onDismiss={props.onDismiss}
    >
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
      <LeavingButton
        scope="row"
        label={t('hideLabel', { title: window.title })}
        fallbackFocus={props.fallbackFocus}
        onPress={props.onHide}
      >
        {t('hide')}
      </LeavingButton>
    </Row>
  );
}
