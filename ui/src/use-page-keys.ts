// The page's own keys: F5 refreshes, Ctrl+F (or Cmd+F) goes to the search field.
import { useEffect } from 'preact/hooks';

export function usePageKeys(refreshNow: () => Promise<void>, showSearch: () => void): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'F5' && !event.ctrlKey && !event.altKey && !event.metaKey) {
        event.preventDefault();
        void refreshNow();
      } else if ((event.ctrlKey || event.metaKey) && !event.altKey && event.code === 'KeyF') {
        event.preventDefault();
        showSearch();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [refreshNow, showSearch]);
}
