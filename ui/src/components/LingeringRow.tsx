// A window just hidden, kept in its place for a moment with a way to undo the hiding.
import type { WindowRecord } from '../api';
import { useTranslate } from '../language';
import { IconSlot } from './Icons';

interface LingeringRowProps {
  window: WindowRecord;
  /** The window's icon as its row showed it, if it had one. */
  icon?: string | null;
  onUndo(): void;
}

export function LingeringRow({ window, icon, onUndo }: LingeringRowProps) {
  const t = useTranslate();
  return (
    <li class="row row-lingering" data-lingering="">
      <IconSlot src={icon} className="row-icon" />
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
