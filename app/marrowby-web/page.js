// The page's own script: it draws the windows the module describes and fills
// them with the module's texts. It holds no text of the windows: titles,
// labels, headings, columns and messages all come from describe(), the
// values from fields() and rows(). What it keeps of its own is how a page
// shows them: buttons that open windows as modal dialogs, lists that draw
// only their visible rows, message boxes, and the opening of a file by a
// button or a drop.

// A list row's height in pixels, as page.css draws it (--row-height).
const ROW_HEIGHT = 20;
// Lists taller than this scroll in proportion instead: every browser has a
// largest element height (Firefox's is under 18 million pixels), and a
// million rows of 20 pixels pass it.
const MOST_SPACER_HEIGHT = 8000000;
// The message box's button: the system's, not one of the program's texts.
const OK_TEXT = "确定";

let marrowby = null; // the module
let described = null; // describe(): the windows and the program's own texts
let mainIndex = -1; // the main window's place among the described windows
let loading = false; // a load is under way, messages included

// ---- Elements ------------------------------------------------------------------

function element(tag, className, text) {
    const made = document.createElement(tag);
    if (className) made.className = className;
    if (text !== undefined && text !== null) made.textContent = text;
    return made;
}

function button(text, onPress) {
    const made = element("button", "", text);
    made.type = "button";
    made.addEventListener("click", onPress);
    return made;
}

// A field's value: a read-only edit box that, as in the windows, is no tab stop.
function valueBox(isName) {
    const box = element("input", isName ? "value name" : "value");
    box.readOnly = true;
    box.tabIndex = -1;
    box.spellcheck = false;
    return box;
}

// ---- Message boxes --------------------------------------------------------------

// Shows `text` in a modal box with the program's caption; resolves once it
// is dismissed.
function showMessage(text) {
    return new Promise((resolve) => {
        const box = element("dialog", "window message");
        const bar = element("div", "title-bar");
        bar.append(element("h2", "", described.messageCaption));
        const ok = button(OK_TEXT, () => box.close());
        const row = element("div", "buttons");
        row.append(ok);
        box.append(bar, element("p", "message-text", text), row);
        box.addEventListener("close", () => {
            box.remove();
            resolve();
        });
        document.body.append(box);
        box.showModal();
        ok.focus();
    });
}

// ---- Lists that draw only their visible rows -------------------------------------

let listCount = 0;

// A list view: column headings, and the rows of `source` ({count, rows(first,
// count)}), of which only those in sight are drawn. Arrow keys, Page Up and
// Down, Home and End move the selection; `onSelect` hears of each new one.
class VirtualList {
    constructor(columns, onSelect) {
        this.id = "list" + ++listCount;
        this.columns = columns;
        this.onSelect = onSelect;
        this.source = { count: 0, rows: () => [] };
        this.selected = -1;
        this.pool = [];
        this.drawPending = false;

        const template = columns.map((column) => column.width + "px").join(" ");
        const width = columns.reduce((sum, column) => sum + column.width, 0) + "px";
        this.root = element("div", "list");
        this.root.tabIndex = 0;
        this.root.setAttribute("role", "grid");
        this.scroller = element("div", "scroller");
        this.head = element("div", "head");
        this.head.setAttribute("role", "row");
        this.head.style.gridTemplateColumns = template;
        this.head.style.width = width;
        for (const column of columns) {
            const cell = element("div", "cell", column.heading);
            cell.setAttribute("role", "columnheader");
            this.head.append(cell);
        }
        this.spacer = element("div", "spacer");
        this.spacer.style.width = width;
        this.rowsBox = element("div", "rows");
        this.rowsBox.setAttribute("role", "rowgroup");
        this.template = template;
        this.scroller.append(this.head, this.spacer, this.rowsBox);
        this.root.append(this.scroller);

        this.scroller.addEventListener("scroll", () => this.drawSoon());
        this.root.addEventListener("keydown", (event) => this.onKey(event));
        this.rowsBox.addEventListener("mousedown", (event) => {
            const row = event.target.closest(".row");
            if (row) this.select(Number(row.dataset.row));
        });
        new ResizeObserver(() => this.drawSoon()).observe(this.scroller);
    }

    setSource(source) {
        this.source = source;
        this.selected = -1;
        this.root.setAttribute("aria-rowcount", String(source.count + 1));
        this.root.removeAttribute("aria-activedescendant");
        this.spacer.style.height = Math.min(source.count * ROW_HEIGHT, MOST_SPACER_HEIGHT) + "px";
        this.scroller.scrollTop = 0;
        this.draw();
    }

    // The height of the rows in sight, under the headings.
    viewHeight() {
        return Math.max(this.scroller.clientHeight - ROW_HEIGHT, 0);
    }

    // Rows of `count` pixels are shown from `position` on (in pixels of the
    // whole list); scrollTop moves over the spacer, which may be shorter.
    scale() {
        const whole = this.source.count * ROW_HEIGHT;
        const spacer = Math.min(whole, MOST_SPACER_HEIGHT);
        const view = this.viewHeight();
        if (whole <= spacer || spacer <= view) return 1;
        return (whole - view) / (spacer - view);
    }

    visibleRowCount() {
        return Math.max(1, Math.floor(this.viewHeight() / ROW_HEIGHT));
    }

    drawSoon() {
        if (this.drawPending) return;
        this.drawPending = true;
        requestAnimationFrame(() => {
            this.drawPending = false;
            this.draw();
        });
    }

    // Draws the rows in sight: asks the module for just those.
    draw() {
        const scrollTop = this.scroller.scrollTop;
        const position = scrollTop * this.scale();
        const first = Math.min(Math.floor(position / ROW_HEIGHT), Math.max(this.source.count - 1, 0));
        const offset = position - first * ROW_HEIGHT;
        const wanted = Math.min(Math.ceil(this.viewHeight() / ROW_HEIGHT) + 1,
                                Math.max(this.source.count - first, 0));
        const rows = wanted > 0 ? this.source.rows(first, wanted) : [];
        this.rowsBox.style.transform = "translateY(" + (scrollTop - offset) + "px)";
        while (this.pool.length < rows.length) {
            const row = element("div", "row");
            row.setAttribute("role", "row");
            row.style.gridTemplateColumns = this.template;
            for (let i = 0; i < this.columns.length; ++i) {
                const cell = element("div", "cell");
                cell.setAttribute("role", "gridcell");
                row.append(cell);
            }
            this.pool.push(row);
            this.rowsBox.append(row);
        }
        this.pool.forEach((row, i) => {
            row.hidden = i >= rows.length;
            if (row.hidden) return;
            const index = first + i;
            row.dataset.row = String(index);
            row.id = this.id + "-row" + index;
            row.setAttribute("aria-rowindex", String(index + 2));
            row.classList.toggle("selected", index === this.selected);
            row.setAttribute("aria-selected", String(index === this.selected));
            rows[i].forEach((text, column) => {
                // A text wider than its column shows whole on hovering.
                row.children[column].textContent = text;
                row.children[column].title = text;
            });
        });
        this.drawnFirst = first;
        this.drawnCount = rows.length;
        if (this.selected >= first && this.selected < first + rows.length)
            this.root.setAttribute("aria-activedescendant", this.id + "-row" + this.selected);
        else this.root.removeAttribute("aria-activedescendant");
    }

    // Scrolls as little as needed to show row `index` whole.
    reveal(index) {
        const scale = this.scale();
        const top = index * ROW_HEIGHT;
        const position = this.scroller.scrollTop * scale;
        let wanted = position;
        if (top < position) wanted = top;
        else if (top + ROW_HEIGHT > position + this.viewHeight())
            wanted = top + ROW_HEIGHT - this.viewHeight();
        if (wanted !== position) this.scroller.scrollTop = wanted / scale;
        // Proportional scrolling rounds: the row must still be in sight.
        this.draw();
        if (index < this.drawnFirst || index >= this.drawnFirst + this.drawnCount - 1) {
            this.scroller.scrollTop = index * ROW_HEIGHT / scale;
            this.draw();
        }
    }

    select(index) {
        if (this.source.count === 0) return;
        index = Math.max(0, Math.min(index, this.source.count - 1));
        const changed = index !== this.selected;
        this.selected = index;
        this.reveal(index);
        if (changed && this.onSelect) this.onSelect(index);
    }

    onKey(event) {
        const page = this.visibleRowCount();
        const at = this.selected;
        const moves = {
            ArrowDown: at < 0 ? 0 : at + 1,
            ArrowUp: at < 0 ? 0 : at - 1,
            PageDown: at < 0 ? 0 : at + page,
            PageUp: at < 0 ? 0 : at - page,
            Home: 0,
            End: this.source.count - 1,
        };
        if (event.key in moves) {
            this.select(moves[event.key]);
        } else if (event.key === "ArrowRight" || event.key === "ArrowLeft") {
            this.scroller.scrollLeft += event.key === "ArrowRight" ? 40 : -40;
        } else {
            return;
        }
        event.preventDefault();
    }
}

// ---- Parts of a window ------------------------------------------------------------

// A part of fields: each label beside its value box, filled with `texts`.
let fieldCount = 0;
function fieldsPart(part, texts) {
    const grid = element("div", part.fields.some((field) => field.isName) ? "fields wide" : "fields");
    part.fields.forEach((field, i) => {
        const box = valueBox(field.isName);
        box.id = "field" + ++fieldCount;
        box.value = texts[i] ?? "";
        box.dataset.field = field.jsonName;
        const label = element("label", "label", field.label);
        label.htmlFor = box.id;
        grid.append(label, box);
    });
    return grid;
}

// A list that the window shows in edit controls (the data directory): the
// headings over the columns, each row's label before its values.
function cellsPart(windowIndex, blockIndex, partIndex, part) {
    const grid = element("div", "cells");
    grid.append(element("span", "heading", ""));
    for (const column of part.columns) grid.append(element("span", "heading", column.heading));
    const size = marrowby.listSize(windowIndex, blockIndex, partIndex, 0);
    const rows = rowsOf(windowIndex, blockIndex, partIndex, 0, 0, size.count);
    const labels = part.labelled ? marrowby.rowLabels(windowIndex, blockIndex, partIndex) : [];
    rows.forEach((texts, row) => {
        grid.append(element("span", "label", labels[row] ?? ""));
        texts.forEach((text, column) => {
            const box = valueBox(false);
            box.value = text;
            box.dataset.row = String(row);
            box.dataset.column = String(column);
            grid.append(box);
        });
    });
    return grid;
}

// Rows `first` to `first + count - 1` of a list (those it has), each an
// array of its texts. The module hands them as one UTF-8 text and the length
// of each cell in UTF-16 units: one decoding, then a slice per cell.
const utf8 = new TextDecoder("utf-8", { ignoreBOM: true });
function rowsOf(w, b, p, owner, first, count) {
    const range = marrowby.rowTexts(w, b, p, owner, first, count);
    const text = utf8.decode(range.text);
    const units = range.units;
    const columns = described.windows[w].blocks[b].parts[p].columns.length;
    const rows = [];
    let at = 0;
    for (let cell = 0; cell < units.length; cell += columns) {
        const row = new Array(columns);
        for (let column = 0; column < columns; ++column) {
            const end = at + units[cell + column];
            row[column] = text.slice(at, end);
            at = end;
        }
        rows.push(row);
    }
    return rows;
}

// The rows of a list, or of the list of row `owner` of the list before it.
function listSource(windowIndex, blockIndex, partIndex, owner) {
    const size = marrowby.listSize(windowIndex, blockIndex, partIndex, owner);
    return {
        count: size.count,
        leftOut: size.leftOut,
        note: size.note,
        rows: (first, count) => rowsOf(windowIndex, blockIndex, partIndex, owner, first, count),
    };
}

// What the page says when a list has more rows than it could keep.
function leftOutNote(box, source) {
    box.hidden = source.leftOut === 0;
    box.textContent = source.note;
}

// ---- Windows ------------------------------------------------------------------------

// The windows a window's buttons open (each button carries the title of the
// window it opens), in the described order.
function windowsOpenedBy(windowIndex) {
    const opener = described.windows[windowIndex].templateId;
    return described.windows
        .map((win, index) => ({ win, index }))
        .filter((entry) => entry.win.openerTemplateId === opener && opener !== 0);
}

// As the program's windows do before they open a window: a window whose
// block lacks its structure is not opened; its message is shown instead.
async function openWindow(windowIndex) {
    const win = described.windows[windowIndex];
    for (let b = 0; b < win.blocks.length; ++b) {
        const block = win.blocks[b];
        if (block.mayBeMissing && !marrowby.shown(windowIndex, b)) {
            await showMessage(block.missingMessage);
            return;
        }
    }
    const dialog = buildWindow(windowIndex);
    document.body.append(dialog);
    dialog.addEventListener("close", () => dialog.remove());
    dialog.showModal();
    const first = dialog.querySelector(".list, .window-face button");
    if (first) first.focus();
}

function buildWindow(windowIndex) {
    const win = described.windows[windowIndex];
    const dialog = element("dialog", "window");
    dialog.dataset.window = String(windowIndex);
    const titleId = "window" + windowIndex + "-title";
    dialog.setAttribute("aria-labelledby", titleId);
    const bar = element("div", "title-bar");
    const title = element("h2", "", win.title);
    title.id = titleId;
    const close = button("×", () => dialog.close());
    close.className = "close-box";
    bar.append(title, close);
    const face = element("div", "window-face");
    win.blocks.forEach((block, blockIndex) => {
        face.append(blockBody(windowIndex, blockIndex, block, block.title !== win.title));
    });
    const opened = windowsOpenedBy(windowIndex);
    if (opened.length > 0) {
        const row = element("div", "buttons");
        for (const entry of opened) row.append(button(entry.win.title, () => openWindow(entry.index)));
        face.append(row);
    }
    dialog.append(bar, face);
    return dialog;
}

// A block's parts; a list of sub-lists follows the selection of the list
// before it, as the import window's thunks follow its selected module.
function blockBody(windowIndex, blockIndex, block, titled) {
    const body = titled ? element("fieldset", "") : element("div", "block");
    if (titled) body.append(element("legend", "", block.title));
    body.dataset.block = String(blockIndex);
    const shown = marrowby.shown(windowIndex, blockIndex);
    let previous = null;
    block.parts.forEach((part, partIndex) => {
        let made;
        if (part.shape === "fields") {
            made = fieldsPart(part, shown ? marrowby.fields(windowIndex, blockIndex, partIndex) : []);
        } else if (part.inCells) {
            made = cellsPart(windowIndex, blockIndex, partIndex, part);
        } else {
            made = listPart(windowIndex, blockIndex, partIndex, part, previous);
            previous = made.list;
            made = made.box;
        }
        made.dataset.part = String(partIndex);
        body.append(made);
    });
    return body;
}

function listPart(windowIndex, blockIndex, partIndex, part, ownerList) {
    const box = element("div", "list-part");
    const note = element("p", "left-out");
    const list = new VirtualList(part.columns, null);
    list.root.dataset.part = String(partIndex);
    const show = (owner) => {
        const source = listSource(windowIndex, blockIndex, partIndex, owner);
        list.setSource(source);
        leftOutNote(note, source);
    };
    if (part.shape === "subLists") {
        list.root.classList.add("sub-list");
        leftOutNote(note, { leftOut: 0, note: "" });
        if (ownerList) ownerList.onSelect = show;
    } else {
        if (part.shape === "list" && ownerListFollows(windowIndex, blockIndex, partIndex))
            list.root.classList.add("short");
        show(0);
    }
    box.append(list.root, note);
    return { box, list };
}

function ownerListFollows(windowIndex, blockIndex, partIndex) {
    const next = described.windows[windowIndex].blocks[blockIndex].parts[partIndex + 1];
    return next !== undefined && next.shape === "subLists";
}

function closeWindows() {
    for (const dialog of [...document.querySelectorAll("dialog.window:not(.message)")].reverse())
        dialog.close();
}

// ---- The main window -----------------------------------------------------------------

let pathBox = null;
let imageButtons = [];

function buildMainWindow() {
    const win = described.windows[mainIndex];
    const main = document.getElementById("main-window");
    main.dataset.window = String(mainIndex);
    const bar = element("div", "title-bar");
    const title = element("h1", "", win.title);
    title.id = "main-title";
    bar.append(title);
    pathBox = element("input", "path-box");
    pathBox.readOnly = true;
    pathBox.spellcheck = false;
    pathBox.setAttribute("aria-label", described.openFileTitle);
    const blocks = element("div", "blocks");
    win.blocks.forEach((block, blockIndex) => {
        blocks.append(blockBody(mainIndex, blockIndex, block, true));
    });
    const commands = element("div", "buttons");
    const input = document.getElementById("file-input");
    commands.append(button(described.openFileTitle, () => input.click()));
    imageButtons = windowsOpenedByMain().map((entry) => {
        const made = button(entry.win.title, () => openWindow(entry.index));
        made.disabled = true;
        return made;
    });
    commands.append(...imageButtons);
    const face = element("div", "window-face");
    face.append(pathBox, blocks, commands);
    main.append(bar, face);
}

function windowsOpenedByMain() {
    const opener = described.windows[mainIndex].templateId;
    return described.windows
        .map((win, index) => ({ win, index }))
        .filter((entry) => entry.index !== mainIndex && entry.win.openerTemplateId === opener);
}

// The main window's fields of block `blockIndex`: its texts, or empty.
function fillMainBlock(blockIndex, texts) {
    const boxes = document.querySelectorAll(
        '#main-window [data-block="' + blockIndex + '"] input.value');
    boxes.forEach((box, i) => {
        box.value = texts[i] ?? "";
    });
}

function enableImageControls(enable) {
    if (!enable)
        described.windows[mainIndex].blocks.forEach((_, blockIndex) => fillMainBlock(blockIndex, []));
    for (const made of imageButtons) made.disabled = !enable;
}

function showNotes() {
    const notes = document.getElementById("notes");
    notes.replaceChildren();
    for (const note of marrowby.notes()) {
        const line = element("p", "note", note.message);
        line.dataset.code = note.code;
        notes.append(line);
    }
    notes.hidden = notes.childElementCount === 0;
}

// ---- Loading a file ---------------------------------------------------------------------

// The load sequence of the program's main window: a failure's message shows
// over the old fields, which are emptied once it is dismissed; a PE image
// without one of its headers shows that header's message and leaves its
// fields empty.
async function loadFile(file) {
    if (loading) return;
    loading = true;
    document.body.dataset.state = "loading";
    try {
        closeWindows();
        pathBox.value = file.name;
        document.title = file.name + " - Marrowby";
        let bytes = null;
        try {
            bytes = new Uint8Array(await file.arrayBuffer());
        } catch (error) {
            bytes = null; // unreadable, or more than the browser holds
        }
        const room = marrowby.fileRoom(bytes === null ? 0 : bytes.length);
        if (room !== null) room.set(bytes);
        const failure = marrowby.openFile();
        showNotes();
        if (failure !== "") {
            await showMessage(failure);
            enableImageControls(false);
            return;
        }
        enableImageControls(true);
        const main = described.windows[mainIndex];
        for (let b = 0; b < main.blocks.length; ++b) {
            if (marrowby.shown(mainIndex, b)) {
                fillMainBlock(b, marrowby.fields(mainIndex, b, 0));
            } else {
                await showMessage(main.blocks[b].missingMessage);
                fillMainBlock(b, []);
            }
        }
    } finally {
        loading = false;
        document.body.dataset.state = "ready";
    }
}

function installOpening() {
    const input = document.getElementById("file-input");
    input.addEventListener("change", () => {
        if (input.files.length > 0) loadFile(input.files[0]);
        input.value = ""; // the same file chosen again loads again
    });
    // A file dropped anywhere on the page; nothing dropped may make the
    // browser leave the page for it.
    let depth = 0;
    const dragging = (on) => document.body.classList.toggle("dragging", on);
    window.addEventListener("dragenter", (event) => {
        event.preventDefault();
        ++depth;
        dragging(true);
    });
    window.addEventListener("dragleave", () => {
        depth = Math.max(depth - 1, 0);
        if (depth === 0) dragging(false);
    });
    window.addEventListener("dragover", (event) => {
        event.preventDefault();
        if (event.dataTransfer) event.dataTransfer.dropEffect = "copy";
    });
    window.addEventListener("drop", (event) => {
        event.preventDefault();
        depth = 0;
        dragging(false);
        const files = event.dataTransfer ? event.dataTransfer.files : null;
        if (files && files.length > 0) loadFile(files[0]);
    });
}

// ---- Start ---------------------------------------------------------------------------------

function wasmBytes() {
    const text = atob(MARROWBY_WASM);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    return bytes;
}

async function start() {
    // The module is handed its bytes: it fetches nothing.
    marrowby = await MarrowbyModule({ wasmBinary: wasmBytes() });
    described = marrowby.describe();
    mainIndex = described.windows.findIndex((win) => win.openerTemplateId === 0);
    buildMainWindow();
    installOpening();
    // The same calls the windows are drawn from, for scripts and tests.
    window.marrowbyPage = {
        describe: () => described,
        shown: (w, b) => marrowby.shown(w, b),
        fields: (w, b, p) => marrowby.fields(w, b, p),
        listSize: (w, b, p, owner) => marrowby.listSize(w, b, p, owner),
        rows: rowsOf,
        rowLabels: (w, b, p) => marrowby.rowLabels(w, b, p),
        notes: () => marrowby.notes(),
        loadFile,
        // The module's memory: the file's bytes, the lists kept, the rest.
        memoryBytes: () => marrowby.HEAPU8.length,
    };
    document.body.dataset.state = "ready";
}

start();
