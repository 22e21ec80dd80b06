#!/usr/bin/env node
// Browser test of the viewer: serves FILE with `structifc view`, opens it in headless
// chromium (Debian's, driven by playwright-core), waits for the model, checks the elements
// drawn and the storeys against the file, hides and shows a storey, picks an element and
// checks what the panel shows against the file and that a hidden storey is not picked, and
// saves a screenshot. With --max-load it checks the time the first load takes against
// SECONDS, and leaves out opening the file a second time through the file picker.
//   node browser-test.mjs BUILD_DIR [FILE.ifc] [--max-load SECONDS]
//     (default FILE BUILD_DIR/tower.ifc, screenshot BUILD_DIR/viewer.png; for another
//      FILE the screenshot is BUILD_DIR/viewer-NAME.png)

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { chromium } from 'playwright-core';

const args = process.argv.slice(2);
const maxAt = args.indexOf('--max-load');
const maxLoad = maxAt >= 0 ? Number(args.splice(maxAt, 2)[1]) : null;
if (maxLoad !== null && !(maxLoad > 0)) {
  console.error('browser-test: --max-load takes a number of seconds');
  process.exit(2);
}
const build = path.resolve(args[0] || 'build');
const file = path.resolve(args[1] || path.join(build, 'tower.ifc'));
const shot = path.join(build, file === path.join(build, 'tower.ifc') ? 'viewer.png'
  : `viewer-${path.basename(file, '.ifc')}.png`);
const browserPath = process.env.CHROMIUM || '/usr/bin/chromium';
const LOAD_TIMEOUT = 120000;

let passed = 0, failed = 0;
function check(ok, what) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
}

// ---- what the file holds, read from its STEP text (independent of web-ifc)
// Elements with a body: the building elements whose Representation (7th attribute) is set.
const BODY_TYPES = new Set(['IFCBEAM', 'IFCCOLUMN', 'IFCMEMBER', 'IFCWALL', 'IFCWALLSTANDARDCASE',
  'IFCSLAB', 'IFCVIRTUALELEMENT', 'IFCPLATE', 'IFCFOOTING']);

function splitTop(args) { // top-level attributes of one STEP instance
  const out = [];
  let depth = 0, cur = '', str = false;
  for (let i = 0; i < args.length; i++) {
    const c = args[i];
    if (str) {
      cur += c;
      if (c === "'") { if (args[i + 1] === "'") { cur += args[++i]; } else str = false; }
      continue;
    }
    if (c === "'") { str = true; cur += c; continue; }
    if (c === '(') depth++;
    if (c === ')') depth--;
    if (c === ',' && depth === 0) { out.push(cur); cur = ''; continue; }
    cur += c;
  }
  out.push(cur);
  return out;
}
const text = fs.readFileSync(file, 'latin1');
const instances = new Map(); // id -> {type, attrs}
for (const m of text.matchAll(/^#(\d+)\s*=\s*([A-Z0-9]+)\((.*)\);\s*$/gm))
  instances.set(Number(m[1]), { type: m[2], attrs: m[3] });
const bodies = [...instances.values()].filter((e) => BODY_TYPES.has(e.type) && splitTop(e.attrs)[6] !== '$');
const storeyCount = [...instances.values()].filter((e) => e.type === 'IFCBUILDINGSTOREY').length;
const ofType = (t) => [...instances.values()].filter((e) => e.type === t);
const analysisFile = { curves: ofType('IFCSTRUCTURALCURVEMEMBER').length,
  surfaces: ofType('IFCSTRUCTURALSURFACEMEMBER').length,
  nodes: ofType('IFCSTRUCTURALPOINTCONNECTION').length,
  supports: ofType('IFCSTRUCTURALPOINTCONNECTION').filter((e) => splitTop(e.attrs)[7] !== '$').length };
const stepText = (s) => (s === '$' ? null : s.replace(/^'|'$/g, '').replace(/''/g, "'"));

// ---- serve it
const tool = path.join(build, 'src/cli/structifc');
const server = spawn(tool, ['view', file, '--viewer', path.join(build, 'viewer')], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve, reject) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const m = out.match(/http:\/\/127\.0\.0\.1:\d+\/\S*/);
    if (m) resolve(m[0]);
  });
  server.on('exit', (code) => reject(new Error(`structifc view exited with ${code}: ${out}`)));
  setTimeout(() => reject(new Error('structifc view printed no address')), 10000);
});
console.log(`viewer at ${url}`);

// ---- the server answers only for its own files and its own address: raw requests,
// since fetch would normalise the dots away; each names the server's host unless it
// names one of its own
function rawRequest(head) {
  const { hostname, port, host } = new URL(url);
  if (!/\r\nHost:/i.test(head)) head = head.replace('\r\n', `\r\nHost: ${host}\r\n`);
  return new Promise((resolve, reject) => {
    const sock = net.connect(Number(port), hostname);
    const chunks = [];
    sock.on('data', (d) => chunks.push(d));
    sock.on('end', () => {
      const all = Buffer.concat(chunks);
      const split = all.indexOf('\r\n\r\n');
      resolve({ status: Number(all.subarray(9, 12).toString()), body: all.subarray(split + 4) });
    });
    sock.on('error', reject);
    sock.write(head);
  });
}
const modelPath = new URL(url).searchParams.get('file');
for (const [req, want, what] of [
  [`GET /${modelPath} HTTP/1.1\r\n\r\n`, 200, 'the model'],
  [`GET /${modelPath} HTTP/1.1\r\nHost: x\r\n\r\n`, 403, 'the model for another host name'],
  ['GET /viewer.js HTTP/1.1\r\n\r\n', 200, 'a viewer file'],
  ['GET /../index.html HTTP/1.1\r\n\r\n', 404, 'a path up out of the viewer'],
  ['GET /models/../viewer.js HTTP/1.1\r\n\r\n', 404, 'a path with dots'],
  ['GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\n\r\n', 404, 'escaped dots'],
  ...fs.readdirSync(path.dirname(file)).filter((f) => f !== path.basename(file)).slice(0, 1).map((f) =>
    [`GET /models/${encodeURIComponent(f)} HTTP/1.1\r\n\r\n`, 404, `${f}, beside the model`]),
  ['POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n', 405, 'a POST'],
  ['GET /%zz HTTP/1.1\r\n\r\n', 400, 'a bad escape'],
]) {
  const r = await rawRequest(req);
  const sameFile = want !== 200 || what !== 'the model' || r.body.length === fs.statSync(file).size;
  check(r.status === want && sameFile, `server: ${what} gives ${r.status} (expected ${want})`);
}

const browser = await chromium.launch({
  executablePath: browserPath,
  headless: true,
  // WebGL without a GPU: the software rasteriser
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  const started = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.viewer && (window.viewer.loaded || window.viewer.error),
    null, { timeout: LOAD_TIMEOUT, polling: 100 });
  const loadSeconds = (Date.now() - started) / 1000;
  const steps = await page.evaluate(() => window.viewer.timings);
  console.log(`loaded in ${loadSeconds.toFixed(1)} s (${Object.entries(steps || {}).map(([k, v]) =>
    `${k} ${v.toFixed(1)} s`).join(', ')})`);
  if (maxLoad !== null) check(loadSeconds <= maxLoad, `loaded in ${loadSeconds.toFixed(1)} s, at most ${maxLoad} s`);
  const state = await page.evaluate(() => ({ loaded: window.viewer.loaded, error: window.viewer.error,
    count: window.viewer.elementCount, storeys: window.viewer.storeys }));
  check(state.loaded, `model loaded${state.error ? ': ' + state.error : ''}`);
  check(state.count === bodies.length, `${state.count} elements drawn, the file has ${bodies.length} with a body`);
  const inStoreys = state.storeys.reduce((n, s) => n + s.elements, 0);
  const named = state.storeys.filter((s) => s.name !== '(no storey)');
  check(named.length === storeyCount && inStoreys === state.count,
    `${named.length} storeys listed (file: ${storeyCount}), holding ${inStoreys} elements`);
  check(!state.storeys.some((s) => s.name === '(no storey)'), 'every element sits in a storey');

  // hide the top storey with its check box, then show it again
  const top = state.storeys[0].name;
  await page.locator(`#storeys input[data-storey="${top}"]`).uncheck();
  const hidden = await page.evaluate((n) => window.viewer.storeys.find((s) => s.name === n).visible, top);
  await page.locator(`#storeys input[data-storey="${top}"]`).check();
  const shown = await page.evaluate((n) => window.viewer.storeys.find((s) => s.name === n).visible, top);
  check(hidden === false && shown === true, `storey ${top} hidden and shown again`);

  if (maxLoad === null) { // the same file again through the file picker
    const loads = await page.evaluate(() => window.viewer.loads);
    await page.locator('#file').setInputFiles(file);
    await page.waitForFunction((n) => window.viewer.loads > n || window.viewer.error, loads,
      { timeout: LOAD_TIMEOUT, polling: 250 });
    const again = await page.evaluate(() => window.viewer.elementCount);
    check(again === bodies.length, `opened again with the file picker: ${again} elements`);
  }

  // pick: click the screen point of elements until one is hit, then compare with the file
  const ids = await page.evaluate(() => window.viewer.elementIds);
  const canvas = await page.locator('#view canvas').boundingBox();
  let picked = null, at = null;
  for (const id of ids.slice(0, 200)) {
    const p = await page.evaluate((i) => window.viewer.screenPointOf(i), id);
    if (!p || p.x < 5 || p.y < 5 || p.x > canvas.width - 5 || p.y > canvas.height - 5) continue;
    await page.mouse.click(canvas.x + p.x, canvas.y + p.y);
    picked = await page.evaluate(() => window.viewer.picked);
    at = p;
    if (picked) break;
  }
  check(picked !== null, 'a click on an element picks it');
  if (picked) {
    const line = instances.get(picked.expressID);
    const attrs = line ? splitTop(line.attrs) : [];
    const panel = Object.fromEntries(await page.$$eval('#picked dd', (dd) => dd.map((d) => [d.dataset.field, d.textContent])));
    check(line && picked.type.toUpperCase() === line.type && panel.Type === picked.type,
      `picked #${picked.expressID}: type ${picked.type} (file: ${line && line.type})`);
    check(panel.GlobalId === stepText(attrs[0]) && panel.Name === stepText(attrs[2]),
      `panel shows GlobalId ${panel.GlobalId} and Name ${panel.Name} as the file has them`);
    check((panel.Description === '-' ? null : panel.Description) === stepText(attrs[3] ?? '$') ||
      (attrs[3] || '').includes('\\X2\\'), `panel shows Description ${panel.Description}`);
    console.log(`picked: ${JSON.stringify(panel)}`);

    // the picked element is drawn in the highlight where it was clicked
    const pixel = await page.evaluate(({ x, y }) => {
      const src = document.querySelector('#view canvas');
      const c = document.createElement('canvas');
      c.width = src.width;
      c.height = src.height;
      const g = c.getContext('2d');
      g.drawImage(src, 0, 0);
      const k = src.width / src.clientWidth;
      return [...g.getImageData(Math.round(x * k), Math.round(y * k), 1, 1).data];
    }, at);
    const [r, g, b] = pixel;
    check(r > 180 && g > 80 && g < r - 40 && b < g - 40, `picked element highlighted (pixel ${pixel.slice(0, 3)})`);

    // with its storey hidden the same click passes through it; shown again, it is picked again
    const storey = await page.evaluate((i) => window.viewer.storeyOf(i), picked.expressID);
    const box = page.locator(`#storeys input[data-storey="${storey}"]`);
    await box.uncheck();
    await page.mouse.click(canvas.x + at.x, canvas.y + at.y);
    const through = await page.evaluate(() => {
      const p = window.viewer.picked;
      return p && { id: p.expressID, storey: window.viewer.storeyOf(p.expressID) };
    });
    check(!through || (through.id !== picked.expressID && through.storey !== storey),
      `storey ${storey} hidden: the click picks ${through ? `#${through.id} of ${through.storey}` : 'nothing'}`);
    await box.check();
    await page.mouse.click(canvas.x + at.x, canvas.y + at.y);
    const back = await page.evaluate(() => window.viewer.picked);
    check(back && back.expressID === picked.expressID, `storey ${storey} shown: #${back && back.expressID} picked again`);
  }
  await page.screenshot({ path: shot });

  // the analysis model instead of the bodies, with its toggle, and back
  if (analysisFile.curves + analysisFile.surfaces) {
    const before = await page.evaluate(() => window.viewer.analysis);
    check(before.available && !before.shown && before.bodiesVisible, 'analysis model read, bodies shown first');
    await page.locator('#analysis').check();
    const on = await page.evaluate(() => window.viewer.analysis);
    check(on.shown && !on.bodiesVisible, 'the toggle shows the analysis model instead of the bodies');
    check(['curves', 'surfaces', 'nodes', 'supports'].every((k) => on[k] === analysisFile[k]),
      `analysis: ${on.curves} curve, ${on.surfaces} surface members, ${on.nodes} nodes, ` +
      `${on.supports} supports (file: ${JSON.stringify(analysisFile)})`);
    check(on.curveSegments >= on.curves, `${on.curveSegments} line segments for ${on.curves} curve members`);
    // the lines run through the bodies: their box lies within the bodies' (1 m slack)
    const inside = on.box && on.bodyBox && [0, 1, 2].every((i) =>
      on.box[0][i] >= on.bodyBox[0][i] - 1 && on.box[1][i] <= on.bodyBox[1][i] + 1 &&
      on.box[1][i] - on.box[0][i] > 0.5 * (on.bodyBox[1][i] - on.bodyBox[0][i]));
    check(inside, `analysis box ${JSON.stringify(on.box)} fills the bodies' ${JSON.stringify(on.bodyBox)}`);
    const analysisShot = shot.replace(/\.png$/, '-analysis.png');
    await page.screenshot({ path: analysisShot });
    check(!fs.readFileSync(analysisShot).equals(fs.readFileSync(shot)), `analysis view drawn (${analysisShot})`);
    await page.locator('#analysis').uncheck();
    const off = await page.evaluate(() => window.viewer.analysis);
    check(!off.shown && off.bodiesVisible, 'the toggle shows the bodies again');
  }
  check(fs.statSync(shot).size > 10000, `screenshot saved to ${shot}`);
  check(errors.length === 0, `no page errors${errors.length ? ': ' + errors.join('; ') : ''}`);
} finally {
  await browser.close();
  server.kill('SIGTERM');
}
console.log(`browser test: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
