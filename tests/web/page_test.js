// page_test.js: the page in headless Chromium with its software WebGL 2 (SwiftShader), driven
// by puppeteer-core. What the page says is checked against what the native program says for
// the same command line; what it draws against the native program's frame of the same view.
// Run as: node page_test.js PAGE-FOLDER NATIVE-PROGRAM WORK-FOLDER (tests/web/page_test.sh).
"use strict";
const fs = require("fs");
const http = require("http");
const path = require("path");
const zlib = require("zlib");
const { spawnSync } = require("child_process");
const puppeteer = require("puppeteer-core");

const [pageFolder, native, work] = process.argv.slice(2);
const skipped = 77;

// ---- The page served as scripts/web.sh --serve serves it ----
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
function serve() {
  const server = http.createServer((request, response) => {
    const file = path.join(pageFolder, decodeURIComponent(request.url.split("?")[0]));
    fs.readFile(file, (error, bytes) => {
      if (error) return response.writeHead(404).end();
      response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
      response.end(bytes);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// ---- PNG, as both programs write it: 8-bit RGB or RGBA, not interlaced ----
function readPng(bytes) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [], text = {};
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = { 2: 3, 6: 4 }[body[9]];
      if (body[8] !== 8 || !channels || body[12] !== 0) throw new Error("an unexpected PNG kind");
    } else if (type === "IDAT") data.push(body);
    else if (type === "tEXt") {
      const zero = body.indexOf(0);
      text[body.toString("latin1", 0, zero)] = body.toString("latin1", zero + 1);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[i] = (line[i] + predicted) & 255;
    }
    for (let x = 0; x < width; x++)
      for (let k = 0; k < 3; k++) rgb[(y * width + x) * 3 + k] = line[x * channels + k];
    previous = line;
  }
  return { width, height, rgb, text };
}

// Each program is within terrainColourTolerance (3.5 steps of 1/255, tests/gl/render_test.cpp)
// of the exact evaluation at the points its terrain pass found, so two of them within twice
// that of each other. The points themselves differ a little between rasterisers (SwiftShader,
// llvmpipe: GL leaves a triangle's edge pixels and the last bits of its interpolation open),
// and the normal's finite differences, a ten-thousandth of a unit apart up close, turn such a
// difference into another sample of the ridges' sub-pixel detail. Measured for the still view:
// 1.5 % of the pixels beyond 7/255 at 320x180 (0.66 % at 640x360, 0.31 % at 1280x720, halving
// with each doubling as edges do; 0.78 % at dusk). Mesa's softpipe against llvmpipe: 0.01 %.
// Ground a few units below the camera differs far more (14 % at 320x180), so the views compared
// here keep the start view's distance. A camera turned by 0.3 degrees moves 15 % of the
// pixels, another light (the daylight sky) 97 %.
const channelTolerance = 7;
const outlierShare = 0.03;
function compareFrames(what, a, b) {
  if (a.width !== b.width || a.height !== b.height)
    return `${what}: ${a.width}x${a.height} against ${b.width}x${b.height}`;
  let outliers = 0;
  for (let i = 0; i < a.rgb.length; i += 3)
    for (let k = 0; k < 3; k++)
      if (Math.abs(a.rgb[i + k] - b.rgb[i + k]) > channelTolerance) { outliers++; break; }
  const share = outliers / (a.width * a.height);
  return share <= outlierShare ? "" : `${what}: ${(share * 100).toFixed(2)}% of the pixels differ by more than ${channelTolerance}/255`;
}

function runNative(args) {
  const result = spawnSync(native, args, { encoding: "utf8", env: { ...process.env, CRAGFIELD_NO_ERROR_BOXES: "1" } });
  return { status: result.status, stderr: result.stderr, stdout: result.stdout };
}

// ---- The browser ----
const browserArgs = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-sandbox",
                     "--ignore-gpu-blocklist", "--enable-webgl"];
async function openPage(browser, base, query, width, height, ratio = 1) {
  const page = await browser.newPage();
  const consoleLines = [];
  page.on("console", (m) => consoleLines.push(m.text()));
  await page.setViewport({ width, height, deviceScaleFactor: ratio });
  await page.goto(`${base}/index.html?${query}`);
  return { page, consoleLines };
}
// The camera where the last frame left it: x, y, z, yaw, pitch, roll.
async function cameraOf(page) {
  return (await page.evaluate(() => Module.UTF8ToString(Module._cragfieldCamera()))).split(",").map(Number);
}
// Counted in the page's own animation frames, which are what step the run.
function framesPass(page, count) {
  return page.evaluate((n) => new Promise((done) => {
    const next = () => (--n <= 0 ? done() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }), count);
}
function moved(from, to) {
  return [to[0] - from[0], to[1] - from[1], to[2] - from[2]];
}
function length(v) { return Math.hypot(...v); }
function cosine(a, b) { return (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (length(a) * length(b)); }
// The direction the camera looks, from its yaw and pitch: at yaw 0 down -z, yaw turning left
// (towards -x), pitch up (app/core/camera.cpp's rotation, roll aside).
function lookDirection(camera) {
  const yaw = (camera[3] * Math.PI) / 180, pitch = (camera[4] * Math.PI) / 180;
  return [-Math.sin(yaw) * Math.cos(pitch), Math.sin(pitch), -Math.cos(yaw) * Math.cos(pitch)];
}

// The PNGs the page hands the browser to download land in folder.
async function downloadsInto(page, folder) {
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  const session = await page.createCDPSession();
  await session.send("Page.setDownloadBehavior", { behavior: "allow", downloadPath: folder });
}
async function downloaded(folder, ending, ms = 20000) {
  for (const end = Date.now() + ms; Date.now() < end; await new Promise((r) => setTimeout(r, 100))) {
    const done = fs.readdirSync(folder).filter((f) => f.endsWith(ending));
    if (done.length) return path.join(folder, done[0]);
  }
  return null;
}

async function settled(page, states, ms = 60000) {
  await page.waitForFunction((s) => s.includes(document.body.dataset.state), { timeout: ms }, states);
  return page.evaluate(() => ({ state: document.body.dataset.state, message: document.getElementById("message").innerText }));
}

// The queries the page must refuse, and the command line whose words it must show; a null
// command line: an option the page itself refuses, with the words given.
const refusals = [
  { query: "seed=banana", argv: ["--seed", "banana"] },
  { query: "size=12", argv: ["--size", "12"] },
  { query: "time-of-day=teatime&autopilot", argv: ["--time-of-day", "teatime", "--autopilot"] },
  { query: "quality=ultra", argv: ["--quality", "ultra"] },
  { query: "frobnicate", argv: ["--frobnicate"] },
  { query: "record=frames", words: "record: not in the browser" },
  { query: "video=out.mp4", words: "video: not in the browser" },
];

const startCamera = "-536.35,40,150.8,70,-4";
const still = `size=320x180&camera=${startCamera}&ticks=0&frame-ms=0&frames=1`;
// The same view held on: nothing moves it but what a case does.
const held = `camera=${startCamera}&ticks=0&frame-ms=20`;

// A key held for 30 frames, and how the camera's move must lie against where it looks: along
// it (1), against it (-1), across it (0), or no move at all (null: nothing held).
const keyCases = [
  { key: null, along: null },
  { key: "KeyW", along: 1 },
  { key: "KeyS", along: -1 },
  { key: "KeyD", along: 0 },
  { key: "ArrowUp", along: 1 },
];

// The autopilot flies with the flag, and with no query at all.
const autopilotQueries = ["autopilot&size=320x180&frame-ms=20", ""];

// A frame saved (F12 or the button), in a window resized first or not, at the window's size in
// device pixels or at the one size= fixes: its PNG carries the redraw text, and the native program draws that
// text's view within the still view's tolerance.
const saveCases = [
  { how: "F12", window: [320, 180] },
  { how: "button", window: [320, 180] },
  { how: "F12", window: [320, 180], resizeTo: [400, 240] },
  { how: "F12", window: [480, 270], fixed: [320, 180] },
  { how: "F12", window: [480, 270], fixed: [320, 180], resizeTo: [400, 240] },
  { how: "F12", window: [160, 90], ratio: 2 },
];

async function main() {
  if (!fs.existsSync("/usr/bin/chromium")) {
    console.log("skipped: no /usr/bin/chromium");
    return skipped;
  }
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args: browserArgs });
  const failures = [];
  try {
    for (const c of refusals) {
      const { page, consoleLines } = await openPage(browser, base, c.query, 320, 180);
      const shown = await settled(page, ["message", "ended"]);
      const words = c.words || runNative(c.argv).stderr.trim();
      if (shown.state !== "message") failures.push(`?${c.query}: no message, the page is ${shown.state}`);
      else if (!shown.message.includes(words))
        failures.push(`?${c.query}: the page says\n${shown.message}\nwhere the program says\n${words}`);
      if (!consoleLines.some((l) => l.includes(words.split("\n")[0])))
        failures.push(`?${c.query}: the console does not say it`);
      await page.close();
    }

    const { page } = await openPage(browser, base, still, 320, 180);
    const first = await settled(page, ["message", "ended"]);
    if (first.state !== "ended") failures.push(`?${still}: ${first.message}`);
    else await compareStill(page, failures);
    await page.close();
    if (first.state === "ended") {
      await checkKeys(browser, base, failures);
      await checkPointer(browser, base, failures);
      await checkHiddenAndFullScreen(browser, base, failures);
      await checkAutopilot(browser, base, failures);
      await checkSaves(browser, base, failures);
      await checkLostContext(browser, base, failures);
      await checkBenchmark(browser, base, failures);
      await checkBrokenBrowsers(browser, base, failures);
    }
  } finally {
    await browser.close();
    server.close();
  }
  for (const f of failures) console.log("FAIL " + f);
  console.log(failures.length ? `${failures.length} failed` : "all passed");
  return failures.length ? 1 : 0;
}

// The still view against the native program's, then the PNG F12 saves, drawn again natively.
async function compareStill(page, failures) {
  const shotPath = path.join(work, "browser-still.png");
  fs.writeFileSync(shotPath, await page.screenshot({ type: "png" }));
  const browserShot = readPng(fs.readFileSync(shotPath));
  const nativePath = path.join(work, "native-still.png");
  const drawn = runNative(["--headless", ...still.split("&").flatMap((p) => { const [k, v] = p.split("="); return ["--" + k, v]; }), "--screenshot", nativePath]);
  if (drawn.status !== 0) return failures.push(`the native program: ${drawn.stderr}`);
  const problem = compareFrames("the start view against the native program's", browserShot, readPng(fs.readFileSync(nativePath)));
  if (problem) failures.push(problem);
}

async function running(browser, base, query, width, height, ratio = 1) {
  const opened = await openPage(browser, base, query, width, height, ratio);
  const shown = await settled(opened.page, ["running", "message", "ended"]);
  if (shown.state !== "running") throw new Error(`?${query}: ${shown.state}: ${shown.message}`);
  await framesPass(opened.page, 5);
  return opened.page;
}

async function checkKeys(browser, base, failures) {
  for (const c of keyCases) {
    const page = await running(browser, base, held, 320, 180);
    const before = await cameraOf(page);
    if (c.key) await page.keyboard.down(c.key);
    await framesPass(page, 30);
    if (c.key) await page.keyboard.up(c.key);
    const move = moved(before, await cameraOf(page));
    const along = length(move) > 0 ? cosine(move, lookDirection(before)) : 0;
    const what = `${c.key || "no key"} held for 30 frames`;
    if (c.along === null) {
      if (length(move) !== 0) failures.push(`${what}: the camera moved by ${length(move)}`);
    } else if (length(move) < 0.05) failures.push(`${what}: the camera moved only ${length(move)}`);
    // Within 0.15 of the cosine: the pitch of -4 degrees and the roll leave the move a little off.
    else if (Math.abs(along - c.along) > 0.15)
      failures.push(`${what}: the move lies at cosine ${along.toFixed(3)} to the look, not ${c.along}`);
    await page.close();
  }
}

// A drag on a touch screen turns the camera where it stands, and a second finger down flies it
// forward; a click takes the pointer, and the mouse then turns the camera as a drag does.
async function checkPointer(browser, base, failures) {
  const page = await browser.newPage();
  await page.setViewport({ width: 320, height: 180, deviceScaleFactor: 1, hasTouch: true });
  await page.goto(`${base}/index.html?${held}`);
  const shown = await settled(page, ["running", "message", "ended"]);
  if (shown.state !== "running") return failures.push(`?${held}: ${shown.state}: ${shown.message}`);
  await framesPass(page, 5);
  const session = await page.createCDPSession();
  const touch = (type, points) =>
    session.send("Input.dispatchTouchEvent", { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });

  const start = await cameraOf(page);
  await touch("touchStart", [[100, 90]]);
  for (let x = 110; x <= 160; x += 10) {
    await touch("touchMove", [[x, 90]]);
    await framesPass(page, 2);
  }
  const turned = await cameraOf(page);
  if (Math.abs(turned[3] - start[3]) < 1) failures.push(`a drag of 60 pixels turned the camera by ${turned[3] - start[3]} degrees`);
  if (length(moved(start, turned)) !== 0) failures.push(`a drag moved the camera by ${length(moved(start, turned))}`);

  await touch("touchStart", [[160, 90], [250, 120]]);
  await framesPass(page, 30);
  const flown = await cameraOf(page);
  const move = moved(turned, flown);
  if (length(move) < 0.05 || cosine(move, lookDirection(turned)) < 0.85)
    failures.push(`a second finger: the camera moved by ${move} looking along ${lookDirection(turned)}`);
  // Let go, the camera glides to a stop (its speed falls by 5 % a 12 ms step): 40 frames on,
  // ten frames cover under a tenth of what ten frames covered with the fingers down.
  await touch("touchEnd", []);
  await framesPass(page, 40);
  const gliding = await cameraOf(page);
  await framesPass(page, 10);
  const glide = length(moved(gliding, await cameraOf(page)));
  if (glide > length(move) / 3 / 10) failures.push(`with no finger down the camera still moves ${glide} in ten frames`);

  await page.mouse.click(160, 90);
  await framesPass(page, 2);
  if (!(await page.evaluate(() => document.pointerLockElement && document.pointerLockElement.id === "canvas")))
    failures.push("a click does not take the pointer");
  const before = await cameraOf(page);
  await page.mouse.move(220, 90, { steps: 6 });
  await framesPass(page, 5);
  const after = await cameraOf(page);
  if (Math.abs(after[3] - before[3]) < 1) failures.push(`the mouse turned the camera by ${after[3] - before[3]} degrees`);
  await page.close();
}

// A hidden tab draws nothing and flies nowhere, and flies on once shown again; F11 takes the
// canvas to full screen and back.
async function checkHiddenAndFullScreen(browser, base, failures) {
  const page = await running(browser, base, "autopilot&size=320x180&frame-ms=20", 320, 180);
  const show = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { get: () => h, configurable: true });
    Object.defineProperty(document, "visibilityState", { get: () => (h ? "hidden" : "visible"), configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);
  await show(true);
  await framesPass(page, 2);
  const hiddenAt = await cameraOf(page);
  await framesPass(page, 10);
  if (length(moved(hiddenAt, await cameraOf(page))) !== 0) failures.push("the autopilot flies on in a hidden tab");
  await show(false);
  await framesPass(page, 10);
  if (length(moved(hiddenAt, await cameraOf(page))) < 0.05) failures.push("the autopilot does not fly on once the tab shows again");

  const fullScreen = () => page.evaluate(() => document.fullscreenElement && document.fullscreenElement.id);
  await page.keyboard.press("F11");
  await framesPass(page, 3);
  if ((await fullScreen()) !== "canvas") failures.push(`F11: the full-screen element is ${await fullScreen()}, not the canvas`);
  await page.keyboard.press("F11");
  await framesPass(page, 3);
  if (await fullScreen()) failures.push("F11 again does not leave full screen");
  await page.close();
}

async function checkAutopilot(browser, base, failures) {
  for (const query of autopilotQueries) {
    const page = await running(browser, base, query, 320, 180);
    const before = await cameraOf(page);
    await framesPass(page, 30);
    const after = await cameraOf(page);
    if (length(moved(before, after)) < 0.05 && after[3] === before[3])
      failures.push(`?${query}: the autopilot did not fly in 30 frames (${before} to ${after})`);
    await page.close();
  }
}

// The drawing buffer's size as WebGL holds it, and the canvas element's.
function bufferSize(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("canvas");
    const gl = canvas.getContext("webgl2");
    return [canvas.width, canvas.height, gl.drawingBufferWidth, gl.drawingBufferHeight];
  });
}

// The frame saved as asked, its size, its redraw text, and the native program's drawing of it.
async function saveAndRedraw(page, how, size, what, failures) {
  const folder = path.join(work, "downloads");
  await downloadsInto(page, folder);
  if (how === "F12") await page.keyboard.press("F12");
  else {
    await page.mouse.move(100, 100);
    await page.mouse.move(120, 110);
    await page.waitForSelector("#save.shown");
    await page.click("#save");
  }
  const file = await downloaded(folder, ".png");
  if (!file) return failures.push(`${what}: no PNG was downloaded`);
  const saved = readPng(fs.readFileSync(file));
  if (saved.width !== size[0] || saved.height !== size[1])
    failures.push(`${what}: the PNG is ${saved.width}x${saved.height}, not ${size.join("x")}`);
  const text = saved.text["Cragfield redraw"] || "";
  if (!text.includes(`--size ${saved.width}x${saved.height}`))
    return failures.push(`${what}: the PNG's redraw text is "${text}"`);
  const nativePath = path.join(work, "native-redraw.png");
  const drawn = runNative(["--redraw", file, "--screenshot", nativePath]);
  if (drawn.status !== 0) return failures.push(`${what}: cragfield --redraw: ${drawn.stderr}`);
  const problem = compareFrames(`${what}, drawn again natively`, saved, readPng(fs.readFileSync(nativePath)));
  if (problem) failures.push(problem);
}

async function checkSaves(browser, base, failures) {
  for (const c of saveCases) {
    const query = c.fixed ? `${held}&size=${c.fixed.join("x")}` : held;
    const ratio = c.ratio || 1;
    const page = await running(browser, base, query, ...c.window, ratio);
    const window = c.resizeTo || c.window, size = c.fixed || window.map((side) => side * ratio);
    const what = `a frame saved by ${c.how} in a ${window.join("x")} window` + (c.fixed ? ` at size=${size.join("x")}` : "") +
      (ratio !== 1 ? ` at a pixel ratio of ${ratio}` : "");
    if (c.resizeTo) {
      await page.setViewport({ width: window[0], height: window[1], deviceScaleFactor: ratio });
      await framesPass(page, 5);
    }
    const now = await bufferSize(page);
    if (now.join() !== [...size, ...size].join())
      failures.push(`${what}: canvas and drawing buffer are ${now}, not ${size.join("x")}`);
    await saveAndRedraw(page, c.how, size, what, failures);
    await page.close();
  }
}

// The context taken away and given back: the message while it is gone, then the same page
// (not loaded again) drawing the same camera's view.
async function checkLostContext(browser, base, failures) {
  const page = await running(browser, base, held, 320, 180);
  const before = await cameraOf(page);
  await page.evaluate(() => {
    window.sameDocument = true;
    window.loser = document.getElementById("canvas").getContext("webgl2").getExtension("WEBGL_lose_context");
    window.loser.loseContext();
  });
  const lost = await settled(page, ["lost"], 10000);
  if (!/context was lost/.test(lost.message)) failures.push(`a lost context: the page says "${lost.message}"`);
  await page.evaluate(() => window.loser.restoreContext());
  const back = await settled(page, ["running", "message", "ended"], 10000);
  if (back.state !== "running") return failures.push(`a restored context: ${back.state}: ${back.message}`);
  await framesPass(page, 5);
  if (!(await page.evaluate(() => window.sameDocument === true)))
    failures.push("a restored context: the page was loaded again");
  const after = await cameraOf(page);
  if (after.join() !== before.join()) failures.push(`a restored context: the camera moved from ${before} to ${after}`);
  await saveAndRedraw(page, "F12", [320, 180], "a frame saved after the context came back", failures);
  await page.close();
}

// ?benchmark: the report shown, its JSON offered, parsed, and read by cragfield-compare beside a
// native run's of the same command line.
async function checkBenchmark(browser, base, failures) {
  const args = ["--size", "320x180", "--frames", "20"];
  const { page } = await openPage(browser, base, "benchmark&size=320x180&frames=20", 320, 180);
  const shown = await settled(page, ["ended", "message"], 120000);
  // The report's lines that say what was flown, not how fast: the same words on both sides.
  const nativeLines = runNative(["--headless", "--benchmark", ...args]).stdout.split("\n")
    .filter((l) => /^(Seed|Quality|Light|Flight|Frames):/.test(l));
  if (nativeLines.length !== 5) failures.push(`the native benchmark's report lacks lines: ${nativeLines}`);
  if (shown.state !== "ended") failures.push(`?benchmark: ${shown.state}: ${shown.message}`);
  for (const line of nativeLines)
    if (!shown.message.includes(line)) failures.push(`?benchmark: the page's report lacks "${line}"`);
  const json = await page.evaluate(async () => {
    const link = document.getElementById("benchmark-json");
    return link ? (await fetch(link.href)).text() : null;
  });
  await page.close();
  if (json === null) return failures.push("?benchmark: no JSON is offered");
  try {
    JSON.parse(json);
  } catch (error) {
    return failures.push(`?benchmark: the JSON does not parse: ${error.message}`);
  }
  const pageJson = path.join(work, "page-benchmark.json"), nativeJson = path.join(work, "native-benchmark.json");
  fs.writeFileSync(pageJson, json);
  const drawn = runNative(["--headless", "--benchmark", ...args, "--benchmark-json", nativeJson]);
  if (drawn.status !== 0) return failures.push(`the native benchmark: ${drawn.stderr}`);
  const compare = spawnSync(path.join(path.dirname(native), "tools", "cragfield-compare"), [nativeJson, pageJson], { encoding: "utf8" });
  if (compare.status !== 0) failures.push(`cragfield-compare native page: status ${compare.status}: ${compare.stderr}`);
}


// Browsers that cannot draw it, made so before the page loads: one whose WebGL 2 lacks float
// render targets, and one whose compiler rejects the terrain's vertex shader. Each must be said
// on the page, naming what failed, not left as a blank canvas.
const brokenBrowsers = [
  {
    what: "a WebGL 2 without EXT_color_buffer_float",
    words: ["EXT_color_buffer_float", "In a browser Cragfield needs WebGL 2"],
    breaks: () => {
      const P = WebGL2RenderingContext.prototype, get = P.getExtension, list = P.getSupportedExtensions;
      P.getExtension = function (name) { return name === "EXT_color_buffer_float" ? null : get.call(this, name); };
      P.getSupportedExtensions = function () { return list.call(this).filter((e) => e !== "EXT_color_buffer_float"); };
    },
  },
  {
    what: "a compiler that rejects the terrain's vertex shader",
    words: ["terrain", "failed to compile", "syntax error"],
    breaks: () => {
      const P = WebGL2RenderingContext.prototype, source = P.shaderSource;
      P.shaderSource = function (shader, text) {
        const broken = /worldCoord = vec4/.test(text) ? text.replace("void main()", "not-a-type x;\nvoid main()") : text;
        return source.call(this, shader, broken);
      };
    },
  },
];

async function checkBrokenBrowsers(browser, base, failures) {
  for (const c of brokenBrowsers) {
    const page = await browser.newPage();
    const consoleLines = [];
    page.on("console", (m) => consoleLines.push(m.text()));
    await page.evaluateOnNewDocument(c.breaks);
    await page.setViewport({ width: 320, height: 180, deviceScaleFactor: 1 });
    await page.goto(`${base}/index.html?${still}`);
    const shown = await settled(page, ["message", "ended"]);
    if (shown.state !== "message") failures.push(`${c.what}: no message, the page is ${shown.state}`);
    for (const word of c.words)
      if (!shown.message.includes(word)) failures.push(`${c.what}: the page says\n${shown.message}\nwithout "${word}"`);
    if (!consoleLines.some((l) => l.includes(c.words[0]))) failures.push(`${c.what}: the console does not say it`);
    await page.close();
  }
}

main().then((status) => process.exit(status), (error) => { console.log("FAIL " + (error.stack || error)); process.exit(1); });
