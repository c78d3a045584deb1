// Choosing, remembering and applying the page language.
import { createContext } from 'preact';
import { TEXTS, type Language, type TextKey } from './texts';

/** The page language, for the places that show native texts. */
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

export function htmlLanguage(language: Language): string {
  return language === 'zh' ? 'zh-CN' : 'en';
}
