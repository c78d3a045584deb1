// The page's own keys: F5 refreshes, Ctrl+F (or Cmd+F) goes to the search field, and Ctrl+A selects
// only inside a text field: the page is an application, not a document to copy from.
import { useEffect } from 'preact/hooks';

const TEXT_INPUTS = new Set(['text', 'search', 'url', 'email', 'password', 'tel', 'number']);

function isTextField(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) return true;
  if (target instanceof HTMLInputElement) return TEXT_INPUTS.has(target.type);
  return target instanceof HTMLElement && target.isContentEditable;
}

export function usePageKeys(refreshNow: () => Promise<void>, showSearch: () => void): void {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const command = (event.ctrlKey || event.metaKey) && !event.altKey;
      if (event.key === 'F5' && !event.ctrlKey && !event.altKey && !event.metaKey) {
        event.preventDefault();
        void refreshNow();
      } else if (command && event.code === 'KeyF') {
        event.preventDefault();
        showSearch();
      } else if (command && event.code === 'KeyA' && !isTextField(event.target)) {
        event.preventDefault();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [refreshNow, showSearch]);
}
