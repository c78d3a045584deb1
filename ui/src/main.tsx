// Entry point: mounts the page, with the development stand-in where no native side exists.
import { render } from 'preact';
import { App } from './components/App';
import type { Tab } from './use-views';
import './styles.css';

function mount(initialTab?: Tab): void {
  const root = document.getElementById('app');
  if (root) render(<App initialTab={initialTab} />, root);
}

if (__LURVIK_MOCK__ && !window.pavrin) {
  // Query parameters set the stand-in's scene, for looking at every view in turn.
  const params = new URLSearchParams(location.search);
  void import('./dev/mock-bridge').then(({ createMockBridge }) => {
    window.pavrin = createMockBridge({ hiddenAtStart: Number(params.get('hidden') ?? '0') });
    const lang = params.get('lang');
    if (lang) localStorage.setItem('lurvik.language', lang);
    const shortcuts = params.get('shortcuts');
    if (shortcuts) localStorage.setItem('lurvik.shortcuts', shortcuts);
    mount((params.get('tab') as Tab | null) ?? undefined);
  });
} else {
  mount();
}
