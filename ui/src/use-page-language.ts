// The page language: read from storage at start, remembered when the user chooses another, and
// applied to the document.
import { useEffect, useState } from 'preact/hooks';
import { htmlLanguage, initialLanguage, LANGUAGE_KEY } from './language';
import { placeKey, type ProblemBoard } from './problems';
import { pageStorage, writeItem } from './storage';
import type { Language } from './texts';

function storedLanguage(): string | null {
  const found = pageStorage();
  if ('failure' in found) return null;
  try {
    return found.storage.getItem(LANGUAGE_KEY);
  } catch {
    return null;
  }
}

export interface PageLanguage {
  language: Language;
  choose(next: Language): void;
}

export function usePageLanguage({ report }: Pick<ProblemBoard, 'report'>): PageLanguage {
  const [language, setLanguage] = useState<Language>(() => initialLanguage(storedLanguage(), navigator.language));

  useEffect(() => {
    document.documentElement.lang = htmlLanguage(language);
    document.title = 'Lurvik';
  }, [language]);

  const choose = (next: Language) => {
    setLanguage(next);
    const found = pageStorage();
    const failure = 'failure' in found ? found.failure : writeItem(found.storage, LANGUAGE_KEY, next);
    if (failure) report(placeKey.language, { kind: 'error', text: failure, subject: '' });
  };

  return { language, choose };
}
