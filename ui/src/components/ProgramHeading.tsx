// The heading of one program's group: icon, application name, executable path, count and actions.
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
  return group.key ? group.name : t('unknownProgram');
}

export function ProgramHeading({ group, headingId, t, children }: ProgramHeadingProps) {
  const title = group.path || (group.windowClass ? t('classGroupTitle', { cls: group.windowClass }) : t('unknownProgramTitle'));
  return (
    <div class="group-head">
      {group.icon ? <img class="group-icon" src={group.icon} alt="" width={20} height={20} /> : null}
      <h2 class="group-name" id={headingId} title={title}>
        <span class={group.key ? '' : 'is-unknown'}>{programLabel(group, t)}</span>
        {group.path && group.name !== group.path ? <span class="group-path">{group.path}</span> : null}
      </h2>
      <span class="count">{t('windowCount', { n: group.windows.length })}</span>
      <div class="group-actions">{children}</div>
    </div>
  );
}
