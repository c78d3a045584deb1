// Window records used across the tests; the pretend desktop's ones may say they start hidden.
import type { FakeStart } from '../src/dev/fake-native';

export function win(id: string, title: string, program_path: string, extra: Partial<FakeStart> = {}): FakeStart {
  return { id, title, process_id: 100, program_path, is_topmost: false, ...extra };
}
