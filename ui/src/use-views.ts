// Which view the page shows, and the moves between views that land the focus in the right field.
import type { RefObject } from 'preact';
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

export type Tab = 'windows' | 'hidden' | 'shortcuts';
export const TABS: Tab[] = ['windows', 'hidden', 'shortcuts'];

export type TabButtons = Record<Tab, HTMLButtonElement | null>;

export interface Views {
  tab: Tab;
  setTab(tab: Tab): void;
  searchRef: RefObject<HTMLInputElement>;
  /** The tab buttons, for the focus to go to when a view leaves none of its own. */
  tabButtons: { readonly current: TabButtons };
  /** The windows view with its search field focused and selected. */
  showSearch(): void;
  /** The shortcuts view with its keys field focused. */
  showShortcutKeys(): void;
}

export function useViews(initialTab: Tab): Views {
  const [tab, setTab] = useState<Tab>(initialTab);
  const searchRef = useRef<HTMLInputElement>(null);
  const tabButtons = useRef<TabButtons>({ windows: null, hidden: null, shortcuts: null });

  useEffect(() => {
    searchRef.current?.focus();
  }, []);

  const showSearch = useCallback(() => {
    setTab('windows');
    // The field exists only once the windows view is rendered again.
    requestAnimationFrame(() => {
      searchRef.current?.focus();
      searchRef.current?.select();
    });
  }, []);

  const showShortcutKeys = useCallback(() => {
    setTab('shortcuts');
    requestAnimationFrame(() => document.getElementById('shortcut-keys')?.focus());
  }, []);

  return { tab, setTab, searchRef, tabButtons, showSearch, showShortcutKeys };
}
