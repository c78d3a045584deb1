// The page language: the one to start in, its texts, and the context the components read it from.
import { createContext } from 'preact';
import { useContext, useMemo } from 'preact/hooks';
import { TEXTS, type Language, type TextKey } from './texts';

/** The page language, read by every component that shows a text. */
export const LanguageContext = createContext<Language>('zh');

export const LANGUAGE_KEY = 'lurvik.language';

export const LANGUAGE_NAMES: Record<Language, string> = { zh: '中文', en: 'English' };

/** Chinese is the default; only an English-speaking system starts in English. */
export function initialLanguage(stored: string | null, navigatorLanguage: string | undefined): Language {
  if (stored === 'zh' || stored === 'en') return stored;
  return navigatorLanguage?.toLowerCase().startsWith('en') ? 'en' : 'zh';
}

export type Translate = (key: TextKey, values?: Record<string, string | number>) => string;

export function translator(language: Language): Translate {
  const texts = TEXTS[language];
  return (key, values) => {
    const singular = `${key}One`;
    const text = values?.n === 1 && singular in texts ? texts[singular as TextKey] : texts[key];
    return text.replace(/\{(\w+)\}/g, (whole, name: string) =>
      values && name in values ? String(values[name]) : whole,
    );
  };
}

/** The texts of the page language the component is shown in. */
export function useTranslate(): Translate {
  const language = useContext(LanguageContext);
  return useMemo(() => translator(language), [language]);
}

export function htmlLanguage(language: Language): string {
  return language === 'zh' ? 'zh-CN' : 'en';
}
