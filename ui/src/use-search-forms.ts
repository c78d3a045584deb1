// The native side's search forms of the texts the search looks through: asked for only while the
// user searches, once per text, and kept for the texts still shown.
import { useEffect, useRef, useState } from 'preact/hooks';
import * as api from './api';
import { hasSearchForm, type SearchForms } from './filter';

/** Past this many the forms of texts no longer shown (a terminal's changing titles) are let go. */
const KEPT = 2000;

export function useSearchForms(texts: readonly string[], searching: boolean): SearchForms {
  const [forms, setForms] = useState<ReadonlyMap<string, api.SearchForm>>(new Map());
  // Asked once: a text whose form could not be had is searched by its own letters.
  const asked = useRef(new Set<string>());
  const missing = searching ? texts.filter((text) => hasSearchForm(text) && !asked.current.has(text)) : [];
  const key = missing.join('\n');
  const shown = useRef(texts);
  shown.current = texts;

  useEffect(() => {
    if (!api.hasBridge() || missing.length === 0) return;
    for (const text of missing) asked.current.add(text);
    api.searchForms(missing).then(
      (found) =>
        setForms((known) => {
          const next = new Map(known);
          missing.forEach((text, i) => next.set(text, found[i]));
          if (next.size <= KEPT) return next;
          const still = new Set(shown.current);
          asked.current = new Set([...asked.current].filter((text) => still.has(text)));
          return new Map([...next].filter(([text]) => still.has(text)));
        }),
      () => undefined,
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);

  return forms;
}
