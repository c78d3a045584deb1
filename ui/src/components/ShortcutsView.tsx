// Program shortcuts: choose a program, press keys, and see each shortcut's state.
import { useEffect, useMemo, useState } from 'preact/hooks';
import type { WindowRecord } from '../api';
import { programName } from '../grouping';
import type { Translate } from '../language';
import { placeKey, type ProblemBoard } from '../problems';
import { chordLabel, type Chord } from '../shortcut-keys';
import { conflictFor } from '../shortcut-store';
import { keysLabel, type ProgramShortcuts } from '../use-program-shortcuts';
import { Note } from './Note';
import { Row } from './Row';
import { ShortcutCapture } from './ShortcutCapture';

interface ShortcutsViewProps {
  shortcuts: ProgramShortcuts;
  windows: readonly WindowRecord[];
  board: ProblemBoard;
  t: Translate;
  program: string;
  onProgram(path: string): void;
  /** Where the desktop delivers global shortcuts, once known. */
  shortcutsWhere?: 'everywhere' | 'x11_focus';
}

interface ProgramChoice {
  path: string;
  label: string;
}

function programChoices(windows: readonly WindowRecord[], extra: readonly string[]): ProgramChoice[] {
  const paths = [...new Set([...windows.map((w) => w.program_path), ...extra])].filter(Boolean);
  const names = new Map<string, number>();
  for (const path of paths) names.set(programName(path), (names.get(programName(path)) ?? 0) + 1);
  return paths
    .map((path) => {
      const name = programName(path);
      return { path, label: (names.get(name) ?? 0) > 1 ? `${name} (${path})` : name };
    })
    .sort((a, b) => a.label.localeCompare(b.label));
}

export function ShortcutsView({ shortcuts, windows, board, t, program, onProgram, shortcutsWhere }: ShortcutsViewProps) {
  const [chord, setChord] = useState<Chord | null>(null);
  const [refused, setRefused] = useState<Chord | null>(null);
  const choices = useMemo(
    () => programChoices(windows, [...shortcuts.shortcuts.map((s) => s.programPath), program]),
    [windows, shortcuts.shortcuts, program],
  );
  const existing = shortcuts.shortcuts.find((s) => s.programPath === program);
  const conflict = chord && program ? conflictFor(shortcuts.shortcuts, chord, program) : undefined;

  useEffect(() => board.clear(placeKey.shortcutForm), [chord, program, board.clear]);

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
          dismissLabel={t('dismiss')}
          onDismiss={() => board.clear(placeKey.shortcutStore)}
        />
        <form class="card shortcut-form" onSubmit={add}>
          <div class="field">
            <label for="shortcut-program">{t('shortcutProgram')}</label>
            <select id="shortcut-program" value={program} onChange={(e) => onProgram(e.currentTarget.value)}>
              <option value="">{choices.length ? t('shortcutChooseProgram') : t('shortcutNoPrograms')}</option>
              {choices.map((choice) => (
                <option key={choice.path} value={choice.path} title={choice.path}>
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
              t={t}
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
                {t('shortcutConflict', { keys: chordLabel(chord!), program: programName(conflict.programPath) })}
              </span>
            ) : existing && chord ? (
              t('shortcutReplaces', { program: programName(program), keys: keysLabel(existing.accelerator) })
            ) : (
              t('shortcutCaptureHint')
            )}
          </p>
          <div class="form-note">
            <Note
              problem={board.problems[placeKey.shortcutForm]}
              dismissLabel={t('dismiss')}
              onDismiss={() => board.clear(placeKey.shortcutForm)}
            />
          </div>
        </form>

        {shortcuts.shortcuts.length === 0 ? (
          <p class="empty">{t('shortcutsEmpty')}</p>
        ) : (
          <ul class="rows shortcut-list">
            {shortcuts.shortcuts.map((shortcut) => {
              const place = placeKey.shortcut(shortcut.programPath);
              const state = shortcuts.status[shortcut.programPath];
              const name = programName(shortcut.programPath);
              const keys = keysLabel(shortcut.accelerator);
              return (
                <Row
                  key={shortcut.programPath}
                  title={name}
                  titleHint={shortcut.programPath}
                  detail={shortcut.programPath}
                  detailHint={shortcut.programPath}
                  problem={board.problems[place]}
                  dismissLabel={t('dismiss')}
                  onDismiss={() => board.clear(place)}
                >
                  <kbd class="keys">{keys}</kbd>
                  <span class={`badge badge-${state ?? 'registering'}`}>
                    {state === 'active'
                      ? t('shortcutRegistered')
                      : state === 'failed'
                        ? t('shortcutFailed')
                        : t('shortcutRegistering')}
                  </span>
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
