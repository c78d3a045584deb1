// Every program that the build, the tests, the scripts and the benchmarks start comes from a package that scripts/install-deps.sh installs.
// Usage: node --test started_programs.test.mjs (SOURCE_DIR from the environment, the repository root otherwise).
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { readdirSync, readFileSync, realpathSync, statSync } from "node:fs";
import { basename, dirname, join, relative } from "node:path";
import { fileURLToPath } from "node:url";

const ROOT = process.env.SOURCE_DIR || join(dirname(fileURLToPath(import.meta.url)), "..", "..");
// What a fresh Debian machine searches; a program found only elsewhere (pyenv, /root/bin) is not installed there.
const SYSTEM_PATH = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";

// Started by other programs, where no scan of our sources can see them.
const STARTED_INDIRECTLY = [
  { program: "xkbcomp", by: "Xvfb, for its keymap" },
  { program: "dpkg", by: "cpack, for the architecture" },
  { program: "sh", by: "openbox, for its start-up command" },
];

// Programs our own build makes, or that a wrapper names only through a variable.
const PROJECT_PROGRAMS = new Set(["pavrin-app", "pavrin-fixture-window", "pavrin-key-holder"]);

const SHELL_WORDS = new Set(
  ("if then else elif fi do done while until for in case esac select function time coproc ! { } [[ ]] " +
    ". : [ alias bg bind break builtin caller cd command compgen complete continue declare dirs disown echo enable " +
    "eval exec exit export false fc fg getopts hash help history jobs kill let local logout mapfile popd printf " +
    "pushd pwd read readarray readonly return set shift shopt source suspend test times trap true type typeset " +
    "ulimit umask unalias unset wait").split(" "),
);
// Words that start the command which follows them (their own options skipped).
const SHELL_PREFIXES = new Set(["exec", "command", "!", "time"]);
const WRAPPERS = new Set(["nice", "timeout", "setsid", "env", "sudo", "unshare", "xvfb-run", "stdbuf", "ionice"]);

// --- collecting the sources ---

function filesUnder(dir, accept) {
  const found = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    if (entry.name === "node_modules" || entry.name.startsWith(".")) continue;
    const path = join(dir, entry.name);
    if (entry.isDirectory()) found.push(...filesUnder(path, accept));
    else if (accept(entry.name)) found.push(path);
  }
  return found;
}

// --- shell command lines ---

// Splits shell text into simple commands (lists of words); a word holding an expansion is marked dynamic.
function shellCommands(text) {
  const commands = [];
  const stack = [];
  let words = [];
  let word = null;
  let quote = null;
  const endWord = () => {
    if (word !== null) words.push(word);
    word = null;
  };
  const endCommand = () => {
    endWord();
    if (words.length) commands.push(words);
    words = [];
  };
  const add = (c, dynamic = false) => {
    word ??= { text: "", dynamic: false };
    word.text += c;
    word.dynamic ||= dynamic;
  };
  text = text.replace(/\\\n/g, " ");
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    const next = text[i + 1];
    if (quote === "'") {
      if (c === "'") quote = null;
      else add(c);
      continue;
    }
    if (c === "\\") {
      add(next ?? "");
      i++;
      continue;
    }
    if (c === "$" && next === "{") {
      // A parameter expansion: a value, never a command.
      const end = closing(text, i + 1, "{", "}");
      add(text.slice(i, end + 1), true);
      i = end;
      continue;
    }
    if ((c === "$" && text.startsWith("((", i + 1)) || (c === "(" && next === "(" && word === null)) {
      // Arithmetic: numbers and variables only.
      i = closing(text, c === "$" ? i + 1 : i, "(", ")");
      add("$", true);
      continue;
    }
    if (c === "(" && word !== null && word.text.endsWith("=") && quote === null) {
      // An array assignment: its elements are values.
      i = closing(text, i, "(", ")");
      add("()");
      continue;
    }
    if (c === "&" && quote === null && (next === ">" || (word !== null && /[<>]$/.test(word.text)))) {
      add(c);
      continue;
    }
    if ((c === "$" || c === "<" || c === ">") && next === "(") {
      // A command substitution: a command of its own, inside whatever word or quote it stands in.
      stack.push({ words, word, quote });
      words = [];
      word = null;
      quote = null;
      i++;
      continue;
    }
    if (c === "`") continue;
    if (quote === '"') {
      if (c === '"') quote = null;
      else add(c, c === "$");
      continue;
    }
    if (c === ")" && stack.length) {
      endCommand();
      ({ words, word, quote } = stack.pop());
      add("", true);
      continue;
    }
    if (c === "#" && word === null) {
      while (i < text.length && text[i] !== "\n") i++;
      endCommand();
      continue;
    }
    if (c === "'" || c === '"') {
      quote = c;
      add("");
      continue;
    }
    if (c === " " || c === "\t") endWord();
    else if ("\n;&|(){}".includes(c)) endCommand();
    else add(c, c === "$");
  }
  endCommand();
  return commands;
}

// The index of the bracket that closes the one at `open` (nested ones counted).
function closing(text, open, left, right) {
  let depth = 0;
  for (let i = open; i < text.length; i++) {
    if (text[i] === left) depth++;
    else if (text[i] === right && --depth === 0) return i;
  }
  return text.length;
}

// The programs a simple command starts (more than one through wrappers such as `nice` or `timeout`).
function commandPrograms(words, functions) {
  const programs = [];
  let i = 0;
  let afterWrapper = false;
  const skipOptions = () => {
    while (i < words.length && (/^-/.test(words[i].text) || /^\d+[smhd]?$/.test(words[i].text))) i++;
  };
  for (;;) {
    while (i < words.length && /^[A-Za-z_][A-Za-z0-9_]*\+?=/.test(words[i].text)) i++;
    // An array expansion that may be empty (`"${sudo[@]}" apt-get`): the next word may be the program.
    while (i < words.length && /^\$\{\w+\[@\]\}$/.test(words[i].text)) i++;
    while (i < words.length && /^\d*[<>]/.test(words[i].text)) i += /^\d*[<>]+&?$/.test(words[i].text) ? 2 : 1;
    if (i >= words.length) return programs;
    const word = words[i];
    if (word.text === "for" || word.text === "case" || word.text === "select") return programs;
    if (SHELL_PREFIXES.has(word.text)) {
      i++;
      skipOptions();
      continue;
    }
    if (afterWrapper && /^[A-Za-z_][A-Za-z0-9_]*=/.test(word.text)) continue;
    if (word.dynamic || SHELL_WORDS.has(word.text) || functions.has(word.text)) return programs;
    programs.push(word.text);
    if (!WRAPPERS.has(word.text)) {
      // `sh -c '…'` and `bash -c '…'`: the command line it runs starts programs too.
      if (/^(?:\/usr)?(?:\/bin\/)?(?:ba)?sh$/.test(word.text)) {
        const at = words.findIndex((w) => w.text === "-c");
        if (at > 0 && words[at + 1] && !words[at + 1].dynamic) programs.push(...shellPrograms(words[at + 1].text));
      }
      return programs;
    }
    i++;
    // `nice -n 10 x`, `timeout 120 x`: the option values are numbers.
    skipOptions();
    afterWrapper = true;
  }
}

function shellPrograms(text) {
  const functions = new Set([...text.matchAll(/^\s*(?:function\s+)?([A-Za-z_][\w-]*)\s*\(\)/gm)].map((m) => m[1]));
  return shellCommands(text).flatMap((words) => commandPrograms(words, functions));
}

// The recipes of a Makefile, and its `$(shell …)` calls; make's own variables are expansions.
function makefilePrograms(text) {
  const shells = [...text.matchAll(/\$\(shell ([^)]*)\)/g)].map((m) => m[1]);
  const recipes = text
    .split("\n")
    .filter((line) => line.startsWith("\t"))
    .map((line) => line.slice(1).replace(/^[@+-]+/, "").replace(/\$\((\w+)\)/g, "$$$1"));
  return [...shells, ...recipes].flatMap(shellPrograms);
}

// --- JavaScript, C++, Python and CMake ---

const stringLiteral = /^(?:"((?:[^"\\]|\\.)*)"|'((?:[^'\\]|\\.)*)'|`([^`$]*)`)/;

// The text of a call's arguments, up to its closing parenthesis.
function callArguments(text, open) {
  let depth = 0;
  let quote = null;
  for (let i = open; i < text.length; i++) {
    const c = text[i];
    if (quote) {
      if (c === "\\") i++;
      else if (c === quote) quote = null;
    } else if (c === '"' || c === "'" || c === "`") quote = c;
    else if (c === "(") depth++;
    else if (c === ")" && --depth === 0) return text.slice(open + 1, i);
  }
  return text.slice(open + 1);
}

function literals(text) {
  const found = [];
  for (let i = 0; i < text.length; i++) {
    const m = stringLiteral.exec(text.slice(i));
    if (m) {
      found.push(m[1] ?? m[2] ?? m[3]);
      i += m[0].length - 1;
    } else if ("\"'`".includes(text[i])) {
      // a template with expansions: skipped as a whole
      const end = text.indexOf(text[i], i + 1);
      found.push(null);
      i = end < 0 ? text.length : end;
    }
  }
  return found;
}

// `const NAME = "…"` and `const NAME = process.env.X || "…"` in any of the scanned scripts.
function scriptConstants(files) {
  const constants = new Map();
  for (const file of files) {
    const text = readFileSync(file, "utf8");
    for (const m of text.matchAll(/\bconst\s+([A-Z_][A-Z0-9_]*)\s*=\s*(?:process\.env\.\w+\s*(?:\|\||\?\?)\s*)?"([^"]+)"/g)) {
      constants.set(m[1], m[2]);
    }
    for (const m of text.matchAll(/\bconst\s+([A-Z_][A-Z0-9_]*)\s*=\s*process\.env\.\w+\s*;/g)) constants.set(m[1], null);
  }
  return constants;
}

// The program and its arguments as the call names them: a literal list, or the call's own arguments.
function callPrograms(args, constants) {
  const head = /^\s*(?:new\s+\w+\s*\(\s*)?\[?\s*\{?\s*([A-Z_][A-Z0-9_]*)\b/.exec(args);
  let words;
  if (head && constants.has(head[1])) {
    const value = constants.get(head[1]);
    if (value === null) return [];
    words = [value, ...literals(args.slice(head[0].length))];
  } else {
    words = literals(args);
    if (!stringLiteral.test(args.replace(/^[\s[{]+/, ""))) return [];
  }
  return commandPrograms(
    words.map((text) => ({ text: text ?? "$", dynamic: text === null })),
    new Set(),
  );
}

function sourcePrograms(file, text, constants) {
  const calls = {
    js: /(?:\bnew\s+Child|\bspawn(?:Sync)?|\bexecFile\w*|\bexec(?:Sync)?|\.x)\s*\(/g,
    cpp: /(?:\bChildProcess\s*\w*|\bstart_program|\bwindow_manager|\bposix_spawnp?|\bexecv?l?p?e?|\bpopen|\bsystem)\s*\(/g,
    py: /(?:\bsubprocess\.\w+|\bos\.exec\w*|\bos\.system)\s*\(/g,
  }[file.endsWith(".mjs") || file.endsWith(".js") ? "js" : file.endsWith(".py") ? "py" : "cpp"];
  const programs = [];
  for (const m of text.matchAll(calls)) {
    let args = callArguments(text, m.index + m[0].length - 1);
    // posix_spawnp(&pid, "name", …): the program is its first literal.
    if (/posix_spawn/.test(m[0])) args = args.slice(args.indexOf('"'));
    if (/popen|system/.test(m[0])) {
      const line = literals(args)[0];
      if (line) programs.push(...shellPrograms(line));
      continue;
    }
    programs.push(...callPrograms(args, constants));
  }
  return programs;
}

function cmakePrograms(text) {
  const programs = [...text.matchAll(/find_program\(\s*\w+\s+(?:NAMES\s+)?([\w.+-]+)/g)].map((m) => m[1]);
  for (const m of text.matchAll(/\bCOMMAND\s+([\w.+/-]+)/g)) programs.push(m[1]);
  return programs;
}

// Every started program, with the files that start it.
function startedPrograms() {
  const scripts = ["tests", "scripts", "bench"].flatMap((dir) =>
    filesUnder(join(ROOT, dir), (name) => /\.(mjs|js|cpp|hpp|py|sh)$/.test(name)),
  );
  const constants = scriptConstants(scripts.filter((f) => /\.m?js$/.test(f)));
  const found = new Map();
  const note = (program, file) => {
    if (!program || PROJECT_PROGRAMS.has(basename(program))) return;
    // A relative path is one of ours (a built program or a script in the tree).
    if (program.includes("/") && !program.startsWith("/")) return;
    if (!found.has(program)) found.set(program, new Set());
    found.get(program).add(relative(ROOT, file) || file);
  };
  for (const file of scripts) {
    const text = readFileSync(file, "utf8");
    const programs = file.endsWith(".sh") ? shellPrograms(text) : sourcePrograms(file, text, constants);
    for (const program of programs) note(program, file);
  }
  note("make", join(ROOT, "Makefile"));
  for (const program of makefilePrograms(readFileSync(join(ROOT, "Makefile"), "utf8"))) note(program, join(ROOT, "Makefile"));
  const cmakeFiles = filesUnder(ROOT, (name) => name === "CMakeLists.txt").filter((f) => !f.includes("/build"));
  const targets = new Set(
    cmakeFiles.flatMap((f) => [...readFileSync(f, "utf8").matchAll(/add_executable\(\s*([\w.+-]+)/g)].map((m) => m[1])),
  );
  for (const file of cmakeFiles) {
    for (const program of cmakePrograms(readFileSync(file, "utf8"))) if (!targets.has(program)) note(program, file);
  }
  for (const { program, by } of STARTED_INDIRECTLY) note(program, `started by ${by}`);
  return found;
}

// --- packages ---

function run(command, args, options = {}) {
  const result = spawnSync(command, args, { encoding: "utf8", ...options });
  if (result.error) throw new Error(`cannot run ${command}: ${result.error.message}`);
  return result;
}

// Where each program is: its path on the system path, or the reason it has none.
function locate(program) {
  let path = program;
  if (!program.startsWith("/")) {
    const found = run("sh", ["-c", 'command -v "$1"', "sh", program], { env: { PATH: SYSTEM_PATH } });
    if (found.status !== 0) return { error: "not found on the system path" };
    path = found.stdout.trim();
  } else if (!existsFile(path)) {
    return { error: "not found" };
  }
  // Through symlinks and alternatives, and across the merged /bin and /usr/bin.
  const candidates = new Set([path, realpathSync(path)]);
  for (const p of [...candidates]) candidates.add(p.startsWith("/usr/") ? p.slice(4) : "/usr" + p);
  return { path, candidates: [...candidates] };
}

// The packages that own each path (one dpkg query for all: each one reads every file list).
function owners(paths) {
  const owned = new Map();
  const out = run("dpkg", ["-S", ...paths]).stdout;
  for (const line of out.split("\n")) {
    const at = line.indexOf(": ");
    if (at < 0 || line.startsWith("diversion")) continue;
    owned.set(line.slice(at + 2), line.slice(0, at).split(", ").map((p) => p.replace(/:.*$/, "")));
  }
  return owned;
}

function existsFile(path) {
  try {
    return statSync(path).isFile();
  } catch {
    return false;
  }
}

// The listed packages and everything their Depends and Pre-Depends bring: the first alternative, as apt
// picks it on a fresh machine, or for a virtual package the providers installed here.
function installedByList() {
  const listed = run("bash", [join(ROOT, "scripts", "install-deps.sh"), "--list"]);
  assert.equal(listed.status, 0, listed.stderr);
  const status = run("dpkg-query", ["-W", "-f=${Package}\t${Depends}, ${Pre-Depends}\t${Provides}\n"]).stdout;
  const depends = new Map();
  const providers = new Map();
  const names = (text) => text.split(",").map((s) => s.trim()).filter(Boolean);
  const bare = (dependency) => dependency.replace(/\s*\(.*\)/, "").replace(/:.*$/, "").trim();
  for (const line of status.split("\n").filter(Boolean)) {
    const [pkg, deps, provides] = line.split("\t");
    depends.set(pkg, names(deps).map((group) => group.split("|").map(bare)));
    for (const virtual of names(provides ?? "").map(bare)) {
      if (!providers.has(virtual)) providers.set(virtual, []);
      providers.get(virtual).push(pkg);
    }
  }
  const all = new Set();
  const visit = (pkg) => {
    if (all.has(pkg)) return;
    all.add(pkg);
    for (const [first] of depends.get(pkg) ?? []) {
      if (depends.has(first)) visit(first);
      else for (const provider of providers.get(first) ?? [first]) visit(provider);
    }
  };
  for (const pkg of listed.stdout.split("\n").filter(Boolean)) visit(pkg);
  return all;
}

// Part of every Debian system, the minimal one included.
function baseSystem() {
  const out = run("dpkg-query", ["-W", "-f=${Package} ${Essential} ${Priority}\n"]).stdout;
  return new Set(
    out
      .split("\n")
      .filter((line) => / yes /.test(line) || / (required|important)$/.test(line))
      .map((line) => line.split(" ")[0]),
  );
}

test("every started program comes from a package that install-deps.sh installs", () => {
  const programs = startedPrograms();
  // The scan must still see what it is known to start; otherwise it has gone blind and would pass anything.
  for (const known of ["Xvfb", "openbox", "xdotool", "xset", "WebKitWebDriver", "import", "node", "cmake"]) {
    assert.ok(programs.has(known), `the scan no longer finds ${known}; found: ${[...programs.keys()].join(" ")}`);
  }
  const covered = installedByList();
  const base = baseSystem();
  const places = new Map([...programs.keys()].map((program) => [program, locate(program)]));
  const owned = owners([...places.values()].flatMap((place) => place.candidates ?? []));
  const problems = [];
  for (const [program, files] of [...programs].sort(([a], [b]) => a.localeCompare(b))) {
    const where = [...files].join(", ");
    const place = places.get(program);
    const packages = place.candidates?.map((p) => owned.get(p)).find(Boolean);
    if (place.error) problems.push(`${program} (${where}): ${place.error}`);
    else if (!packages) problems.push(`${program} (${where}): ${place.path} belongs to no Debian package`);
    else if (!packages.some((p) => covered.has(p) || base.has(p))) {
      problems.push(`${program} (${where}): package ${packages.join(" or ")} is not installed by scripts/install-deps.sh`);
    }
  }
  assert.deepEqual(problems, [], `programs a fresh machine would lack:\n  ${problems.join("\n  ")}`);
});
