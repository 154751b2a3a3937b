// The checks of marrowby.html in Debian's chromium, headless, from file://
// (run by scripts/test.d/67-browser.sh, which says what it hands in):
//   - on the machine's 32-bit DLLs and on the bench files, every cell the page
//     shows equals marrowby-dump's JSON of the same file: the main window's
//     fields, every list read through the row-range calls the page draws
//     from, the notes, and the rows the lists draw as they are scrolled;
//   - the fuzz seeds and the hostile fixtures: the page gives the program's
//     messages, shows what the dump shows and keeps working;
//   - a file opens by the "打开文件" button and by a drop;
//   - the keyboard: tab order, arrow keys in lists, Enter on buttons;
//   - no request leaves the page, and its policy refuses every connection.
// Every expected text comes from the dump or from the page's descriptions:
// the checks write none of the windows' texts.
//   node page_check.mjs --page marrowby.html --dump marrowby-dump
//        [--real LIST] [--bench DIR] [--seeds DIR] [--corpus DIR] [--pictures DIR] [--quick FILE]
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { parseArgs } from "node:util";
import {
    closeEverything, drawnRows, imageButtonsEnabled, launchBrowser, listRows, mainFields, nextFrames, openByButton,
    openByDrop, openByInput, openPage, requests, scrollList, settle, listDigests, digestOf, PIECE,
} from "./page_driver.mjs";

const { values: options } = parseArgs({
    options: {
        page: { type: "string" },
        dump: { type: "string" },
        real: { type: "string" }, // a file naming one DLL per line
        bench: { type: "string" },
        seeds: { type: "string" },
        corpus: { type: "string" },
        "corpus-most": { type: "string", default: "300" },
        pictures: { type: "string" },
        quick: { type: "string" }, // only opening, cells and requests, on this DLL
    },
});
assert.ok(options.page && options.dump, "--page and --dump are needed");

// The page reads names in code page 936; so does the dump it is held against.
const DUMP_ARGUMENTS = ["--jsonl", "-q", "--codepage", "936"];

function filesOf(dir) {
    return readdirSync(dir).sort().map((name) => join(dir, name));
}

function dumpOf(file) {
    const run = spawnSync(options.dump, [...DUMP_ARGUMENTS, file], { maxBuffer: 1 << 30 });
    assert.ok(run.status === 0 || run.status === 1 || run.status === 2,
              `marrowby-dump on ${file}: status ${run.status} ${run.stderr}`);
    return JSON.parse(run.stdout.toString("utf8"));
}

let browser;
let page;
let described;

before(async () => {
    browser = await launchBrowser();
    page = await openPage(browser, options.page);
    described = await page.evaluate(() => window.marrowbyPage.describe());
});

after(async () => {
    if (browser) await browser.close();
});

function mainIndex() {
    return described.windows.findIndex((w) => w.openerTemplateId === 0);
}

// The value a part has in the dump's JSON object: a block's one unnamed part
// is the block's whole member.
function dumpValueOf(dump, block, part) {
    const value = dump[block.jsonMember];
    if (value === null || value === undefined) return value;
    return block.parts.length === 1 && part.jsonName === null ? value : value[part.jsonName];
}

function assertNoProblems(where) {
    assert.deepEqual(page.problems, [], `${where}: the page reported problems`);
}

// The messages a load gives, as the program gives them: the failure's, or
// the message of each header the file lacks, in the main window's order.
function expectedLoadMessages(dump) {
    if (dump.error !== undefined) return [dump.error];
    return described.windows[mainIndex()].blocks
        .filter((block) => dump[block.jsonMember] === null)
        .map((block) => block.missingMessage);
}

async function checkMainWindow(file, dump, messages) {
    assert.deepEqual(messages.map((m) => m.text), expectedLoadMessages(dump), `${file}: messages`);
    for (const message of messages) assert.equal(message.caption, described.messageCaption);
    const main = described.windows[mainIndex()];
    const fields = await mainFields(page);
    main.blocks.forEach((block, b) => {
        const value = dump.error === undefined ? dumpValueOf(dump, block, block.parts[0]) : null;
        const expected = block.parts[0].fields.map((field) => (value ? value[field.jsonName] : ""));
        assert.deepEqual(fields[b], expected, `${file}: main window block ${block.jsonMember}`);
    });
    const enabled = await imageButtonsEnabled(page);
    assert.ok(enabled.length > 0 && enabled.every((on) => on === (dump.error === undefined)),
              `${file}: the table buttons are ${enabled} after the load`);
    const path = await page.$eval("#main-window .path-box", (box) => box.value);
    assert.equal(path, file.split("/").pop(), `${file}: the path box`);
}

// The thunk-row limit of a dump that left rows out: the rows it wrote in all.
function dumpRowLimit(dump, lists) {
    return dump.thunks_truncated ? lists.reduce((sum, list) => sum + list.length, 0) : Infinity;
}

// Every part of every window through the page's calls, against the dump.
async function checkParts(file, dump) {
    for (const [w, win] of described.windows.entries()) {
        for (const [b, block] of win.blocks.entries()) {
            const shown = await page.evaluate(([w, b]) => window.marrowbyPage.shown(w, b), [w, b]);
            const present = dump[block.jsonMember] !== null;
            assert.equal(shown, present, `${file}: ${block.jsonMember} shown`);
            if (!present) continue;
            for (const [p, part] of block.parts.entries()) {
                const where = `${file}: ${block.jsonMember}${part.jsonName ? "." + part.jsonName : ""}`;
                const value = dumpValueOf(dump, block, part);
                if (part.shape === "fields") {
                    const texts = await page.evaluate(([w, b, p]) => window.marrowbyPage.fields(w, b, p), [w, b, p]);
                    assert.deepEqual(texts, part.fields.map((field) => value[field.jsonName]), where);
                } else if (part.shape === "list") {
                    const [list] = await listDigests(page, w, b, p, 0, 1);
                    await checkList(where, list, value, w, b, p);
                } else {
                    await checkSubLists(where, dump, value, w, b, p);
                }
            }
        }
    }
    const notes = await page.evaluate(() => window.marrowbyPage.notes());
    const expected = (dump.notes ?? []).filter((note) => note.code !== "thunks_truncated");
    assert.deepEqual(notes.map(({ code, detail }) => ({ code, detail })), expected, `${file}: notes`);
    const shownNotes = await page.$$eval("#notes p", (lines) => lines.map((line) => line.textContent));
    assert.deepEqual(shownNotes, notes.map((note) => note.message), `${file}: the notes beside the windows`);
}

function assertRowsEqual(actual, expected, where) {
    assert.equal(actual.length, expected.length, `${where}: row count`);
    for (let i = 0; i < expected.length; ++i)
        if (JSON.stringify(actual[i]) !== JSON.stringify(expected[i]))
            assert.deepEqual(actual[i], expected[i], `${where}: row ${i}`);
}

// A list as the page holds it ({owner, count, leftOut, digests}) against the
// dump's rows, of which the first `written` are compared (the dump may have
// stopped within the list); a piece that differs is read and shown.
async function checkList(where, list, expected, w, b, p, written = Infinity) {
    assert.equal(list.leftOut, 0, `${where}: rows left out`);
    if (written === Infinity) assert.equal(list.count, expected.length, `${where}: rows`);
    for (let piece = 0; piece * PIECE < Math.min(list.count, written); ++piece) {
        const first = piece * PIECE;
        const end = Math.min(first + PIECE, list.count);
        if (end <= written && list.digests[piece] === digestOf(expected.slice(first, end))) continue;
        const rows = await listRows(page, w, b, p, list.owner, first, Math.min(end, written) - first);
        assertRowsEqual(rows, expected.slice(first, Math.min(end, written)), `${where} from row ${first}`);
    }
}

// Each owner row's list against the dump's, which stops after its thunk-row
// limit: the lists before the limit whole, the one it cuts up to the cut.
async function checkSubLists(where, dump, lists, w, b, p) {
    const limit = dumpRowLimit(dump, lists);
    let written = 0;
    let owners = lists.length;
    // Only the owners up to the one the limit cuts are compared.
    if (limit !== Infinity) {
        let at = 0;
        for (owners = 0; owners < lists.length && at < limit; ++owners) at += lists[owners].length;
        owners = Math.min(owners + 1, lists.length);
    }
    for (const list of await listDigests(page, w, b, p, 0, owners)) {
        const expected = lists[list.owner];
        const room = limit - written;
        await checkList(`${where}[${list.owner}]`, list, expected, w, b, p, list.count <= room ? Infinity : room);
        written += expected.length;
    }
}

// ---- The windows as drawn ------------------------------------------------------------

async function openWindows() {
    return page.$$("dialog.window:not(.message)[open]");
}

async function closeTopWindow() {
    const windows = await openWindows();
    await windows[windows.length - 1].$eval(".close-box", (box) => box.click());
}

// The rows a list draws are the page's rows for them, only a screenful of
// them is drawn, and they fill the list's view from its top.
async function checkDrawnList(where, list, w, b, p, owner) {
    const drawn = await drawnRows(list);
    const size = await page.evaluate(([w, b, p, o]) => window.marrowbyPage.listSize(w, b, p, o), [w, b, p, owner]);
    const rowHeight = 20;
    const fits = Math.ceil((drawn.viewHeight - rowHeight) / rowHeight) + 1;
    assert.ok(drawn.rows.length <= fits, `${where}: ${drawn.rows.length} rows drawn for a view of ${fits}`);
    assert.equal(drawn.rows.length, Math.min(fits, size.count - (drawn.rows[0]?.row ?? 0)), `${where}: rows drawn`);
    if (drawn.rows.length === 0) return;
    const first = drawn.rows[0].row;
    const expected = await listRows(page, w, b, p, owner, first, drawn.rows.length);
    drawn.rows.forEach((row, i) => {
        assert.equal(row.row, first + i, `${where}: drawn rows in order`);
        assert.deepEqual(row.cells, expected[i], `${where}: drawn row ${row.row}`);
    });
    assert.ok(drawn.rows[0].top <= rowHeight + 0.5 && drawn.rows[0].top > 0,
              `${where}: the first drawn row starts at ${drawn.rows[0].top}, under the headings`);
}

async function checkListScrolled(where, list, w, b, p, owner) {
    for (const fraction of [0, 0.5, 1]) {
        await scrollList(page, list, fraction);
        await checkDrawnList(`${where} scrolled to ${fraction}`, list, w, b, p, owner);
    }
    await scrollList(page, list, 0);
}

// Opens every window through the buttons, as a user would, and holds what
// each draws against the page's rows; a table the file lacks gives its
// block's message instead.
async function checkDrawnWindows(file, dump) {
    const main = mainIndex();
    for (const [w, win] of described.windows.entries()) {
        if (w === main || win.openerTemplateId === 0) continue;
        const opener = described.windows.findIndex((o) => o.templateId === win.openerTemplateId);
        if (opener !== main) await openFromMain(opener);
        const before = (await openWindows()).length;
        await page.locator(opener === main ? "#main-window .buttons button" : "dialog.window[open] .window-face > .buttons button",
                           { hasText: win.title }).click();
        const messages = await settle(page);
        const missing = win.blocks.find((block) => block.mayBeMissing && dump[block.jsonMember] === null);
        if (missing) {
            assert.deepEqual(messages.map((m) => m.text), [missing.missingMessage], `${file}: ${win.title}`);
            assert.equal((await openWindows()).length, before);
        } else {
            assert.deepEqual(messages, [], `${file}: ${win.title} opens without a message`);
            const dialog = (await openWindows())[before];
            assert.ok(dialog, `${file}: ${win.title} opened`);
            assert.equal(await dialog.$eval("h2", (h) => h.textContent), win.title);
            await checkDrawnWindow(`${file}: ${win.title}`, dialog, w, dump);
            await closeTopWindow();
        }
        while ((await openWindows()).length > 0) await closeTopWindow();
    }
}

async function openFromMain(w) {
    await page.locator("#main-window .buttons button", { hasText: described.windows[w].title }).click();
    await settle(page);
}

async function checkDrawnWindow(where, dialog, w, dump) {
    const win = described.windows[w];
    for (const [b, block] of win.blocks.entries()) {
        const body = await dialog.$(`[data-block="${b}"]`);
        for (const [p, part] of block.parts.entries()) {
            const shown = await body.$(`:scope > [data-part="${p}"]`);
            const at = `${where} ${block.jsonMember}.${part.jsonName ?? ""}`;
            if (part.shape === "fields") {
                const boxes = await shown.$$eval("input.value", (all) => all.map((box) => box.value));
                const texts = await page.evaluate(([w, b, p]) => window.marrowbyPage.fields(w, b, p), [w, b, p]);
                assert.deepEqual(boxes, texts, at);
                const labels = await shown.$$eval("label", (all) => all.map((label) => label.textContent));
                assert.deepEqual(labels, part.fields.map((field) => field.label), `${at} labels`);
            } else if (part.inCells) {
                const rows = await listRows(page, w, b, p, 0, 0, 1000);
                const boxes = await shown.$$eval("input.value", (all) => all.map((box) => box.value));
                assert.deepEqual(boxes, rows.flat(), at);
                const labels = await page.evaluate(([w, b, p]) => window.marrowbyPage.rowLabels(w, b, p), [w, b, p]);
                const drawnLabels = await shown.$$eval("span.label", (all) => all.map((label) => label.textContent));
                assert.deepEqual(drawnLabels, labels, `${at} row labels`);
                assert.equal(labels.length, dumpValueOf(dump, block, part).length);
            } else {
                const list = await shown.$(".list");
                const headings = await list.$$eval(".head .cell", (all) => all.map((cell) => cell.textContent));
                assert.deepEqual(headings, part.columns.map((column) => column.heading), `${at} headings`);
                if (part.shape === "list") {
                    await checkListScrolled(at, list, w, b, p, 0);
                } else {
                    await checkSubListsDrawn(at, body, list, w, b, p);
                }
            }
        }
    }
}

// The list of sub-lists follows the owner list's selection: the first and
// the last owner row, chosen by the keyboard.
async function checkSubListsDrawn(where, body, list, w, b, p) {
    const owners = await body.$(`:scope > [data-part="${p - 1}"] .list`);
    const count = (await page.evaluate(([w, b, p]) => window.marrowbyPage.listSize(w, b, p, 0), [w, b, p - 1])).count;
    if (count === 0) return;
    await owners.focus();
    for (const [key, owner] of [["Home", 0], ["End", count - 1]]) {
        await page.keyboard.press(key);
        await nextFrames(page);
        assert.deepEqual((await drawnRows(owners)).selected, [owner], `${where}: ${key} selects owner ${owner}`);
        await checkListScrolled(`${where} of owner ${owner}`, list, w, b, p, owner);
    }
}

// ---- One file, opened and held against the dump ---------------------------------------

async function checkFile(file, { drawn = true, open = openByInput } = {}) {
    const t0 = Date.now();
    // What an earlier check left open must not hide this one's faults.
    await closeEverything(page);
    const dump = dumpOf(file);
    const ta = Date.now();
    const messages = await open(page, file, described.openFileTitle);
    const tb = Date.now();
    await checkMainWindow(file, dump, messages);
    if (process.env.TIMES) console.error("# dump " + (ta - t0) + " open " + (tb - ta) + " main " + (Date.now() - tb));
    if (dump.error === undefined) {
        await checkParts(file, dump);
        const t1 = Date.now();
        if (drawn) await checkDrawnWindows(file, dump);
        if (process.env.TIMES) console.error("# " + file + " parts " + (t1 - t0) + " drawn " + (Date.now() - t1));
    } else {
        const notes = await page.evaluate(() => window.marrowbyPage.notes());
        assert.deepEqual(notes, [], `${file}: no notes after a failed load`);
    }
    assertNoProblems(file);
    return dump;
}

function realFiles() {
    if (!options.real) return [];
    return readFileSync(options.real, "utf8").split("\n").filter((line) => line !== "");
}

// ---- The checks -------------------------------------------------------------------------------

if (options.quick) {
    test("the page opens a real DLL by the button and by a drop, its cells equal the dump's", async () => {
        await checkFile(options.quick, { open: openByButton });
        await openByButton(page, options.page, described.openFileTitle); // another file between
        await checkFile(options.quick, { drawn: false, open: openByDrop });
    });
} else {
    test("on the machine's 32-bit DLLs every cell the page shows equals marrowby-dump --json", async () => {
        const files = realFiles();
        assert.ok(files.length > 0, "no real DLLs given");
        for (const file of files) await checkFile(file);
    });

    test("on the bench files every cell the page shows equals marrowby-dump --json", async () => {
        assert.ok(options.bench, "--bench is needed");
        for (const file of filesOf(options.bench)) await checkFile(file);
    });

    test("the fuzz seeds and hostile fixtures: the program's messages, the dump's cells, a working page", async () => {
        assert.ok(options.seeds, "--seeds is needed");
        const files = filesOf(options.seeds);
        if (options.corpus) files.push(...filesOf(options.corpus).slice(0, Number(options["corpus-most"])));
        for (const file of files) await checkFile(file, { drawn: files.indexOf(file) < 40 });
        // Still working: a real DLL afterwards shows as it should.
        const real = realFiles()[0];
        if (real) await checkFile(real, { drawn: false });
    });

    test("a file opens by the button and by a drop, either way after the other", async () => {
        const [first, second] = realFiles();
        await checkFile(first, { drawn: false, open: openByDrop });
        await checkFile(second ?? first, { drawn: false, open: openByButton });
        await checkFile(first, { drawn: false, open: openByDrop });
        // A drop with no file in it changes nothing.
        const before = await mainFields(page);
        await page.evaluate(() => {
            const transfer = new DataTransfer();
            transfer.setData("text/plain", "not a file");
            document.getElementById("desk").dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
        });
        assert.deepEqual(await settle(page), []);
        assert.deepEqual(await mainFields(page), before);
    });

    test("the keyboard: tab order, arrow keys in lists, Enter on buttons", async () => {
        const file = realFiles().find((f) => /libstdc\+\+/.test(f)) ?? realFiles()[0];
        const dump = await checkFile(file, { drawn: false });
        const main = mainIndex();
        const focused = () => page.evaluate(() => {
            const node = document.activeElement;
            return node.classList.contains("path-box") ? "path" : node.textContent;
        });
        // The path box, then the main window's buttons in their order.
        await page.focus("#main-window .path-box");
        const order = ["path"];
        for (let i = 0; i < 3; ++i) {
            await page.keyboard.press("Tab");
            order.push(await focused());
        }
        const opened = described.windows.filter((w, i) => i !== main && w.openerTemplateId === described.windows[main].templateId);
        assert.deepEqual(order, ["path", described.openFileTitle, ...opened.map((w) => w.title)]);
        // Enter on the data directory's button, then on the imports' button.
        const importWindow = described.windows.findIndex((w) => w.blocks.some((b) => b.parts.some((p) => p.shape === "subLists")));
        const importer = described.windows[importWindow];
        const directory = described.windows.find((w) => w.templateId === importer.openerTemplateId);
        await page.locator("#main-window .buttons button", { hasText: directory.title }).focus();
        await page.keyboard.press("Enter");
        assert.deepEqual(await settle(page), []);
        await page.locator("dialog.window[open] .window-face > .buttons button", { hasText: importer.title }).focus();
        await page.keyboard.press("Enter");
        assert.deepEqual(await settle(page), []);
        const dialog = (await openWindows()).pop();
        assert.equal(await dialog.$eval("h2", (h) => h.textContent), importer.title);
        // The module list has the focus; the arrows move its selection and the
        // thunk list follows.
        const [owners, thunks] = await dialog.$$(".list");
        assert.ok(await owners.evaluate((node) => node === document.activeElement), "the module list has the focus");
        const modules = dump.imports.modules;
        for (const [key, row] of [["ArrowDown", 0], ["ArrowDown", 1], ["ArrowUp", 0], ["End", modules.length - 1], ["Home", 0]]) {
            await page.keyboard.press(key);
            await nextFrames(page);
            assert.deepEqual((await drawnRows(owners)).selected, [row], `${key} selects module ${row}`);
            const drawn = await drawnRows(thunks);
            assert.deepEqual(drawn.rows.map((r) => r.cells), dump.imports.thunks[row].slice(0, drawn.rows.length),
                             `${key}: the thunks of module ${row}`);
        }
        // Tab to the thunk list; End, Page Up and Down move its selection in sight.
        await page.keyboard.press("Tab");
        assert.ok(await thunks.evaluate((node) => node === document.activeElement), "Tab reaches the thunk list");
        const rows = dump.imports.thunks[0];
        await page.keyboard.press("End");
        await nextFrames(page);
        let drawn = await drawnRows(thunks);
        assert.deepEqual(drawn.selected, [rows.length - 1]);
        assert.deepEqual(drawn.rows[drawn.rows.length - 1].cells, rows[rows.length - 1], "End shows the last row");
        await page.keyboard.press("PageUp");
        await nextFrames(page);
        drawn = await drawnRows(thunks);
        assert.ok(drawn.selected[0] < rows.length - 1 && drawn.rows.some((r) => r.row === drawn.selected[0]),
                  "Page Up moves the selection up, in sight");
        while ((await openWindows()).length > 0) await closeTopWindow();
        assertNoProblems(file);
    });

    test("large lists draw only the rows in sight and scroll to any row", async () => {
        assert.ok(options.bench, "--bench is needed");
        const file = join(options.bench, "thunks_1048576.dll");
        const dump = dumpOf(file);
        await openByButton(page, file, described.openFileTitle);
        const importWindow = described.windows.findIndex((w) => w.blocks.some((b) => b.parts.some((p) => p.shape === "subLists")));
        const importer = described.windows[importWindow];
        const directory = described.windows.find((w) => w.templateId === importer.openerTemplateId);
        await openFromMain(described.windows.indexOf(directory));
        await page.locator("dialog.window[open] .window-face > .buttons button", { hasText: importer.title }).click();
        await settle(page);
        const dialog = (await openWindows()).pop();
        const [owners, thunks] = await dialog.$$(".list");
        await owners.focus();
        await page.keyboard.press("Home");
        const rows = dump.imports.thunks[0];
        assert.equal(rows.length, 1048576);
        const rowCount = await thunks.evaluate((node) => node.querySelectorAll(".row").length);
        assert.ok(rowCount < 60, `${rowCount} row elements for a list of a million rows`);
        // Rows chosen over the whole range, reached by scrolling.
        for (const fraction of [0, 0.001, 0.25, 0.5, 0.999, 1]) {
            await scrollList(page, thunks, fraction);
            const drawn = await drawnRows(thunks);
            for (const row of drawn.rows) assert.deepEqual(row.cells, rows[row.row], `row ${row.row} at ${fraction}`);
            if (fraction === 1) assert.equal(drawn.rows[drawn.rows.length - 1].row, rows.length - 1, "the last row in sight at the end");
        }
        while ((await openWindows()).length > 0) await closeTopWindow();
        assertNoProblems(file);
    });

    test("row ranges at the ends of a list, and owner rows the list before does not hold", async () => {
        const file = realFiles().find((f) => /libstdc\+\+/.test(f)) ?? realFiles()[0];
        const dump = await checkFile(file, { drawn: false });
        const importer = described.windows.findIndex((w) => w.blocks.some((b) => b.parts.some((p) => p.shape === "subLists")));
        const exporter = described.windows.findIndex((w) => w.blocks.some((b) => b.jsonMember === "exports"));
        const call = (name, ...args) => page.evaluate(([name, args]) => window.marrowbyPage[name](...args), [name, args]);
        const functions = dump.exports.functions;
        const last = functions.length - 1;
        const rows = (first, count) => call("rows", exporter, 0, 1, 0, first, count);
        assert.deepEqual(await rows(last, 5), [functions[last]], "the last row, asked with rows after it");
        assert.deepEqual(await rows(last - 1, 2), functions.slice(last - 1), "the last two rows");
        assert.deepEqual(await rows(last + 1, 5), [], "past the last row");
        assert.deepEqual(await rows(0, 1), [functions[0]], "the first row");
        assert.deepEqual(await rows(-1, 5), [], "before the first row");
        assert.deepEqual(await rows(0, 0), [], "no rows asked");
        const modules = dump.imports.modules.length;
        const thunks = (owner) => call("listSize", importer, 0, 1, owner);
        assert.equal((await thunks(modules - 1)).count, dump.imports.thunks[modules - 1].length, "the last module's thunks");
        assert.equal((await thunks(modules)).count, 0, "no thunks for a module row past the list");
        assert.equal((await thunks(-1)).count, 0, "no thunks for a module row before the list");
        assertNoProblems(file);
    });

    test("a picture of the page for the guides", async () => {
        assert.ok(options.pictures, "--pictures is needed");
        const file = realFiles().find((f) => /libssp-0\.dll$/.test(f)) ?? realFiles()[0];
        const shot = await openPage(browser, options.page, { width: 1200, height: 720 });
        await openByButton(shot, file, described.openFileTitle);
        const importWindow = described.windows.find((w) => w.blocks.some((b) => b.parts.some((p) => p.shape === "subLists")));
        const directory = described.windows.find((w) => w.templateId === importWindow.openerTemplateId);
        await shot.locator("#main-window .buttons button", { hasText: directory.title }).click();
        await shot.locator("dialog.window[open] .window-face > .buttons button", { hasText: importWindow.title }).click();
        await settle(shot);
        await shot.keyboard.press("ArrowDown");
        await nextFrames(shot);
        mkdirSync(options.pictures, { recursive: true });
        const path = join(options.pictures, "browser-page.png");
        writeFileSync(path, await shot.screenshot());
        assert.deepEqual(shot.problems, []);
        await shot.context().close();
    });
}

// Last: every page of every check above asked for nothing but itself, and
// the policy refuses each kind of connection a page could try.
test("no request leaves the page; its policy refuses every connection", async () => {
    const others = requests.filter((r) => r.url !== page.pageUrl);
    assert.deepEqual(others.map((r) => r.url), [], "requests of the page beyond the page itself");
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) => meta.content);
    const directives = Object.fromEntries(policy.split(";").map((d) => d.trim().split(/\s+/)).map(([k, ...v]) => [k, v]));
    assert.deepEqual(directives["default-src"], ["'none'"]);
    assert.deepEqual(directives["connect-src"], ["'none'"]);
    assert.ok(!policy.includes("unsafe-inline") && !policy.includes("'unsafe-eval'"), policy);
    // Each way a script could reach out is refused by the policy before any
    // request is made. The addresses are this machine's own.
    const seen = requests.length;
    const refused = await page.evaluate(async () => {
        const violations = [];
        document.addEventListener("securitypolicyviolation", (event) => violations.push(event.effectiveDirective));
        const attempts = [
            () => fetch("http://127.0.0.1:9/fetch"),
            () => fetch("file:///etc/hostname"),
            () => new Promise((resolve, reject) => {
                const request = new XMLHttpRequest();
                request.open("GET", "http://127.0.0.1:9/xhr");
                request.onload = resolve;
                request.onerror = reject;
                request.send();
            }),
            () => new Promise((resolve, reject) => {
                const socket = new WebSocket("ws://127.0.0.1:9/socket");
                socket.onopen = resolve;
                socket.onerror = reject;
            }),
        ];
        const outcomes = [];
        for (const attempt of attempts) {
            try {
                await attempt();
                outcomes.push("made");
            } catch {
                outcomes.push("refused");
            }
        }
        for (const tag of ["img", "script", "iframe", "link"]) {
            const node = document.createElement(tag);
            if (tag === "link") {
                node.rel = "stylesheet";
                node.href = "http://127.0.0.1:9/style.css";
            } else {
                node.src = "http://127.0.0.1:9/" + tag;
            }
            document.body.append(node);
        }
        // A beacon is queued whatever becomes of it: only the policy tells.
        navigator.sendBeacon("http://127.0.0.1:9/beacon", "x");
        await new Promise((resolve) => setTimeout(resolve, 500));
        return { outcomes, violations };
    });
    assert.ok(refused.outcomes.every((o) => o === "refused"), JSON.stringify(refused));
    // One refusal for each attempt: four connections, the beacon, the four elements.
    const count = (directive) => refused.violations.filter((v) => v === directive).length;
    assert.equal(count("connect-src"), 5, JSON.stringify(refused));
    for (const directive of ["img-src", "script-src-elem", "frame-src", "style-src-elem"])
        assert.equal(count(directive), 1, `${directive}: ${JSON.stringify(refused)}`);
    // Chromium names some refused loads before refusing them; none got through.
    for (const { url, request } of requests.slice(seen)) {
        const failure = request.failure();
        assert.ok(failure && /csp/i.test(failure.errorText),
                  `${url} was not refused by the policy: ${failure && failure.errorText}`);
    }
});
