// One open window: its icon, title and process, opacity, always-on-top and hide.
import { windowIcon } from '../use-desktop';
import type { DesktopFacts, WindowDetails, WindowRecord, Workspaces } from '../api';
import { useTranslate, type Translate } from '../language';
import type { Problem } from '../problems';
import { LeavingButton } from './LeavingButton';
import { OpacityControl } from './OpacityControl';
import { processText, Row } from './Row';
import { WorkspaceBadge } from './WorkspaceBadge';

interface WindowRowProps {
  window: WindowRecord;
  details?: WindowDetails;
  facts: DesktopFacts | null;
  workspaces: Workspaces | null;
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

/** Why the window manager cannot hide windows, or undefined when it can (or is not known yet). */
export function hideUnavailable(facts: DesktopFacts | null, t: Translate): string | undefined {
  const wm = facts?.window_manager;
  return wm && !wm.iconify ? t('noIconify', { wm: wm.name || t('unknownWm') }) : undefined;
}

/** Why the window manager cannot keep windows above others, or undefined when it can. */
export function aboveUnavailable(facts: DesktopFacts | null, t: Translate): string | undefined {
  const wm = facts?.window_manager;
  return wm && !wm.always_on_top ? t('noAbove', { wm: wm.name || t('unknownWm') }) : undefined;
}

/** Everything the window manager cannot do for the page, said once above the lists. */
export function windowManagerLimits(facts: DesktopFacts | null, t: Translate): string[] {
  return [hideUnavailable(facts, t), aboveUnavailable(facts, t)].filter((text): text is string => !!text);
}

export function WindowRow(props: WindowRowProps) {
  const t = useTranslate();
  const { window, topmost, problem, facts } = props;
  const icon = windowIcon(props.details);
  // Controls the window manager cannot carry out are disabled, with the reason where they are.
  const noHide = hideUnavailable(facts, t);
  const noAbove = aboveUnavailable(facts, t);
  const noCompositor = facts && !facts.compositing ? t('noCompositor') : undefined;
  return (
    <Row
      title={window.title}
      detail={processText(window, t)}
      badge={<WorkspaceBadge window={window} workspaces={props.workspaces} />}
      icon={icon}
      withIcon
      problem={problem}
      onDismiss={props.onDismiss}
    >
      <div class="row-opacity" title={noCompositor}>
        <OpacityControl
          window={window}
          applied={props.appliedOpacity}
          onApplied={props.onOpacityApplied}
          onFailed={props.onOpacityFailed}
          onRestore={props.onRestoreOpacity}
        />
        {noCompositor ? (
          <span class="control-note" data-note="no-compositor">
            {noCompositor}
          </span>
        ) : null}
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
      <LeavingButton
        scope="row"
        label={t('hideLabel', { title: window.title })}
        unavailable={noHide}
        fallbackFocus={props.fallbackFocus}
        onPress={props.onHide}
      >
        {t('hide')}
      </LeavingButton>
    </Row>
  );
}
