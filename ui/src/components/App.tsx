// The page: puts together the language, the lists, the desktop, the header, the notes and the view chosen.
import { useCallback, useMemo, useRef, useState } from 'preact/hooks';
import { LanguageContext, translator } from '../language';
import { placeKey, useProblems } from '../problems';
import { useDesktop } from '../use-desktop';
import { usePageKeys } from '../use-page-keys';
import { usePageLanguage } from '../use-page-language';
import { usePageRefresh } from '../use-page-refresh';
import { useProgramShortcuts } from '../use-program-shortcuts';
import { useQuit } from '../use-quit';
import { useJournalReport } from '../use-journal-report';
import { useTrayHost } from '../use-tray-host';
import { useTrayLabels } from '../use-tray-labels';
import { useViews, type Tab } from '../use-views';
import { useWindowLists } from '../use-window-lists';
import { Header } from './Header';
import { HiddenView } from './HiddenView';
import { Notices } from './Notices';
import { ShortcutsView } from './ShortcutsView';
import { tabCounts } from './Tabs';
import { WindowsView } from './WindowsView';

export function App({ initialTab = 'windows' }: { initialTab?: Tab }) {
  const board = useProblems();
  const { language, choose: chooseLanguage } = usePageLanguage(board);
  // The hooks here sit above the language context that the components below read.
  const t = useMemo(() => translator(language), [language]);
  // The facts are read below the lists, which need to tell of refusals: reached through a ref.
  const recheckAfterRefusal = useRef<() => void>(() => undefined);
  const onRefused = useCallback(() => recheckAfterRefusal.current(), []);
  const lists = useWindowLists(board, t, onRefused);
  const journal = useJournalReport();
  const { report } = board;
  const appFailed = useCallback(
    (text: string) => report(placeKey.app, { kind: 'error', text, subject: '' }),
    [report],
  );
  const trayHost = useTrayHost(appFailed);
  const allWindows = useMemo(() => [...(lists.windows ?? []), ...(lists.hidden ?? [])], [lists.windows, lists.hidden]);
  const desktop = useDesktop(useMemo(() => allWindows.map((w) => w.id), [allWindows]));
  recheckAfterRefusal.current = desktop.recheckFacts;
  const shortcuts = useProgramShortcuts(board, t, lists.changedElsewhere, desktop.details, allWindows);
  const views = useViews(initialTab);
  const [query, setQuery] = useState('');
  const [currentWorkspaceOnly, setCurrentWorkspaceOnly] = useState(false);
  const [shortcutProgram, setShortcutProgram] = useState('');
  const quit = useQuit(board);
  useTrayLabels(language, board);
  const refreshNow = usePageRefresh({ lists, recheckFacts: desktop.recheckFacts, checkJournal: journal.check, report });
  usePageKeys(refreshNow, views.showSearch);
  const { tab, setTab } = views;

  return (
    <LanguageContext.Provider value={language}>
    <div class="app">
      <Header
        tab={tab}
        onTab={setTab}
        counts={tabCounts(lists, shortcuts)}
        tabButtons={views.tabButtons}
        refreshing={lists.refreshing}
        onRefresh={() => void refreshNow()}
        onLanguage={chooseLanguage}
        onQuit={quit}
      />

      <Notices board={board} journal={journal} trayHost={trayHost} facts={desktop.facts} />

      <main class="panel" id={`panel-${tab}`} role="tabpanel" aria-labelledby={`tab-${tab}`}>
        {tab === 'windows' ? (
          <WindowsView
            lists={lists}
            board={board}
            query={query}
            onQuery={setQuery}
            searchRef={views.searchRef}
            onAssignShortcut={(target) => {
              setShortcutProgram(target);
              views.showShortcutKeys();
            }}
            details={desktop.details}
            facts={desktop.facts}
            currentWorkspaceOnly={currentWorkspaceOnly}
            onCurrentWorkspaceOnly={setCurrentWorkspaceOnly}
          />
        ) : tab === 'hidden' ? (
          <HiddenView lists={lists} board={board} details={desktop.details} fallbackFocus={() => views.tabButtons.current.hidden} />
        ) : (
          <ShortcutsView
            shortcuts={shortcuts}
            windows={allWindows}
            board={board}
            program={shortcutProgram}
            onProgram={setShortcutProgram}
            details={desktop.details}
            shortcutsWhere={desktop.facts?.shortcuts.where}
          />
        )}
      </main>
    </div>
    </LanguageContext.Provider>
  );
}
