// A process and its descendants as /proc shows them: memory, CPU time and wake-ups, summed or per thread.
import { readdirSync, readFileSync, readlinkSync } from "node:fs";

const CLOCK_TICK_S = 0.01; // USER_HZ is 100 on Linux

function read(path) {
  try {
    return readFileSync(path, "utf8");
  } catch {
    return null; // the process or thread ended meanwhile
  }
}

// /proc/PID/stat: the command name is in parentheses and may hold spaces, so fields count from the last ")".
function statFields(path) {
  const text = read(path);
  if (text === null) return null;
  const end = text.lastIndexOf(")");
  return { name: text.slice(text.indexOf("(") + 1, end), fields: text.slice(end + 2).split(" ") };
}

function numbers() {
  return readdirSync("/proc").filter((name) => /^\d+$/.test(name)).map(Number);
}

export function executable(pid) {
  try {
    return readlinkSync(`/proc/${pid}/exe`);
  } catch {
    return null;
  }
}

export function children(pid) {
  return numbers().filter((other) => Number(statFields(`/proc/${other}/stat`)?.fields[1]) === pid);
}

// The process itself first, then every descendant.
export function tree(root) {
  const all = [root];
  for (let i = 0; i < all.length; i++) all.push(...children(all[i]));
  return all.filter((pid) => read(`/proc/${pid}/stat`) !== null);
}

export function alive(pid) {
  const stat = statFields(`/proc/${pid}/stat`);
  return stat !== null && stat.fields[0] !== "Z";
}

// Bytes, summed over the processes: proportional set size (shared pages divided among their users,
// so it moves when any other process maps the same libraries), unique set size (pages no other
// process maps), resident set size, and anonymous memory (heaps and stacks: what a leak grows, and
// the one figure other processes cannot move).
export function memory(pids) {
  const total = { pss: 0, uss: 0, rss: 0, anon: 0 };
  for (const pid of pids) {
    const text = read(`/proc/${pid}/smaps_rollup`);
    if (text === null) continue;
    const kib = (key) => Number(text.match(new RegExp(`^${key}:\\s+(\\d+) kB`, "m"))?.[1] ?? 0) * 1024;
    total.pss += kib("Pss");
    total.uss += kib("Private_Clean") + kib("Private_Dirty");
    total.rss += kib("Rss");
    total.anon += kib("Anonymous");
  }
  return total;
}

// Per thread of each process: name, CPU time (utime+stime ticks, and nanoseconds on the CPU from
// schedstat) and voluntary context switches, i.e. the times the thread slept and was woken again.
export function threads(pids) {
  const out = [];
  for (const pid of pids) {
    let tids = [];
    try {
      tids = readdirSync(`/proc/${pid}/task`).map(Number);
    } catch {
      continue;
    }
    const processName = statFields(`/proc/${pid}/stat`)?.name ?? "?";
    for (const tid of tids) {
      const stat = statFields(`/proc/${pid}/task/${tid}/stat`);
      const status = read(`/proc/${pid}/task/${tid}/status`);
      const sched = read(`/proc/${pid}/task/${tid}/schedstat`);
      if (!stat || status === null) continue;
      out.push({
        pid,
        tid,
        process: processName,
        thread: stat.name,
        ticks: Number(stat.fields[11]) + Number(stat.fields[12]),
        cpu_ns: sched ? Number(sched.split(" ")[0]) : 0,
        wakeups: Number(status.match(/^voluntary_ctxt_switches:\s+(\d+)/m)?.[1] ?? 0),
      });
    }
  }
  return out;
}

// What each thread used between two snapshots (threads that appeared count from zero).
export function threadDelta(before, after) {
  const key = (t) => `${t.pid}/${t.tid}`;
  const start = new Map(before.map((t) => [key(t), t]));
  return after.map((t) => {
    const b = start.get(key(t)) ?? { ticks: 0, cpu_ns: 0, wakeups: 0 };
    return { ...t, cpu_s: (t.ticks - b.ticks) * CLOCK_TICK_S, run_s: (t.cpu_ns - b.cpu_ns) / 1e9, wakeups: t.wakeups - b.wakeups };
  });
}
