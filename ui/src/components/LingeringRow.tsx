// A window just hidden, kept in its place for a moment with a way to undo the hiding.
import type { WindowRecord } from '../api';
import type { Translate } from '../language';

interface LingeringRowProps {
  window: WindowRecord;
  t: Translate;
  onUndo(): void;
}

export function LingeringRow({ window, t, onUndo }: LingeringRowProps) {
  return (
    <li class="row row-lingering" data-lingering="">
      <span class="row-icon" />
      <div class="row-main">
        <span class="row-lingering-title" title={window.title}>
          {window.title}
        </span>
        <span class="row-meta">{t('hiddenNow')}</span>
      </div>
      <button
        type="button"
        class="button button-small"
        aria-label={t('undoHideLabel', { title: window.title })}
        onClick={onUndo}
      >
        {t('undo')}
      </button>
    </li>
  );
}
