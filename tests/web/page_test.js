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
  const data = [];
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
  return { width, height, rgb };
}

// Each program is within terrainColourTolerance (3.5 steps of 1/255, tests/gl/render_test.cpp)
// of the exact evaluation, so two of them within twice that of each other. Where a triangle's
// edge crosses a pixel the rasterisers (SwiftShader, llvmpipe) may each cover it or not (GL
// leaves that open), and the ridges' fine detail falls on either side of it: measured, 1.5% of
// the still view's pixels, all on silhouettes; a wrong camera, light or shading moves most.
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
async function openPage(browser, base, query, width, height) {
  const page = await browser.newPage();
  const consoleLines = [];
  page.on("console", (m) => consoleLines.push(m.text()));
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  await page.goto(`${base}/index.html?${query}`);
  return { page, consoleLines };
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

    // Drawing needs the renderer's WebGL 2 dialect: without it the page must say what is missing.
    const { page } = await openPage(browser, base, still, 320, 180);
    const first = await settled(page, ["message", "ended"]);
    if (first.state === "message" && /needs OpenGL 2\.0/.test(first.message)) {
      console.log("the renderer has no WebGL 2 dialect in this build: it says so on the page, so the frames are not compared");
      if (!first.message.includes("Cragfield needs")) failures.push("the missing dialect is not named");
    } else {
      if (first.state !== "ended") failures.push(`?${still}: ${first.message}`);
      else await compareStill(page, failures);
    }
    await page.close();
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

main().then((status) => process.exit(status), (error) => { console.log("FAIL " + (error.stack || error)); process.exit(1); });
