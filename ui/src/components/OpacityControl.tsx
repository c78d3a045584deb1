// A window's opacity slider: applied while it moves, with a confirmation before near-invisibility.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import * as api from '../api';
import type { WindowRecord } from '../api';
import { useTranslate } from '../language';
import { needsConfirmation, opacityFromInput } from '../opacity-policy';
import { OpacitySender } from '../opacity-sender';
import { OpacityIcon, UndoIcon } from './Icons';

interface OpacityControlProps {
  window: WindowRecord;
  /** The value the native side last applied, if the page has changed this window. */
  applied: number | undefined;
  onApplied(value: number): void;
  onFailed(text: string): void;
  onRestore(): Promise<void>;
}

export function OpacityControl({ window, applied, onApplied, onFailed, onRestore }: OpacityControlProps) {
  const t = useTranslate();
  const [draft, setDraft] = useState<number | null>(null);
  const [confirming, setConfirming] = useState<number | null>(null);
  /** The last value the user let through, to go back to when a low value is declined. */
  const accepted = useRef<number | null>(null);
  const callbacks = useRef({ onApplied, onFailed });
  callbacks.current = { onApplied, onFailed };

  const sender = useMemo(
    () =>
      new OpacitySender(
        (value) => api.setWindowOpacity(window.id, value),
        {
          applied: (value) => callbacks.current.onApplied(value),
          failed: (text) => {
            setDraft(null);
            accepted.current = null;
            callbacks.current.onFailed(text);
          },
        },
        api.errorText,
      ),
    [window.id],
  );

  useEffect(() => {
    if (applied === undefined) {
      setDraft(null);
      accepted.current = null;
    }
  }, [applied]);

  const shown = confirming ?? draft ?? applied ?? 100;

  const choose = (value: number) => {
    setDraft(value);
    if (needsConfirmation(value)) {
      setConfirming(value);
      return;
    }
    setConfirming(null);
    accepted.current = value;
    sender.send(value);
  };

  const confirm = () => {
    if (confirming === null) return;
    accepted.current = confirming;
    sender.send(confirming);
    setConfirming(null);
  };

  const decline = () => {
    setConfirming(null);
    setDraft(accepted.current);
  };

  const restore = async () => {
    setConfirming(null);
    await onRestore();
  };

  const label = t('opacityLabel', { title: window.title });
  return (
    <>
      <label class="opacity-slider" title={label}>
        <span class="visually-hidden">{label}</span>
        <OpacityIcon size={15} />
        <input
          type="range"
          min={0}
          max={100}
          step={1}
          value={shown}
          aria-valuetext={`${shown}%`}
          onInput={(e) => choose(opacityFromInput(e.currentTarget.value))}
          onKeyDown={(e) => {
            if (confirming === null) return;
            if (e.key === 'Enter') {
              e.preventDefault();
              confirm();
            } else if (e.key === 'Escape') {
              e.preventDefault();
              decline();
            }
          }}
        />
        <output class={`opacity-value${confirming !== null ? ' is-warning' : ''}`} aria-hidden="true">
          {shown}%
        </output>
      </label>
      <button
        type="button"
        class="icon-button"
        aria-label={t('restoreOpacityLabel', { title: window.title })}
        title={t('restoreOpacity')}
        style={{ visibility: applied === undefined ? 'hidden' : 'visible' }}
        onClick={restore}
      >
        <UndoIcon size={15} />
      </button>
      {confirming !== null ? (
        <div class="confirm" role="alert">
          <span>{t('lowOpacityQuestion', { n: confirming })}</span>
          <button type="button" class="button button-danger button-small" onClick={confirm}>
            {t('lowOpacityApply')}
          </button>
          <button type="button" class="button button-small" onClick={decline}>
            {t('lowOpacityCancel')}
          </button>
        </div>
      ) : null}
    </>
  );
}
