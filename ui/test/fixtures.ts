// Window records used across the tests.
import type { WindowRecord } from '../src/api';

export function win(id: string, title: string, program_path: string, extra: Partial<WindowRecord> = {}): WindowRecord {
  return { id, title, process_id: 100, program_path, is_topmost: false, ...extra };
}
