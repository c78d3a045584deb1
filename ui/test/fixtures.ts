// Window records used across the tests; the pretend desktop's ones may say they start hidden.
import type { WindowRecord } from '../src/api';
import type { FakeStart } from '../src/dev/fake-native';

/** A record on the first workspace unless `extra` says otherwise. */
export function win(
  id: string,
  title: string,
  program_path: string,
  extra: Partial<FakeStart & WindowRecord> = {},
): FakeStart & WindowRecord {
  return { id, title, process_id: 100, program_path, is_topmost: false, desktop: 0, desktop_name: null, ...extra };
}
