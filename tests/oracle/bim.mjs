#!/usr/bin/env node
// Checks what web-ifc reads of an exported file's BIM content: every beam, column, member,
// wall and slab is typed (IfcRelDefinesByType) and has a material set usage whose set
// names a material, and web-ifc draws each one's mesh in its material's colour - concrete
// and steel apart, neither in web-ifc's default.
//
//   node bim.mjs FILE.ifc
// Prints one line per failure and a summary; exit 1 on any failure.

import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

const require = createRequire(import.meta.url);
const [file] = process.argv.slice(2);
if (!file) {
  process.stderr.write('usage: node bim.mjs FILE.ifc\n');
  process.exit(2);
}
const WebIFC = require('web-ifc');
const api = new WebIFC.IfcAPI();
api.SetWasmPath(path.dirname(require.resolve('web-ifc')) + path.sep, true);
await api.Init(undefined, true);
api.SetLogLevel(WebIFC.LogLevel?.LOG_LEVEL_ERROR ?? 4);
const data = fs.readFileSync(file);
const modelID = api.OpenModel(new Uint8Array(data.buffer, data.byteOffset, data.byteLength));
if (modelID < 0) throw new Error(`web-ifc could not open ${file}`);

const unwrap = (v) => (v && typeof v === 'object' && 'value' in v ? v.value : v ?? null);
const lines = (code) => {
  const ids = api.GetLineIDsWithType(modelID, code);
  const out = [];
  for (let i = 0; i < ids.size(); i++) out.push(api.GetLine(modelID, ids.get(i), false));
  return out;
};
let failed = 0, checked = 0;
const fail = (what) => {
  failed++;
  process.stdout.write(`FAIL ${what}\n`);
};

const typeOf = new Map(), materialOf = new Map();
for (const rel of lines(WebIFC.IFCRELDEFINESBYTYPE))
  for (const o of rel.RelatedObjects) typeOf.set(unwrap(o), unwrap(rel.RelatingType));
for (const rel of lines(WebIFC.IFCRELASSOCIATESMATERIAL))
  for (const o of rel.RelatedObjects) materialOf.set(unwrap(o), unwrap(rel.RelatingMaterial));

// The material a usage places, followed through its set.
const materialName = (id) => {
  for (let depth = 0; id && depth < 8; depth++) {
    const m = api.GetLine(modelID, id, false);
    const t = api.GetNameFromTypeCode(m.type).toUpperCase();
    if (t === 'IFCMATERIAL') return unwrap(m.Name);
    if (t === 'IFCMATERIALPROFILESETUSAGE') id = unwrap(m.ForProfileSet);
    else if (t === 'IFCMATERIALLAYERSETUSAGE') id = unwrap(m.ForLayerSet);
    else if (t === 'IFCMATERIALPROFILESET') id = unwrap(m.MaterialProfiles[0]);
    else if (t === 'IFCMATERIALLAYERSET') id = unwrap(m.MaterialLayers[0]);
    else id = unwrap(m.Material);
  }
  return null;
};

const colourOf = new Map();
api.StreamAllMeshes(modelID, (mesh) => {
  const g = mesh.geometries;
  if (g.size() > 0) {
    const c = g.get(0).color;
    colourOf.set(mesh.expressID, [c.x, c.y, c.z].map((v) => v.toFixed(3)).join(','));
  }
});

const coloursByMaterial = new Map();
for (const code of [WebIFC.IFCBEAM, WebIFC.IFCCOLUMN, WebIFC.IFCMEMBER, WebIFC.IFCWALL, WebIFC.IFCSLAB])
  for (const e of lines(code)) {
    checked++;
    const label = `${api.GetNameFromTypeCode(e.type)} ${unwrap(e.Name)} (#${e.expressID})`;
    const t = typeOf.get(e.expressID);
    if (!t) fail(`${label}: no type`);
    else if (!/TYPE$/i.test(api.GetNameFromTypeCode(api.GetLine(modelID, t, false).type)))
      fail(`${label}: typed by a ${api.GetNameFromTypeCode(api.GetLine(modelID, t, false).type)}`);
    const m = materialOf.get(e.expressID);
    const usage = m && api.GetNameFromTypeCode(api.GetLine(modelID, m, false).type).toUpperCase();
    if (!usage || !/SETUSAGE$/.test(usage)) fail(`${label}: no material set usage (${usage})`);
    const name = m && materialName(m);
    if (!name) fail(`${label}: its usage names no material`);
    const colour = colourOf.get(e.expressID);
    if (!colour) fail(`${label}: web-ifc drew no mesh`);
    else {
      if (!coloursByMaterial.has(name)) coloursByMaterial.set(name, new Set());
      coloursByMaterial.get(name).add(colour);
    }
  }
// One colour per material, a different one for each.
const all = new Set();
for (const [name, colours] of coloursByMaterial) {
  if (colours.size !== 1) fail(`${name}: drawn in ${colours.size} colours (${[...colours].join(' ')})`);
  for (const c of colours) {
    if (all.has(c)) fail(`${name}: its colour ${c} is another material's`);
    all.add(c);
  }
}
if (coloursByMaterial.size < 2) fail(`only ${coloursByMaterial.size} material(s) drawn`);
api.CloseModel(modelID);
process.stdout.write(`bim: ${checked} elements, ${coloursByMaterial.size} materials ` +
  `(${[...coloursByMaterial].map(([n, c]) => `${n} ${[...c][0]}`).join('; ')}), ${failed} failed\n`);
process.exit(failed ? 1 : 0);
