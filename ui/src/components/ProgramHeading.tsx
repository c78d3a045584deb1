// The heading of one program's group: its file name (full path on hover), count and actions.
import type { ComponentChildren } from 'preact';
import type { ProgramGroup } from '../grouping';
import type { Translate } from '../language';

interface ProgramHeadingProps {
  group: ProgramGroup;
  headingId: string;
  t: Translate;
  children?: ComponentChildren;
}

export function programLabel(group: ProgramGroup, t: Translate): string {
  return group.path ? group.name : t('unknownProgram');
}

export function ProgramHeading({ group, headingId, t, children }: ProgramHeadingProps) {
  return (
    <div class="group-head">
      <h2 class="group-name" id={headingId} title={group.path || t('unknownProgramTitle')}>
        <span class={group.path ? '' : 'is-unknown'}>{programLabel(group, t)}</span>
      </h2>
      <span class="count">{t('windowCount', { n: group.windows.length })}</span>
      <div class="group-actions">{children}</div>
    </div>
  );
}
