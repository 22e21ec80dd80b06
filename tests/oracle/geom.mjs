#!/usr/bin/env node
// Meshes every product of an IFC file with web-ifc and measures it: signed mesh volume,
// open edges (0 for a closed mesh) and world bounding box, in the file's own length unit
// and the IFC frame (Z up).
//
//   node geom.mjs FILE.ifc   prints {"webIfc": ..., "elements": [{GlobalId, type, Name, ...}]}
//
// Also a module: measureFile(path) gives the same object.

import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(import.meta.url);

// web-ifc meshes a circle with 12 segments unless told; 64 keeps faceting near 0.2 %.
export const CIRCLE_SEGMENTS = 64;

// web-ifc hands meshes in a Y-up frame: (x, y, z)_ifc -> (x, z, -y). Column-major.
const YUP_TO_ZUP = [1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1];

function mul(a, b) {
  const r = new Array(16).fill(0);
  for (let c = 0; c < 4; c++)
    for (let row = 0; row < 4; row++)
      for (let k = 0; k < 4; k++) r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
  return r;
}

const unwrap = (v) => (v && typeof v === 'object' && 'value' in v ? v.value : v ?? null);

// Edges not shared by exactly two triangles, after welding coincident vertices.
function openEdges(pos, idx, tol) {
  const key = (i) =>
    `${Math.round(pos[3 * i] / tol)},${Math.round(pos[3 * i + 1] / tol)},${Math.round(pos[3 * i + 2] / tol)}`;
  const ids = new Map();
  const weld = new Int32Array(pos.length / 3);
  for (let i = 0; i < weld.length; i++) {
    const k = key(i);
    if (!ids.has(k)) ids.set(k, ids.size);
    weld[i] = ids.get(k);
  }
  const edges = new Map();
  for (let t = 0; t < idx.length; t += 3)
    for (let e = 0; e < 3; e++) {
      const a = weld[idx[t + e]], b = weld[idx[t + ((e + 1) % 3)]];
      if (a === b) continue;
      const k = a < b ? `${a}_${b}` : `${b}_${a}`;
      edges.set(k, (edges.get(k) || 0) + 1);
    }
  let open = 0;
  for (const n of edges.values()) if (n !== 2) open++;
  return open;
}

function worldPieces(api, modelID, flatMesh) {
  const pieces = [];
  for (let i = 0; i < flatMesh.geometries.size(); i++) {
    const pg = flatMesh.geometries.get(i);
    const g = api.GetGeometry(modelID, pg.geometryExpressID);
    const v = api.GetVertexArray(g.GetVertexData(), g.GetVertexDataSize());
    const idx = api.GetIndexArray(g.GetIndexData(), g.GetIndexDataSize());
    g.delete?.();
    const m = mul(YUP_TO_ZUP, Array.from(pg.flatTransformation));
    const n = v.length / 6; // x y z nx ny nz
    const pos = new Float64Array(n * 3);
    for (let k = 0; k < n; k++) {
      const x = v[6 * k], y = v[6 * k + 1], z = v[6 * k + 2];
      for (let c = 0; c < 3; c++) pos[3 * k + c] = m[c] * x + m[4 + c] * y + m[8 + c] * z + m[12 + c];
    }
    pieces.push({ pos, idx: Array.from(idx) });
  }
  return pieces;
}

function measure(pieces) {
  const lo = [Infinity, Infinity, Infinity], hi = [-Infinity, -Infinity, -Infinity];
  for (const p of pieces)
    for (let k = 0; k < p.pos.length; k += 3)
      for (let c = 0; c < 3; c++) {
        lo[c] = Math.min(lo[c], p.pos[k + c]);
        hi[c] = Math.max(hi[c], p.pos[k + c]);
      }
  // tetrahedra about the box centre: less cancellation than about the origin
  const o = lo.map((l, c) => (l + hi[c]) / 2);
  const diag = Math.hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]) || 1;
  let volume = 0, triangles = 0, open = 0;
  for (const { pos: P, idx } of pieces) {
    for (let t = 0; t < idx.length; t += 3) {
      const [a, b, c] = [3 * idx[t], 3 * idx[t + 1], 3 * idx[t + 2]];
      const ax = P[a] - o[0], ay = P[a + 1] - o[1], az = P[a + 2] - o[2];
      const bx = P[b] - o[0], by = P[b + 1] - o[1], bz = P[b + 2] - o[2];
      const cx = P[c] - o[0], cy = P[c + 1] - o[1], cz = P[c + 2] - o[2];
      volume += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6;
    }
    triangles += idx.length / 3;
    open += openEdges(P, idx, diag * 1e-7);
  }
  return { triangles, volume, openEdges: open, bboxMin: lo, bboxMax: hi };
}

/// Opens `file` with web-ifc and measures every product that has a Representation.
export async function measureFile(file) {
  const data = fs.readFileSync(file);
  // web-ifc prints to standard output: keep it off, the caller may be printing JSON
  const messages = [];
  const saved = {};
  for (const k of ['log', 'info', 'warn', 'error', 'debug']) {
    saved[k] = console[k];
    console[k] = (...a) => messages.push(a.map(String).join(' '));
  }
  const WebIFC = require('web-ifc');
  const api = new WebIFC.IfcAPI();
  api.SetWasmPath(path.dirname(require.resolve('web-ifc')) + path.sep, true);
  await api.Init(undefined, true);
  api.SetLogLevel(WebIFC.LogLevel?.LOG_LEVEL_ERROR ?? 4);
  const modelID = api.OpenModel(new Uint8Array(data.buffer, data.byteOffset, data.byteLength), {
    COORDINATE_TO_ORIGIN: false,
    CIRCLE_SEGMENTS,
  });
  if (modelID < 0) throw new Error(`web-ifc could not open ${file}`);

  // every product: the entities that carry both ObjectPlacement and Representation
  const products = new Map();
  let analysisItems = 0;
  for (const code of api.GetIfcEntityList(modelID)) {
    const ids = api.GetLineIDsWithType(modelID, code);
    for (let i = 0; i < ids.size(); i++) {
      const line = api.GetLine(modelID, ids.get(i), false);
      if (!line || !('ObjectPlacement' in line) || !('Representation' in line)) break;
      // The analysis model's members and nodes are lines and points, not bodies: counted apart.
      if (/^ifcstructural/i.test(api.GetNameFromTypeCode(code))) {
        analysisItems++;
        continue;
      }
      products.set(line.expressID, {
        expressID: line.expressID,
        GlobalId: unwrap(line.GlobalId),
        type: api.GetNameFromTypeCode(code),
        Name: unwrap(line.Name),
        hasRepresentation: line.Representation != null,
      });
    }
  }
  // the storey of each element: containment, and for the parts of an aggregate (an
  // assembly) the storey of the whole
  const storeyOf = new Map();
  const storeys = new Map();
  const lines = (code) => {
    const ids = api.GetLineIDsWithType(modelID, code);
    const out = [];
    for (let i = 0; i < ids.size(); i++) out.push(api.GetLine(modelID, ids.get(i), false));
    return out;
  };
  for (const s of lines(WebIFC.IFCBUILDINGSTOREY))
    storeys.set(s.expressID, { name: unwrap(s.Name), elevation: Number(unwrap(s.Elevation) ?? 0) });
  for (const rel of lines(WebIFC.IFCRELCONTAINEDINSPATIALSTRUCTURE)) {
    const st = unwrap(rel.RelatingStructure);
    if (storeys.has(st)) for (const e of rel.RelatedElements || []) storeyOf.set(unwrap(e), st);
  }
  const aggregates = lines(WebIFC.IFCRELAGGREGATES).map((r) => [unwrap(r.RelatingObject), (r.RelatedObjects || []).map(unwrap)]);
  for (let changed = true; changed;) {
    changed = false;
    for (const [whole, parts] of aggregates)
      if (storeyOf.has(whole))
        for (const p of parts) if (!storeyOf.has(p)) { storeyOf.set(p, storeyOf.get(whole)); changed = true; }
  }
  // an opening is in the storey of the element it voids
  for (const rel of lines(WebIFC.IFCRELVOIDSELEMENT)) {
    const host = unwrap(rel.RelatingBuildingElement), opening = unwrap(rel.RelatedOpeningElement);
    if (storeyOf.has(host) && !storeyOf.has(opening)) storeyOf.set(opening, storeyOf.get(host));
  }
  // what the file says of each element: the GrossVolume of its base quantities (in the
  // file's length unit cubed, from the project's cubic metres), the type of its body's first
  // item, and whether openings void it
  // the project's own length unit (a map conversion may bring another)
  let metre = 1;
  for (const project of lines(WebIFC.IFCPROJECT)) {
    const units = project.UnitsInContext && api.GetLine(modelID, unwrap(project.UnitsInContext), false);
    for (const ref of units?.Units || []) {
      const u = api.GetLine(modelID, unwrap(ref), false);
      if (unwrap(u?.UnitType) === 'LENGTHUNIT') metre = unwrap(u.Prefix) === 'MILLI' ? 1000 : 1;
    }
  }
  const quantitiesOf = new Map();
  for (const rel of lines(WebIFC.IFCRELDEFINESBYPROPERTIES)) {
    const set = api.GetLine(modelID, unwrap(rel.RelatingPropertyDefinition), false);
    if (!set || !set.Quantities) continue;
    const values = {};
    for (const q of set.Quantities) {
      const line = api.GetLine(modelID, unwrap(q), false);
      if (line && line.VolumeValue != null) values[unwrap(line.Name)] = Number(unwrap(line.VolumeValue)) * metre ** 3;
    }
    for (const o of rel.RelatedObjects || []) quantitiesOf.set(unwrap(o), { set: unwrap(set.Name), ...values });
  }
  const voided = new Set(lines(WebIFC.IFCRELVOIDSELEMENT).map((r) => unwrap(r.RelatingBuildingElement)));
  const bodyItem = (id) => {
    const product = api.GetLine(modelID, id, false);
    const shape = product?.Representation && api.GetLine(modelID, unwrap(product.Representation), false);
    for (const r of shape?.Representations || []) {
      const rep = api.GetLine(modelID, unwrap(r), false);
      if (unwrap(rep.RepresentationIdentifier) !== 'Body' || !rep.Items?.length) continue;
      const item = api.GetLine(modelID, unwrap(rep.Items[0]), false);
      return api.GetNameFromTypeCode(item.type);
    }
    return null;
  };
  for (const p of products.values()) {
    p.quantities = quantitiesOf.get(p.expressID) ?? null;
    p.bodyItem = p.hasRepresentation ? bodyItem(p.expressID) : null;
    p.voided = voided.has(p.expressID);
  }
  const meshes = new Map();
  const keep = (fm) => {
    const pieces = worldPieces(api, modelID, fm);
    if (pieces.some((p) => p.idx.length)) meshes.set(fm.expressID, measure(pieces));
  };
  // applyLinearScaling = false: lengths stay in the file's unit
  api.StreamAllMeshes(modelID, keep, false);
  // openings are not streamed: mesh them one by one
  for (const p of products.values())
    if (p.hasRepresentation && !meshes.has(p.expressID)) {
      const fm = api.GetFlatMesh(modelID, p.expressID, false);
      keep(fm);
      fm.delete?.();
    }
  const elements = [...products.values()]
    .sort((a, b) => a.expressID - b.expressID)
    .map((p) => ({ ...p, storey: storeys.get(storeyOf.get(p.expressID)) ?? null,
      mesh: meshes.get(p.expressID) ?? null }));
  const result = { webIfc: api.GetVersion(), schema: api.GetModelSchema(modelID),
    storeys: [...storeys.values()], elements, analysisItems, messages };
  api.CloseModel(modelID);
  Object.assign(console, saved);
  return result;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  if (process.argv.length !== 3) {
    process.stderr.write('usage: node geom.mjs FILE.ifc\n');
    process.exit(2);
  }
  const r = await measureFile(process.argv[2]);
  process.stdout.write(JSON.stringify(r, null, 1) + '\n');
}
