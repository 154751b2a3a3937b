// How the checks drive marrowby.html in Debian's chromium, headless, from
// file://: open a file by the page's button or by a drop, answer its message
// boxes, read what it shows, and record every request any page makes.
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { basename } from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

// Every request of every page, by URL, and the ones the route let through.
export const requests = [];

export async function launchBrowser() {
    return chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
}

// A page of its own context, showing marrowby.html at `pagePath`, ready. Any
// request but the page's own is recorded and refused; errors and console
// messages of the page are collected in `page.problems`.
export async function openPage(browser, pagePath, viewport = { width: 1280, height: 900 }) {
    const url = pathToFileURL(pagePath).href;
    const context = await browser.newContext({ viewport });
    context.on("request", (request) => requests.push({ url: request.url(), request }));
    await context.route("**/*", (route) =>
        route.request().url() === url ? route.continue() : route.abort());
    const page = await context.newPage();
    page.problems = [];
    page.on("pageerror", (error) => page.problems.push("page error: " + error.message));
    page.on("crash", () => page.problems.push("the page crashed"));
    page.on("console", (message) => {
        if (message.type() === "error" || message.type() === "warning")
            page.problems.push("console " + message.type() + ": " + message.text());
    });
    await page.goto(url);
    await page.waitForSelector("body[data-state=ready]", { timeout: 30000 });
    page.pageUrl = url;
    return page;
}

// Waits until the load (or the window opening) is over, answering each
// message box on the way with its button; returns the messages' texts and
// captions in order.
export async function settle(page, { timeout = 120000 } = {}) {
    const messages = [];
    for (;;) {
        const shown = await page.waitForFunction(
            () => document.querySelector("dialog.message[open]") ??
                (document.body.dataset.state === "ready" ? "ready" : null),
            null, { timeout });
        const message = await shown.evaluate((box) => {
            if (box === "ready") return null;
            const text = box.querySelector(".message-text").textContent;
            const caption = box.querySelector(".title-bar h2").textContent;
            box.querySelector(".buttons button").click();
            return { text, caption };
        });
        if (message === null) return messages;
        messages.push(message);
    }
}

// Opens `path` through the file input that the "打开文件" button opens.
export async function openByInput(page, path) {
    await page.setInputFiles("#file-input", path);
    return settle(page);
}

// Opens `path` through the "打开文件" button and the browser's file chooser.
export async function openByButton(page, path, openFileTitle) {
    const chooser = page.waitForEvent("filechooser");
    await page.locator("#main-window .buttons button", { hasText: openFileTitle }).click();
    await (await chooser).setFiles(path);
    return settle(page);
}

// Drops `path` on the page as a file manager would: dragenter, dragover and
// drop, with the file in the DataTransfer.
export async function openByDrop(page, path) {
    const bytes = readFileSync(path).toString("base64");
    const transfer = await page.evaluateHandle(
        ({ bytes, name }) => {
            const text = atob(bytes);
            const data = new Uint8Array(text.length);
            for (let i = 0; i < text.length; ++i) data[i] = text.charCodeAt(i);
            const transfer = new DataTransfer();
            transfer.items.add(new File([data], name));
            return transfer;
        },
        { bytes, name: basename(path) });
    for (const type of ["dragenter", "dragover", "drop"])
        await page.dispatchEvent("#desk", type, { dataTransfer: transfer });
    return settle(page);
}

// The main window's value boxes, block by block: { blockIndex: [texts] }.
export async function mainFields(page) {
    return page.evaluate(() => {
        const blocks = {};
        for (const block of document.querySelectorAll("#main-window [data-block]"))
            blocks[block.dataset.block] = [...block.querySelectorAll("input.value")].map((box) => box.value);
        return blocks;
    });
}

export async function imageButtonsEnabled(page) {
    return page.evaluate(() =>
        [...document.querySelectorAll("#main-window .buttons button")].slice(1).map((b) => !b.disabled));
}

// The rows `first` .. `first + count - 1` of a list through the page's
// row-range calls, in pieces that the calls accept.
export async function listRows(page, w, b, p, owner, first, count) {
    const rows = [];
    const piece = 50000;
    for (let at = first; at < first + count; at += piece) {
        // As one JSON text: a string crosses to the checks far faster than
        // the arrays themselves.
        const part = JSON.parse(await page.evaluate(
            ([w, b, p, owner, at, n]) => JSON.stringify(window.marrowbyPage.rows(w, b, p, owner, at, n)),
            [w, b, p, owner, at, Math.min(piece, first + count - at)]));
        rows.push(...part);
        if (part.length === 0) break;
    }
    return rows;
}

// Lists are held against the dump piece by piece through the SHA-256 of
// each piece's JSON text, computed in the page and here alike: the rows
// themselves cross over only where a piece differs.
export const PIECE = 50000;

export function digestOf(rows) {
    return createHash("sha256").update(JSON.stringify(rows)).digest("hex");
}

// The size of owner rows' lists (`owners`, or list 0 of a plain list) and the
// digests of their pieces: [{owner, count, leftOut, digests}], read in the
// page in batches of about `most` rows.
export async function listDigests(page, w, b, p, from, to, most = 200000) {
    const lists = [];
    let owner = from;
    while (owner < to) {
        const part = await page.evaluate(async ([w, b, p, owner, to, most, piece]) => {
            const hex = (buffer) => [...new Uint8Array(buffer)].map((x) => x.toString(16).padStart(2, "0")).join("");
            const lists = [];
            let taken = 0;
            for (; owner < to && (taken === 0 || taken < most); ++owner) {
                const size = window.marrowbyPage.listSize(w, b, p, owner);
                const digests = [];
                for (let at = 0; at < size.count; at += piece) {
                    const json = JSON.stringify(window.marrowbyPage.rows(w, b, p, owner, at, piece));
                    digests.push(hex(await crypto.subtle.digest("SHA-256", new TextEncoder().encode(json))));
                }
                taken += size.count + 1;
                lists.push({ owner, count: size.count, leftOut: size.leftOut, digests });
            }
            return lists;
        }, [w, b, p, owner, to, most, PIECE]);
        lists.push(...part);
        owner = part[part.length - 1].owner + 1;
    }
    return lists;
}

// The rows a drawn list shows: [{row, cells}], and what it is scrolled to.
export async function drawnRows(list) {
    return list.evaluate((root) => {
        const scroller = root.querySelector(".scroller");
        return {
            rows: [...root.querySelectorAll(".rows .row")]
                .filter((row) => !row.hidden)
                .map((row) => ({
                    row: Number(row.dataset.row),
                    cells: [...row.children].map((cell) => cell.textContent),
                    top: row.getBoundingClientRect().top - scroller.getBoundingClientRect().top,
                })),
            scrollTop: scroller.scrollTop,
            viewHeight: scroller.clientHeight,
            selected: [...root.querySelectorAll(".rows .row.selected")]
                .filter((row) => !row.hidden)
                .map((row) => Number(row.dataset.row)),
        };
    });
}

// Scrolls a drawn list to `fraction` (0 top, 1 bottom) of its range and
// waits until it has drawn.
export async function scrollList(page, list, fraction) {
    await list.evaluate((root, fraction) => {
        const scroller = root.querySelector(".scroller");
        scroller.scrollTop = fraction * (scroller.scrollHeight - scroller.clientHeight);
    }, fraction);
    await nextFrames(page);
}

// Closes every window and message box the page has open, without looking.
export async function closeEverything(page) {
    await page.evaluate(() => {
        for (const dialog of [...document.querySelectorAll("dialog[open]")].reverse()) dialog.close();
    });
    await settle(page);
}

export async function nextFrames(page) {
    await page.evaluate(() => new Promise((resolve) =>
        requestAnimationFrame(() => requestAnimationFrame(resolve))));
}
