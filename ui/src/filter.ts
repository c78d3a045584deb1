// The search field's matching of windows by every text the page shows for them and their group,
// and the workspace filter.
import type { SearchForm, WindowDetails, WindowRecord } from './api';
import type { ProgramGroup } from './grouping';

/** The native side's forms of the texts that have any, by text. */
export type SearchForms = ReadonlyMap<string, SearchForm>;

/** Lower case without accents, as far as the page can tell by itself: "Café" gives "cafe". */
export function fold(text: string): string {
  return text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase();
}

/** Texts whose forms may differ from their folding: anything beyond ASCII (Chinese above all). */
export const hasSearchForm = (text: string): boolean => /[^\x00-\x7f]/.test(text);

function terms(query: string): string[] {
  return fold(query).split(/\s+/).filter(Boolean);
}

/** What the page shows for a window, its heading aside: title, program path, application and class. */
export function windowTexts(window: WindowRecord, details: WindowDetails | undefined): string[] {
  return [
    window.title,
    window.program_path,
    details?.app?.name ?? '',
    details?.display_name ?? '',
    details?.wm_class?.class ?? '',
    details?.wm_class?.instance ?? '',
  ].filter(Boolean);
}

/** What a group's heading shows: its name as labelled, its path and its class. */
export function groupTexts(group: ProgramGroup, label: string): string[] {
  return [label, group.name, group.path, group.windowClass ?? ''].filter(Boolean);
}

function haystack(texts: readonly string[], forms: SearchForms): string {
  return texts
    .flatMap((text) => {
      const form = forms.get(text);
      return form ? [fold(text), form.spelled, form.initials] : [fold(text)];
    })
    .join('\n');
}

export interface SearchContext {
  details: Readonly<Record<string, WindowDetails>>;
  forms: SearchForms;
  /** The group's name as the page shows it (the unknown program has one only in the page's words). */
  label(group: ProgramGroup): string;
}

/** Every word of the query must appear, in any case and without regard to accents, in a text of the
 * window or of its group's heading; a Chinese text is also found by its pinyin, whole or by
 * initials. Groups keep their place and lose the windows that do not match; empty ones go. */
export function filterGroups(groups: readonly ProgramGroup[], query: string, context: SearchContext): ProgramGroup[] {
  const wanted = terms(query);
  if (wanted.length === 0) return [...groups];
  return groups.flatMap((group) => {
    const heading = groupTexts(group, context.label(group));
    const windows = group.windows.filter((window) => {
      const text = haystack([...heading, ...windowTexts(window, context.details[window.id])], context.forms);
      return wanted.every((term) => text.includes(term));
    });
    return windows.length > 0 ? [{ ...group, windows }] : [];
  });
}

/** Every text the search looks through for these groups, each once. */
export function searchedTexts(groups: readonly ProgramGroup[], context: Omit<SearchContext, 'forms'>): string[] {
  const texts = new Set<string>();
  for (const group of groups) {
    for (const text of groupTexts(group, context.label(group))) texts.add(text);
    for (const window of group.windows) for (const text of windowTexts(window, context.details[window.id])) texts.add(text);
  }
  return [...texts];
}

/** The windows on the workspace the user is on, those on every workspace (desktop null) included.
 * Without a known current workspace nothing is left out. */
export function onWorkspace(windows: readonly WindowRecord[], current: number | null): WindowRecord[] {
  if (current === null) return [...windows];
  return windows.filter((window) => window.desktop === null || window.desktop === current);
}
