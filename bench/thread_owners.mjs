// Whose code a thread runs, read from one gdb backtrace of the whole process: ours, or which library's.
import { execFile } from "node:child_process";
import { promisify } from "node:util";

const execFileP = promisify(execFile);

// The frame that names a thread best: the first of our own code, else the outermost before the
// thread start-up machinery.
function describe(frames) {
  const own = frames.find((frame) => frame.includes("pavrin_lib::"));
  if (own) return { owner: "ours", where: own.match(/in (pavrin_lib::(?:\(anonymous namespace\)|[\w:~<>])+)/)?.[1] ?? own };
  const meaningful = frames.filter((frame) => !/start_thread|clone3|libc_start|_start \(/.test(frame));
  const outer = meaningful.at(-1) ?? "";
  const library = outer.match(/from (\S+)|at (\/\S+)/);
  const file = (library?.[1] ?? library?.[2] ?? "").split("/").pop();
  const name = outer.match(/in ([\w:~<>]+) \(/)?.[1];
  if (!file && !name) return { owner: "program", where: "its own code (no symbols)" };
  return { owner: file || name, where: name && name !== "??" ? name : file };
}

// tid → {owner, where}; empty when gdb is missing or cannot attach.
export async function threadOwners(pid) {
  let text;
  try {
    ({ stdout: text } = await execFileP("gdb", ["-p", String(pid), "-batch", "-nx", "-ex", "thread apply all bt 30"], {
      maxBuffer: 16 * 1024 * 1024,
      timeout: 60000,
    }));
  } catch {
    return new Map();
  }
  const owners = new Map();
  for (const block of text.split(/\n(?=Thread \d+ )/)) {
    const tid = block.match(/^Thread \d+ \(Thread 0x[0-9a-f]+ \(LWP (\d+)\)/)?.[1];
    if (!tid) continue;
    const frames = block.split("\n").filter((line) => /^#\d+/.test(line));
    owners.set(Number(tid), describe(frames));
  }
  return owners;
}
