// A button whose press takes its row or group out of the list; the focus first moves on to the
// same button of a neighbour, so a keyboard user stays in the list.
import type { ComponentChildren } from 'preact';
import { focusNeighbour } from '../focus';

interface LeavingButtonProps {
  scope: 'row' | 'group';
  label: string;
  /** Why the button cannot be used here, shown on hover; the button is disabled when given. */
  unavailable?: string;
  /** Where the focus goes when no neighbour is left. */
  fallbackFocus(): HTMLElement | null;
  onPress(): void;
  children: ComponentChildren;
}

export function LeavingButton({ scope, label, unavailable, fallbackFocus, onPress, children }: LeavingButtonProps) {
  const marker = scope === 'row' ? { 'data-row-action': '' } : { 'data-group-action': '' };
  return (
    <button
      type="button"
      class={scope === 'row' ? 'button' : 'button button-small'}
      {...marker}
      aria-label={label}
      disabled={unavailable !== undefined}
      title={unavailable}
      onClick={(e) => {
        focusNeighbour(e.currentTarget, `[data-${scope}-action]`, fallbackFocus);
        onPress();
      }}
    >
      {children}
    </button>
  );
}
