// One program's group: its heading with file name (full path on hover), count and actions, its
// message, and its window rows.
import type { ComponentChildren } from 'preact';
import type { ProgramGroup } from '../grouping';
import type { Translate } from '../language';
import type { Problem } from '../problems';
import { Note } from './Note';

interface ProgramSectionProps {
  group: ProgramGroup;
  headingId: string;
  t: Translate;
  actions: ComponentChildren;
  problem: Problem | undefined;
  onDismiss(): void;
  children: ComponentChildren;
}

export function programLabel(group: ProgramGroup, t: Translate): string {
  return group.path ? group.name : t('unknownProgram');
}

export function ProgramSection({ group, headingId, t, actions, problem, onDismiss, children }: ProgramSectionProps) {
  return (
    <section class="group" aria-labelledby={headingId}>
      <div class="group-head">
        <h2 class="group-name" id={headingId} title={group.path || t('unknownProgramTitle')}>
          <span class={group.path ? '' : 'is-unknown'}>{programLabel(group, t)}</span>
        </h2>
        <span class="count">{t('windowCount', { n: group.windows.length })}</span>
        <div class="group-actions">{actions}</div>
      </div>
      <Note problem={problem} dismissLabel={t('dismiss')} onDismiss={onDismiss} />
      <ul class="rows">{children}</ul>
    </section>
  );
}
