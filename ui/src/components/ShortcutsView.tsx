// Program shortcuts: choose a program, press keys, and see each shortcut's state.
import { useEffect, useMemo, useState } from 'preact/hooks';
import type { WindowRecord } from '../api';
import { groupByProgram, keyClass } from '../grouping';
import { useTranslate, type Translate } from '../language';
import { placeKey, type ProblemBoard } from '../problems';
import { acceleratorText, chordLabel, type Chord } from '../shortcut-keys';
import { conflictFor } from '../shortcut-store';
import type { DetailsById } from '../use-desktop';
import { keysLabel, shortcutName, type ProgramShortcuts } from '../use-program-shortcuts';
import { Note } from './Note';
import { Row } from './Row';
import { ShortcutCapture } from './ShortcutCapture';

interface ShortcutsViewProps {
  shortcuts: ProgramShortcuts;
  windows: readonly WindowRecord[];
  board: ProblemBoard;
  /** The chosen group key: an executable path or a window class's key. */
  program: string;
  onProgram(target: string): void;
  details: DetailsById;
  /** Where the desktop delivers global shortcuts, once known. */
  shortcutsWhere?: 'everywhere' | 'x11_focus';
}

interface ProgramChoice {
  target: string;
  label: string;
  /** The path, or what the class is, on hover. */
  title: string;
}

/** The path or class beside a shortcut's name, where the name alone does not tell. */
function targetDetail(target: string, t: Translate): string {
  const windowClass = keyClass(target);
  return windowClass === null ? target : t('shortcutClassDetail', { cls: windowClass });
}

/** Every program with a window open or hidden, plus those that already have a shortcut; two of
 * the same name are told apart by their path or class. */
function programChoices(
  windows: readonly WindowRecord[],
  details: DetailsById,
  extra: readonly string[],
  t: Translate,
): ProgramChoice[] {
  const targets = [...new Set([...groupByProgram(windows, details).map((g) => g.key), ...extra])].filter(Boolean);
  const names = new Map<string, number>();
  for (const target of targets) {
    const name = shortcutName(target, details, windows);
    names.set(name, (names.get(name) ?? 0) + 1);
  }
  return targets
    .map((target) => {
      const name = shortcutName(target, details, windows);
      const label = (names.get(name) ?? 0) > 1 ? `${name} (${keyClass(target) ?? target})` : name;
      return { target, label, title: targetDetail(target, t) };
    })
    .sort((a, b) => a.label.localeCompare(b.label));
}

export function ShortcutsView({ shortcuts, windows, board, program, onProgram, details, shortcutsWhere }: ShortcutsViewProps) {
  const t = useTranslate();
  const [chord, setChord] = useState<Chord | null>(null);
  const [refused, setRefused] = useState<Chord | null>(null);
  // Why the recorded combination cannot be registered now, for the combination it was found for.
  const [taken, setTaken] = useState<{ program: string; accelerator: string; text: string } | null>(null);
  const choices = useMemo(
    () => programChoices(windows, details, [...shortcuts.shortcuts.map((s) => s.target), program], t),
    [windows, details, shortcuts.shortcuts, program, t],
  );
  const existing = shortcuts.shortcuts.find((s) => s.target === program);
  const conflict = chord && program ? conflictFor(shortcuts.shortcuts, chord, program) : undefined;

  useEffect(() => board.clear(placeKey.shortcutForm), [chord, program, board.clear]);

  useEffect(() => {
    setTaken(null);
    if (!chord || !program) return;
    let current = true;
    const accelerator = acceleratorText(chord);
    void shortcuts.check(program, chord).then((text) => {
      if (current && text) setTaken({ program, accelerator, text });
    });
    return () => {
      current = false;
    };
  }, [chord, program, shortcuts.check]);
  const takenNow = taken && chord && taken.program === program && taken.accelerator === acceleratorText(chord) ? taken : null;

  const add = async (event: Event) => {
    event.preventDefault();
    if (!program || !chord) return;
    if (await shortcuts.assign(program, chord)) setChord(null);
  };

  return (
    <div class="view">
      <div class="scroll">
        <p class="intro">{t('shortcutsIntro')}</p>
        {shortcutsWhere ? (
          <p class="intro" data-note="shortcuts-where">
            {t(shortcutsWhere === 'x11_focus' ? 'shortcutsX11Focus' : 'shortcutsEverywhere')}
          </p>
        ) : null}
        <Note
          problem={board.problems[placeKey.shortcutStore]}
          onDismiss={() => board.clear(placeKey.shortcutStore)}
        />
        <form class="card shortcut-form" onSubmit={add}>
          <div class="field">
            <label for="shortcut-program">{t('shortcutProgram')}</label>
            <select id="shortcut-program" value={program} onChange={(e) => onProgram(e.currentTarget.value)}>
              <option value="">{choices.length ? t('shortcutChooseProgram') : t('shortcutNoPrograms')}</option>
              {choices.map((choice) => (
                <option key={choice.target} value={choice.target} title={choice.title}>
                  {choice.label}
                </option>
              ))}
            </select>
          </div>
          <div class="field">
            <label for="shortcut-keys">{t('shortcutKeys')}</label>
            <ShortcutCapture
              id="shortcut-keys"
              chord={chord}
              describedBy="shortcut-hint"
              onChord={(next) => {
                setRefused(null);
                setChord(next);
              }}
              onRefused={(next) => {
                setChord(null);
                setRefused(next);
              }}
            />
          </div>
          <button type="submit" class="button button-primary" disabled={!program || !chord || !!conflict}>
            {t('shortcutAdd')}
          </button>
          <p class="field-hint" id="shortcut-hint" aria-live="polite">
            {refused ? (
              <span class="is-warning">
                {chordLabel(refused)}: {t('shortcutNeedsModifier')}
              </span>
            ) : conflict ? (
              <span class="is-error">
                {t('shortcutConflict', { keys: chordLabel(chord!), program: shortcutName(conflict.target, details, windows) })}
              </span>
            ) : existing && chord ? (
              t('shortcutReplaces', { program: shortcutName(program, details, windows), keys: keysLabel(existing.accelerator) })
            ) : (
              t('shortcutCaptureHint')
            )}
          </p>
          <div class="form-note">
            {takenNow ? (
              <div data-note="shortcut-taken">
                <Note problem={{ kind: 'error', text: takenNow.text, subject: '' }} />
              </div>
            ) : null}
            <Note
              problem={board.problems[placeKey.shortcutForm]}
              onDismiss={() => board.clear(placeKey.shortcutForm)}
            />
          </div>
        </form>

        {shortcuts.shortcuts.length === 0 ? (
          <p class="empty">{t('shortcutsEmpty')}</p>
        ) : (
          <ul class="rows shortcut-list">
            {shortcuts.shortcuts.map((shortcut) => {
              const place = placeKey.shortcut(shortcut.target);
              const state = shortcuts.status[shortcut.target];
              const name = shortcutName(shortcut.target, details, windows);
              const detail = targetDetail(shortcut.target, t);
              const keys = keysLabel(shortcut.accelerator);
              const waiting = shortcut.waiting ? shortcuts.waiting[shortcut.target] : undefined;
              const waitingKeys = shortcut.waiting ? keysLabel(shortcut.waiting) : '';
              return (
                <Row
                  key={shortcut.target}
                  title={name}
                  titleHint={detail}
                  detail={detail}
                  detailHint={detail}
                  problem={board.problems[place]}
                  onDismiss={() => board.clear(place)}
                  onActivate={() => shortcuts.retry(shortcut.target)}
                  notes={
                    (state === 'failed' || shortcut.waiting) && (
                    <>
                      {state === 'failed' && !shortcut.waiting ? (
                        <Note problem={{ kind: 'info', text: t('shortcutRetries'), subject: '' }} own />
                      ) : null}
                      {shortcut.waiting ? (
                        <div class="shortcut-waiting" data-waiting={shortcut.waiting}>
                          {waiting?.reason ? <Note problem={{ kind: 'error', text: waiting.reason, subject: '' }} /> : null}
                          <Note
                            problem={{
                              kind: 'info',
                              text:
                                state === 'active'
                                  ? t('shortcutKept', { keys: waitingKeys, kept: keys })
                                  : t('shortcutWaitingAlone', { keys: waitingKeys }),
                              subject: '',
                            }}
                            own
                          />
                        </div>
                      ) : null}
                    </>
                    )
                  }
                >
                  <kbd class="keys">{keys}</kbd>
                  <span class={`badge badge-${state ?? 'registering'}`}>
                    {state === 'active'
                      ? t('shortcutRegistered')
                      : state === 'failed'
                        ? t('shortcutFailed')
                        : t('shortcutRegistering')}
                  </span>
                  {shortcut.waiting ? (
                    <>
                      <kbd class="keys keys-waiting">{waitingKeys}</kbd>
                      <span class={`badge badge-waiting badge-${waiting?.status === 'registering' ? 'registering' : 'failed'}`}>
                        {waiting?.status === 'registering' ? t('shortcutRegistering') : t('shortcutFailed')}
                      </span>
                    </>
                  ) : null}
                  <button
                    type="button"
                    class="button"
                    aria-label={t('shortcutRemoveLabel', { program: name, keys })}
                    onClick={() => void shortcuts.remove(shortcut)}
                  >
                    {t('shortcutRemove')}
                  </button>
                </Row>
              );
            })}
          </ul>
        )}
      </div>
    </div>
  );
}
