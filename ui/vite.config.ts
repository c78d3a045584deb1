// Build of the page: one classic deferred script and one stylesheet with relative URLs, so the
// page loads the same from the embedded resources, a file folder or the development server.
/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from 'vite';

// Module scripts are fetched in CORS mode, which a custom URI scheme may not grant; a plain
// deferred script runs at the same moment and needs nothing from the scheme.
function classicScript(): Plugin {
  return {
    name: 'lurvik-classic-script',
    apply: 'build',
    enforce: 'post',
    transformIndexHtml(html) {
      return html
        .replace(/<script type="module" crossorigin/g, '<script defer')
        .replace(/<link rel="stylesheet" crossorigin/g, '<link rel="stylesheet"');
    },
  };
}

export default defineConfig(({ mode }) => ({
  base: './',
  // The in-memory stand-in for the native side exists only where no native side is: the
  // development server and the preview build used for screenshots.
  define: {
    __LURVIK_MOCK__: JSON.stringify(mode === 'development' || mode === 'preview'),
  },
  esbuild: { jsx: 'automatic', jsxImportSource: 'preact' },
  plugins: [classicScript()],
  // The tests also read the native sources (../src), to check every native text has a translation.
  server: { host: '127.0.0.1', port: 1420, strictPort: true, fs: { allow: mode === 'test' ? ['..'] : ['.'] } },
  build: {
    target: 'es2021',
    modulePreload: false,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    rollupOptions: {
      output: {
        format: 'iife',
        inlineDynamicImports: true,
        entryFileNames: 'assets/index-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['test/**/*.test.ts', 'test/**/*.test.tsx'],
  },
}));
