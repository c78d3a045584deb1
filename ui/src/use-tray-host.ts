// Whether a tray host shows the program's icon, followed as hosts come and go: without one, the
// page says so and offers the only other way to quit.
import { useEffect, useState } from 'preact/hooks';
import * as api from './api';

/** null while unknown (no native side, or not answered yet). */
export function useTrayHost(failed: (text: string) => void): boolean | null {
  const [shown, setShown] = useState<boolean | null>(null);
  useEffect(() => (api.hasBridge() ? api.watchTrayHost(setShown, failed) : undefined), [failed]);
  return shown;
}
