// The page's header: the name, the views, and refresh, language and quit.
import { useContext } from 'preact/hooks';
import { htmlLanguage, LanguageContext, LANGUAGE_NAMES, useTranslate } from '../language';
import type { Language } from '../texts';
import type { Tab, TabButtons } from '../use-views';
import { LogoMark, RefreshIcon } from './Icons';
import { Tabs } from './Tabs';

interface HeaderProps {
  tab: Tab;
  onTab(tab: Tab): void;
  counts: Record<Tab, number | null>;
  tabButtons: { readonly current: TabButtons };
  refreshing: boolean;
  onRefresh(): void;
  onLanguage(language: Language): void;
  onQuit(): void;
}

export function Header(props: HeaderProps) {
  const t = useTranslate();
  return (
    <header class="header">
      <div class="brand">
        <LogoMark />
        <span class="brand-name">Lurvik</span>
      </div>
      <Tabs tab={props.tab} onTab={props.onTab} counts={props.counts} buttons={props.tabButtons} />
      <div class="header-actions">
        <button
          type="button"
          class={`icon-button${props.refreshing ? ' is-spinning' : ''}`}
          aria-label={t('refreshTitle')}
          title={t('refreshTitle')}
          onClick={props.onRefresh}
        >
          <RefreshIcon />
        </button>
        <select
          class="language"
          aria-label={t('languageLabel')}
          title={t('languageLabel')}
          value={useContext(LanguageContext)}
          onChange={(e) => props.onLanguage(e.currentTarget.value as Language)}
        >
          {(Object.keys(LANGUAGE_NAMES) as Language[]).map((id) => (
            <option key={id} value={id} lang={htmlLanguage(id)}>
              {LANGUAGE_NAMES[id]}
            </option>
          ))}
        </select>
        <button type="button" class="button button-quiet button-small" data-action="quit" title={t('quitTitle')} onClick={props.onQuit}>
          {t('quit')}
        </button>
      </div>
    </header>
  );
}
