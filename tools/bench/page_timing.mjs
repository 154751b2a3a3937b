// Times marrowby.html in headless chromium on the bench files, beside
// marrowby-dump --json of the same file: a benchmark, not a test (run it with
// run_page_timing.sh, which builds what it needs). For each file and each run,
// in a browser of its own:
//   - load: the file handed to the page until the main window's fields are
//     filled and drawn (the page's own load, as a drop or the button runs it);
//   - for each list, time to first rows: its window's button pressed (or, for
//     the thunks, the first module chosen) until its first rows are drawn;
//     this includes walking the whole list once, which the page then keeps;
//   - scroll: 200 frames, each scrolled to another place of the longest list
//     (so each draws new rows): the longest time between two frames (a
//     browser draws 60 frames a second, 16.7 ms apart, when nothing is late)
//     and the mean;
//   - memory: the module's memory and the renderer process's peak resident
//     size (VmHWM) at the end.
// Prints a Markdown table of medians.
//   node page_timing.mjs --page marrowby.html --dump marrowby-dump --runs 5 FILE...
import { spawnSync } from "node:child_process";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { basename } from "node:path";
import { pathToFileURL } from "node:url";
import { parseArgs } from "node:util";

// playwright-core as the browser checks install it (tests/browser).
const require = createRequire(new URL("../../tests/browser/package.json", import.meta.url));
const { chromium } = require("playwright-core");

const { values: options, positionals: files } = parseArgs({
    allowPositionals: true,
    options: {
        page: { type: "string" },
        dump: { type: "string" },
        runs: { type: "string", default: "5" },
    },
});
const runs = Number(options.runs);

function median(values) {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

// The peak resident size of chromium's renderer processes, in bytes.
function rendererPeak() {
    let peak = 0;
    for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
        try {
            const command = readFileSync(`/proc/${pid}/cmdline`, "utf8");
            if (!command.includes("--type=renderer")) continue;
            const status = readFileSync(`/proc/${pid}/status`, "utf8");
            const hwm = /VmHWM:\s+(\d+) kB/.exec(status);
            if (hwm) peak = Math.max(peak, Number(hwm[1]) * 1024);
        } catch {
            // a process that ended meanwhile
        }
    }
    return peak;
}

function dumpMilliseconds(file) {
    const times = [];
    for (let i = 0; i < runs; ++i) {
        const start = process.hrtime.bigint();
        const run = spawnSync(options.dump, ["--json", "-q", file], { stdio: ["ignore", "ignore", "ignore"] });
        times.push(Number(process.hrtime.bigint() - start) / 1e6);
        if (run.status !== 0) throw new Error(`marrowby-dump failed on ${file}`);
    }
    return median(times);
}

// One run on one file in a fresh browser, so that the renderer's peak is the
// file's. Everything is timed in the page with performance.now().
async function pageRun(file) {
    const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
    try {
        const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
        await page.goto(pathToFileURL(options.page).href);
        await page.waitForSelector("body[data-state=ready]");
        // The file's bytes reach the page as a File first (not timed).
        await page.evaluate(() => {
            window.benchInput = new Promise((resolve) => {
                document.getElementById("file-input").addEventListener("change", (event) => {
                    event.stopImmediatePropagation();
                    resolve(event.target.files[0]);
                }, { capture: true, once: true });
            });
        });
        await page.setInputFiles("#file-input", file);
        return await page.evaluate(async () => {
            const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
            const file = await window.benchInput;
            const timings = {};
            let start = performance.now();
            await window.marrowbyPage.loadFile(file);
            await frame();
            timings.load = performance.now() - start;
            const described = window.marrowbyPage.describe();
            const main = described.windows.findIndex((w) => w.openerTemplateId === 0);
            const click = (selector, title) => {
                const button = [...document.querySelectorAll(selector)].find((b) => b.textContent === title);
                button.click();
            };
            const close = () => {
                for (const d of [...document.querySelectorAll("dialog[open]")].reverse()) d.close();
            };
            let longest = null;
            for (const [w, win] of described.windows.entries()) {
                if (w === main) continue;
                const opener = described.windows.findIndex((o) => o.templateId === win.openerTemplateId);
                if (opener !== main) click("#main-window .buttons button", described.windows[opener].title);
                const open = document.querySelectorAll("dialog.window[open]").length;
                start = performance.now();
                click(opener === main ? "#main-window .buttons button" : "dialog.window[open] .window-face > .buttons button", win.title);
                await frame();
                const elapsed = performance.now() - start;
                const dialog = document.querySelectorAll("dialog.window[open]")[open];
                if (dialog && !dialog.classList.contains("message")) {
                    const lists = [...dialog.querySelectorAll(".list")];
                    if (lists.length > 0) timings[win.title] = elapsed;
                    // A list of sub-lists: its first owner row chosen.
                    const sub = dialog.querySelector(".list.sub-list");
                    const owner = sub ? lists[lists.indexOf(sub) - 1] : null;
                    if (owner && owner.querySelector(".rows .row:not([hidden])")) {
                        owner.focus();
                        start = performance.now();
                        owner.dispatchEvent(new KeyboardEvent("keydown", { key: "Home", bubbles: true }));
                        await frame();
                        timings[win.title + " (first module's list)"] = performance.now() - start;
                    }
                    for (const list of lists) {
                        const scroller = list.querySelector(".scroller");
                        const height = scroller.scrollHeight;
                        if (!longest || height > longest.height) longest = { height, scroller, window: win.title };
                    }
                }
                // Scroll the longest list before leaving its window.
                // Each frame jumps somewhere else in the list, so each
                // draws rows it has not drawn before; the longest time from
                // one frame to the next says whether any frame was late.
                if (longest && longest.window === win.title && longest.scroller.isConnected) {
                    const scroller = longest.scroller;
                    const range = scroller.scrollHeight - scroller.clientHeight;
                    let previous = await new Promise((resolve) => requestAnimationFrame(resolve));
                    let slowest = 0;
                    const first = previous;
                    for (let step = 0; step < 200; ++step) {
                        scroller.scrollTop = ((step * 7919) % 200) / 199 * range;
                        const now = await new Promise((resolve) => requestAnimationFrame(resolve));
                        slowest = Math.max(slowest, now - previous);
                        previous = now;
                    }
                    longest.scroller = null;
                    timings.scroll = slowest;
                    timings.frame = (previous - first) / 200;
                    timings.scrollList = longest.window;
                }
                close();
                await frame();
            }
            timings.memory = window.marrowbyPage.memoryBytes();
            return timings;
        }).then((timings) => ({ ...timings, peak: rendererPeak() }));
    } finally {
        await browser.close();
    }
}

const page = statSync(options.page).size;
console.log(`marrowby.html: ${page} bytes (${(page / 1024).toFixed(0)} KiB); medians of ${runs} runs\n`);
const rows = [];
for (const file of files) {
    const results = [];
    for (let i = 0; i < runs; ++i) results.push(await pageRun(file));
    const keys = Object.keys(results[0]).filter((k) => typeof results[0][k] === "number");
    const m = Object.fromEntries(keys.map((k) => [k, median(results.map((r) => r[k] ?? 0))]));
    const lists = keys.filter((k) => !["load", "scroll", "frame", "memory", "peak"].includes(k));
    rows.push({ file: basename(file), size: statSync(file).size, m, lists, scrollList: results[0].scrollList, dump: dumpMilliseconds(file) });
}
console.log("| file | size (MB) | load (ms) | first rows of each list (ms) | frames while scrolling: mean, longest (ms) | module memory (MB) | renderer peak (MB) | dump --json (ms) |");
console.log("|---|---:|---:|---|---:|---:|---:|---:|");
for (const row of rows) {
    const lists = row.lists.map((k) => `${k} ${row.m[k].toFixed(0)}`).join("; ");
    console.log(`| ${row.file} | ${(row.size / 1e6).toFixed(1)} | ${row.m.load.toFixed(0)} | ${lists} | ` +
                `${row.m.frame.toFixed(1)}, ${row.m.scroll.toFixed(1)} (${row.scrollList}) | ${(row.m.memory / 1048576).toFixed(0)} | ` +
                `${(row.m.peak / 1048576).toFixed(0)} | ${row.dump.toFixed(0)} |`);
}
