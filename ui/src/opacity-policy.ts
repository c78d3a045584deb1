// Which opacity values the page applies as the slider moves, and which need a confirmation.

/** Below this percentage a window is hard to find again, so the page asks first. */
export const CONFIRM_BELOW = 10;

export function needsConfirmation(value: number): boolean {
  return value < CONFIRM_BELOW;
}

/** Slider input is a string that may carry anything the element allows; the native side takes
 * only whole percentages. */
export function opacityFromInput(raw: string): number {
  const value = Math.round(Number(raw));
  if (!Number.isFinite(value)) return 100;
  return Math.min(100, Math.max(0, value));
}
