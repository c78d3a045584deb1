// Build-time switches known to the compiler.
/// <reference types="vite/client" />
declare const __LURVIK_MOCK__: boolean;
