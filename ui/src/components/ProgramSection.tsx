// One program's group: its heading with icon, application name, executable path, count and
// actions, its message, and its window rows.
import type { ComponentChildren } from 'preact';
import type { ProgramGroup } from '../grouping';
import { useTranslate, type Translate } from '../language';
import type { Problem } from '../problems';
import { IconSlot } from './Icons';
import { Note } from './Note';

interface ProgramSectionProps {
  group: ProgramGroup;
  headingId: string;
  actions: ComponentChildren;
  problem: Problem | undefined;
  onDismiss(): void;
  children: ComponentChildren;
}

export function programLabel(group: ProgramGroup, t: Translate): string {
  return group.key ? group.name : t('unknownProgram');
}

export function ProgramSection({ group, headingId, actions, problem, onDismiss, children }: ProgramSectionProps) {
  const t = useTranslate();
  const title =
    group.path || (group.windowClass ? t('classGroupTitle', { cls: group.windowClass }) : t('unknownProgramTitle'));
  return (
    <section class="group" aria-labelledby={headingId}>
      <div class="group-head">
        <IconSlot src={group.icon} className="group-icon" />
        <h2 class="group-name" id={headingId} title={title}>
          <span class={group.key ? '' : 'is-unknown'}>{programLabel(group, t)}</span>
          {group.path && group.name !== group.path ? <span class="group-path">{group.path}</span> : null}
        </h2>
        <span class="count">{t('windowCount', { n: group.windows.length })}</span>
        <div class="group-actions">{actions}</div>
      </div>
      <Note problem={problem} onDismiss={onDismiss} />
      <ul class="rows">{children}</ul>
    </section>
  );
}
