// The few line icons the page draws, inline so nothing is fetched.
import type { JSX } from 'preact';

type IconProps = { size?: number };

function Svg({ size = 16, children }: IconProps & { children: JSX.Element | JSX.Element[] }) {
  return (
    <svg
      class="icon"
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width="2"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

export const RefreshIcon = (p: IconProps) => (
  <Svg {...p}>
    <path d="M20 11a8 8 0 0 0-14.3-4.9L4 8" />
    <path d="M4 4v4h4" />
    <path d="M4 13a8 8 0 0 0 14.3 4.9L20 16" />
    <path d="M20 20v-4h-4" />
  </Svg>
);

export const SearchIcon = (p: IconProps) => (
  <Svg {...p}>
    <circle cx="11" cy="11" r="7" />
    <path d="m20 20-3.5-3.5" />
  </Svg>
);

export const CloseIcon = (p: IconProps) => (
  <Svg {...p}>
    <path d="M6 6l12 12M18 6 6 18" />
  </Svg>
);

export const UndoIcon = (p: IconProps) => (
  <Svg {...p}>
    <path d="M9 14 4 9l5-5" />
    <path d="M4 9h10.5a5.5 5.5 0 0 1 0 11H11" />
  </Svg>
);

export const OpacityIcon = (p: IconProps) => (
  <Svg {...p}>
    <circle cx="12" cy="12" r="8" />
    <path d="M12 4v16" />
    <path d="M12 8h5M12 12h6M12 16h5" />
  </Svg>
);

export const LogoMark = () => (
  <svg class="logo" width="22" height="22" viewBox="0 0 32 32" aria-hidden="true" focusable="false">
    <defs>
      <linearGradient id="logo-fill" x1="0" y1="0" x2="0" y2="1">
        <stop offset="0" stop-color="rgb(101,117,240)" />
        <stop offset="1" stop-color="rgb(58,67,165)" />
      </linearGradient>
    </defs>
    <rect x="1" y="1" width="30" height="30" rx="7" fill="url(#logo-fill)" />
    <rect x="7" y="9" width="18" height="14" rx="1.5" fill="rgba(255,255,255,0.28)" stroke="#fff" stroke-width="1.6" />
    <rect x="7" y="9" width="18" height="3.5" fill="#fff" />
  </svg>
);

/** Stands in for a window or program that offers no icon of its own (xcalc, xeyes), so every row
 * and group still has one and titles line up. */
export const WindowIcon = (p: IconProps) => (
  <Svg {...p}>
    <rect x="3" y="4" width="18" height="16" rx="2" />
    <path d="M3 9h18" />
    <path d="M6.5 6.5h.01" />
  </Svg>
);

/** An item's picture: its icon when it has one, else the generic window glyph in the same place. */
export function IconSlot({ src, className }: { src?: string | null; className: 'row-icon' | 'group-icon' }) {
  return src ? (
    <img class={className} src={src} alt="" width={20} height={20} />
  ) : (
    <span class={`${className} row-icon-generic`}>
      <WindowIcon size={20} />
    </span>
  );
}
