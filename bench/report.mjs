// Turns the benchmarks' JSON into one Markdown table: each figure, its reference, their ratio and whether the target holds.
//
// Usage: node report.mjs LIST_WINDOWS_JSON PAGE_JSON [JOURNAL_JSON] [WATCH_JSON]
import { readFileSync } from "node:fs";
import { cpus, loadavg } from "node:os";

const [listFile, pageFile, journalFile, watchFile] = process.argv.slice(2);
const list = JSON.parse(readFileSync(listFile, "utf8")).list_windows;
const page = JSON.parse(readFileSync(pageFile, "utf8"));

const ms = (s) => `${(s * 1000).toFixed(2)} ms`;
const us = (s) => `${(s * 1e6).toFixed(1)} µs`;
const sec = (s) => `${s.toFixed(2)} s`;
const mib = (bytes) => `${(bytes / 2 ** 20).toFixed(1)} MiB`;
const signedMib = (bytes) => `${bytes >= 0 ? "+" : "−"}${mib(Math.abs(bytes))}`;
const ratio = (a, b) => `${(a / b).toFixed(2)}×`;
const verdict = (holds) => (holds ? "yes" : "**no**");
// Judged on the ratio as printed, so a row never reads "1.30×" and "no".
const within = (value, limit) => Number(value.toFixed(2)) <= limit;

const rows = [];
const row = (what, ours, reference, r = "", target = "", holds = "") => rows.push([what, ours, reference, r, target, holds]);

// --- list_windows ---
for (const m of list) {
  const n = `${m.windows} windows`;
  row(
    `list_windows, ${n} (median of ${m.repetitions})`,
    ms(m.list_windows_s),
    `floor ${ms(m.floor_s)} = ${m.round_trips} round trips × median ${us(m.round_trip_s)}`,
    ratio(m.list_windows_s, m.floor_s),
    "≤ 1.3× floor",
    verdict(within(m.list_windows_s / m.floor_s, 1.3)),
  );
  row(
    `list_windows, ${n}, against ${m.round_trips} round trips timed in a row right after it`,
    "",
    "median of the per-repetition ratios",
    `${m.paired_floor_ratio.toFixed(2)}×`,
    "≤ 1.3× floor",
    verdict(within(m.paired_floor_ratio, 1.3)),
  );
  row(`its requests replayed on bare xcb, ${n}, against the same round trips`, ms(m.replay_s), "the server's own cost of these requests", `${m.paired_replay_ratio.toFixed(2)}×`);
  row(`list_windows, ${n}, against that replay`, "", "our own share: /proc reads, text, sorting, JSON", `${m.paired_ours_to_replay_ratio.toFixed(2)}×`);
  row(`list_windows, ${n}, against wmctrl -lp`, ms(m.list_windows_s), `wmctrl -lp ${ms(m.wmctrl_s)}`, ratio(m.list_windows_s, m.wmctrl_s));
}
const connect = list.at(-1);
row("X11 connection open (connect + 11 InternAtom)", ms(connect.connect_s), `floor ${ms(connect.connect_floor_s)} = 12 round trips`, ratio(connect.connect_s, connect.connect_floor_s));
row("bare xcb connect and disconnect", ms(connect.bare_connect_s), `counted as one round trip, ${us(connect.round_trip_s)}`, ratio(connect.bare_connect_s, connect.round_trip_s));

// --- the bridge ---
const b = page.bridge;
for (const [state, label] of [["shown", "our window shown"], ["hidden", "our window hidden"]]) {
  for (const command of ["hide", "restore"]) {
    const key = `${command}_s`;
    const r = b[state];
    row(
      `${command === "hide" ? "hide_window" : "restore_hidden_window"} through the page, ${label} (median of ${b.rounds} rounds × ${b.windows})`,
      ms(r.page[key]),
      `in process ${ms(r.native[key])}; difference ${ms(r.page[key] - r.native[key])}`,
      `${r.paired_ratio[command].toFixed(2)}× (paired)`,
    );
  }
}
row("a bare bridge call (app.name) from the page", ms(b.bare_call_s), "");

// --- start-up ---
const start = page.start_up;
row(
  `start-up: new session → page loaded and list_windows answered (median of ${start.runs.ours.length})`,
  sec(start.ours.ready_s),
  `MiniBrowser, session → same page loaded: ${sec(start.mini.ready_s)}`,
  ratio(start.ours.ready_s, start.mini.ready_s),
  "≤ 1.1×",
  verdict(within(start.ours.ready_s / start.mini.ready_s, 1.1)),
);
row("start-up: new session answered (browser up, view created)", sec(start.ours.session_s), `MiniBrowser ${sec(start.mini.session_s)}`, ratio(start.ours.session_s, start.mini.session_s));

// --- memory ---
row(
  "memory after start, PSS of the process tree",
  mib(start.ours.pss),
  `MiniBrowser ${mib(start.mini.pss)}`,
  ratio(start.ours.pss, start.mini.pss),
  "≤ 1.1×",
  verdict(within(start.ours.pss / start.mini.pss, 1.1)),
);
row("memory after start, private (USS) of the process tree", mib(start.ours.uss), `MiniBrowser ${mib(start.mini.uss)}`, ratio(start.ours.uss, start.mini.uss));
row("memory after start, anonymous memory of the process tree", mib(start.ours.anon), `MiniBrowser ${mib(start.mini.anon)}`, ratio(start.ours.anon, start.mini.anon));

// Least-squares trend of anonymous memory through the readings taken after every batch but the
// first (warm-up), and the scatter of those readings around it.
function trend(readings) {
  const firstBatch = readings.find((r) => r.commands > 0).commands;
  const points = readings.filter((r) => !r.settled && r.commands >= firstBatch);
  const n = points.length;
  const mx = points.reduce((s, p) => s + p.commands, 0) / n;
  const my = points.reduce((s, p) => s + p.anon, 0) / n;
  const sxy = points.reduce((s, p) => s + (p.commands - mx) * (p.anon - my), 0);
  const sxx = points.reduce((s, p) => s + (p.commands - mx) ** 2, 0);
  const slope = sxy / sxx;
  const residual = Math.sqrt(points.reduce((s, p) => s + (p.anon - (my + slope * (p.commands - mx))) ** 2, 0) / Math.max(1, n - 2));
  const span = points.at(-1).commands - points[0].commands;
  return { growth: slope * span, noise: 2 * residual, span };
}
const settled = (g) => g.readings.filter((r) => r.settled || r.commands === 0);
const change = (g, key) => settled(g).at(-1)[key] - settled(g)[0][key];
const ours = trend(page.growth.ours.readings);
const mini = trend(page.growth.mini.readings);
const commands = page.growth.ours.readings.at(-1).commands;
for (const [key, label] of [["anon", "anonymous memory"], ["ui_anon", "anonymous memory of the UI process alone"], ["rss", "RSS"], ["pss", "PSS"]]) {
  row(
    `growth over ${commands.toLocaleString("en")} commands, ${label} (settled, before → after)`,
    signedMib(change(page.growth.ours, key)),
    `MiniBrowser, the same page loop without the bridge: ${signedMib(change(page.growth.mini, key))}`,
  );
}
row(
  `trend of anonymous memory over the last ${ours.span.toLocaleString("en")} commands (after warm-up)`,
  signedMib(ours.growth),
  `scatter ±${mib(ours.noise)}; MiniBrowser's trend ${signedMib(mini.growth)}`,
  "",
  "within noise",
  verdict(ours.growth <= ours.noise + Math.max(0, mini.growth)),
);

// --- idling ---
const idle = page.idle;
const idleCpuLimit = 0.01; // one clock tick in the whole window
row(
  `idle CPU over ${idle.ours.seconds} s, whole process tree (on-CPU time; clock ticks)`,
  `${ms(idle.ours.run_s)}; ${sec(idle.ours.cpu_s)}`,
  `MiniBrowser ${ms(idle.mini.run_s)}; ${sec(idle.mini.cpu_s)}`,
  "",
  `≈ 0 (≤ ${ms(idleCpuLimit)})`,
  verdict(idle.ours.run_s <= idleCpuLimit),
);
row(
  `idle CPU over ${idle.ours.seconds} s beyond the engine's own (MiniBrowser's)`,
  ms(idle.ours.run_s - idle.mini.run_s),
  "",
  "",
  `≤ ${ms(idleCpuLimit)}`,
  verdict(idle.ours.run_s - idle.mini.run_s <= idleCpuLimit),
);
row(
  "idle wake-ups: UI thread / UI process / whole tree",
  `${idle.ours.main_thread_wakeups} / ${idle.ours.ui_process.wakeups} / ${idle.ours.wakeups}`,
  `MiniBrowser ${idle.mini.main_thread_wakeups} / ${idle.mini.ui_process.wakeups} / ${idle.mini.wakeups}`,
);
if (idle.ours.own_threads) {
  row(
    `idle wake-ups of our own threads besides the UI thread (${idle.ours.own_threads.count} found)`,
    String(idle.ours.own_threads.wakeups),
    "",
    "",
    "0",
    verdict(idle.ours.own_threads.wakeups === 0),
  );
}

// --- the change journal: each changing command with and without it, pair by pair ---
if (journalFile) {
  const journal = JSON.parse(readFileSync(journalFile, "utf8"));
  const limit = 300e-6;
  for (const c of journal.journal) {
    row(
      `${c.command} with the change journal (median of ${journal.repetitions} pairs)`,
      ms(c.with_s),
      `without it ${ms(c.without_s)}; paired difference ${us(c.extra_s)}`,
      ratio(c.with_s, c.without_s),
      `≤ ${us(limit)} more`,
      verdict(c.extra_s <= limit),
    );
  }
}

// --- lists that follow the desktop ---
if (watchFile) {
  const watch = JSON.parse(readFileSync(watchFile, "utf8"));
  const msInt = (v) => `${Math.round(v)} ms`;
  for (const l of watch.latency ?? []) {
    for (const kind of ["map", "rename", "close"]) {
      const m = l[kind];
      row(`${kind} to DOM, ${l.windows} windows (p95 of ${m.n})`, msInt(m.p95), `p50 ${msInt(m.p50)}, max ${msInt(m.max)}`, "", "p95 ≤ 150 ms", verdict(m.p95 <= 150));
    }
  }
  const de = watch.details;
  if (de) {
    const perWindow = (v) => `${((v * 1000) / de.windows).toFixed(0)} µs per window`;
    row(
      `describe_windows, ${de.windows} windows with icons and an installed application, not asked before (p50 of ${de.first_ms.n})`,
      perWindow(de.first_ms.p50),
      `list_windows of the same desktop ${perWindow(de.list_ms.p50)}`,
      ratio(de.first_ms.p50, de.list_ms.p50),
    );
    row(`describe_windows, the same windows asked again (p50 of ${de.again_ms.n})`, perWindow(de.again_ms.p50), `p95 ${perWindow(de.again_ms.p95)}`);
  }
  const sc = watch.scrolling;
  if (sc) row(`scrolling ${sc.rows} rows: frame time (p95 of ${sc.frame_ms.n})`, msInt(sc.frame_ms.p95), `not scrolling: p95 ${msInt(sc.still_frame_ms.p95)}, p50 ${msInt(sc.still_frame_ms.p50)}`, ratio(sc.frame_ms.p95, sc.still_frame_ms.p95), "", "");
  const ch = watch.churn;
  if (ch) row(`churn ${ch.seconds} s, 500 windows, 20 come and 20 go per s: app.name p95 (of ${ch.app_name_ms.n})`, msInt(ch.app_name_ms.p95), `p50 ${msInt(ch.app_name_ms.p50)}`, "", "< 50 ms", verdict(ch.app_name_ms.p95 < 50));
  if (ch) row(`churn: events sent / lists loaded`, `${ch.events_sent} / ${ch.commands_run / 2}`, `${ch.seconds * 40} window changes`, "", "≤ 10 events per s", verdict(ch.events_sent <= ch.seconds * 10 + 1));
  const sh = watch.idle?.shown;
  if (sh) row(`shown and idle ${sh.seconds} s: CPU`, sec(sh.ours.cpu_s), `MiniBrowser ${sec(sh.mini.cpu_s)}`, ratio(sh.ours.cpu_s, sh.mini.cpu_s), "≤ 1.1×", verdict(within(sh.ours.cpu_s / sh.mini.cpu_s, 1.1)));
  if (sh) row(`shown and idle ${sh.seconds} s: wake-ups`, `${sh.ours.wakeups}`, `MiniBrowser ${sh.mini.wakeups}`, ratio(sh.ours.wakeups, sh.mini.wakeups), "≤ 1.1×", verdict(within(sh.ours.wakeups / sh.mini.wakeups, 1.1)));
  const hi = watch.idle?.hidden;
  if (hi) row(`hidden ${hi.seconds} s: anonymous memory of the tree`, mib(hi.ours.anon), `minimised MiniBrowser ${mib(hi.mini.anon)}`, ratio(hi.ours.anon, hi.mini.anon), "≤ 0.55×", verdict(within(hi.ours.anon / hi.mini.anon, 0.55)));
  if (hi) row(`hidden ${hi.seconds} s: private memory of the tree`, mib(hi.ours.uss), `minimised MiniBrowser ${mib(hi.mini.uss)}`, ratio(hi.ours.uss, hi.mini.uss), "≤ 0.55×", verdict(within(hi.ours.uss / hi.mini.uss, 0.55)));
  if (hi) row(`hidden ${hi.seconds} s: CPU`, sec(hi.ours.cpu_s), `minimised MiniBrowser ${sec(hi.mini.cpu_s)}`, ratio(hi.ours.cpu_s, hi.mini.cpu_s), "≤ 1.0×", verdict(within(hi.ours.cpu_s / hi.mini.cpu_s, 1.0)));
}

const header = ["What", "Lurvik", "Reference", "Ratio", "Target", "Holds"];
const lines = [
  `Lurvik benchmarks, ${new Date().toISOString().slice(0, 16).replace("T", " ")} UTC, ${cpus().length} × ${cpus()[0]?.model ?? "CPU"}, load average ${loadavg()
    .map((l) => l.toFixed(1))
    .join(" ")}`,
  "",
  `| ${header.join(" | ")} |`,
  `|${header.map(() => "---").join("|")}|`,
  ...rows.map((r) => `| ${r.join(" | ")} |`),
];
const waking = (which) =>
  idle[which].threads
    .filter((t) => t.wakeups > 0)
    .map((t) => `${t.process}/${t.thread} [${t.owner}: ${t.where}] ${t.wakeups}`)
    .join("; ");
lines.push("", `Idle wake-ups by thread, Lurvik: ${waking("ours") || "none"}`, `Idle wake-ups by thread, MiniBrowser: ${waking("mini") || "none"}`);
process.stdout.write(`${lines.join("\n")}\n`);
