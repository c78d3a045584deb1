// Keeps keyboard focus in the list when the focused row or group is about to leave it.

export function focusNeighbour(current: Element | null, selector: string, fallback: () => HTMLElement | null): void {
  if (!(current instanceof HTMLElement) || current !== document.activeElement) return;
  const all = [...document.querySelectorAll<HTMLElement>(selector)];
  const index = all.indexOf(current);
  const target = all[index + 1] ?? all[index - 1] ?? fallback();
  target?.focus();
}
