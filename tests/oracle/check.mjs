#!/usr/bin/env node
// Checks the geometry web-ifc makes of an exported file.
//
//   node check.mjs FILE.ifc [EXPECT.json]
//
// Always: every building element has a body and web-ifc meshes every body it is given,
// and a closed mesh encloses a positive volume. Without EXPECT.json, every element also
// lies within the height of its storey. With EXPECT.json ({"elements": {Name:
// {type, volume, box, faceted, mayBeOpen, geometry}}}), the file's elements are exactly the
// expected ones, each with its volume (0.1 %, plus the faceting error for revolved and
// circular solids) and world box (0.5 length units); a list of expectations under one
// name is matched with the elements of that name in file order.
// Prints one line per check and "N passed, N failed"; exit 1 on any failure.

import fs from 'node:fs';
import { measureFile, CIRCLE_SEGMENTS } from './geom.mjs';

const VOLUME_TOL = 0.001;
const BOX_TOL = 0.5;
// An inscribed polygon of n sides keeps sin(d) / d of a circle's area (d = 2 pi / n), and
// a revolution faceted the same way keeps as much of its volume.
const FACET_TOL = (() => {
  const d = (2 * Math.PI) / CIRCLE_SEGMENTS;
  return 1 - Math.sin(d) / d;
})();

// Elements that must carry a body; spatial structure and assemblies need not.
const SOLID_TYPES = new Set(['IfcBeam', 'IfcColumn', 'IfcMember', 'IfcWall', 'IfcWallStandardCase',
  'IfcSlab', 'IfcOpeningElement', 'IfcVirtualElement', 'IfcPlate', 'IfcFooting']);

const [file, expectFile] = process.argv.slice(2);
if (!file) {
  process.stderr.write('usage: node check.mjs FILE.ifc [EXPECT.json]\n');
  process.exit(2);
}

let passed = 0, failed = 0;
const result = (ok, what) => {
  if (ok) passed++;
  else failed++;
  process.stdout.write(`${ok ? 'ok  ' : 'FAIL'} ${what}\n`);
};
const fmt = (v) => v.toPrecision(8);
const label = (e) => `${e.type} ${e.Name ?? ''} (${e.GlobalId})`;

const geom = await measureFile(file);
const elements = geom.elements;

for (const e of elements) {
  if (SOLID_TYPES.has(e.type) && !e.hasRepresentation) result(false, `${label(e)}: no body`);
  if (!e.hasRepresentation) continue;
  if (!e.mesh || e.mesh.triangles === 0) {
    result(false, `${label(e)}: web-ifc made no mesh of its body`);
    continue;
  }
  if (!expectFile) {
    const m = e.mesh;
    if (m.openEdges === 0) result(m.volume > 0, `${label(e)}: closed mesh, volume ${fmt(m.volume)}`);
    // web-ifc leaves a few edges open on some sound solids (a union touching on a face, an
    // outline of a chord and an arc): such a mesh is reported, its volume only signed
    else result(m.volume > 0, `${label(e)}: open mesh (${m.openEdges} open edges), volume ${fmt(m.volume)} not checked`);
  }
}

// Without expectations (the tower): each element lies within its storey, from the storey's
// elevation to the next one's (the top storey as high as the tallest storey), widened by
// STOREY_SLACK of the storey's height for the records' offsets and the members' depths.
// Openings are left out: a slab hole is a tall box by design.
const STOREY_SLACK = 0.3;
if (!expectFile && geom.storeys.length) {
  const levels = [...new Set(geom.storeys.map((s) => s.elevation))].sort((a, b) => a - b);
  // one storey alone says nothing of its height: no upper bound then
  const tallest = levels.length > 1
    ? levels.slice(1).reduce((m, l, i) => Math.max(m, l - levels[i]), 0) : Infinity;
  const top = (elev) => levels.find((l) => l > elev) ?? elev + tallest;
  let inside = 0;
  for (const e of elements) {
    if (!e.mesh || e.type === 'IfcOpeningElement') continue;
    if (!e.storey) {
      result(false, `${label(e)}: in no storey`);
      continue;
    }
    const height = top(e.storey.elevation) - e.storey.elevation;
    const lo = e.storey.elevation - STOREY_SLACK * height, hi = top(e.storey.elevation) + STOREY_SLACK * height;
    if (e.mesh.bboxMin[2] >= lo && e.mesh.bboxMax[2] <= hi) inside++;
    else result(false, `${label(e)}: spans z ${fmt(e.mesh.bboxMin[2])} to ${fmt(e.mesh.bboxMax[2])}, ` +
      `outside its storey ${e.storey.name} (${fmt(lo)} to ${fmt(hi)}, ${STOREY_SLACK * 100} % of its height to spare)`);
  }
  result(true, `${inside} elements within their storeys`);
}

if (expectFile) {
  // an expected entry is one element, or a list for the elements of that name in file order
  const expected = JSON.parse(fs.readFileSync(expectFile, 'utf8')).elements;
  const byName = new Map();
  for (const e of elements) {
    if (!e.hasRepresentation && !(e.Name in expected)) continue;
    if (!byName.has(e.Name)) byName.set(e.Name, []);
    byName.get(e.Name).push(e);
  }
  for (const [name, es] of byName)
    if (!(name in expected)) for (const e of es) result(false, `${label(e)}: not expected in this model`);

  for (const [name, entry] of Object.entries(expected)) {
    const wants = Array.isArray(entry) ? entry : [entry];
    const found = byName.get(name) || [];
    if (found.length !== wants.length)
      result(false, `${name}: ${found.length} elements of this name, expected ${wants.length}`);
    wants.forEach((want, i) => {
      const e = found[i];
      if (e) checkElement(e, want);
    });
  }
}

function checkElement(e, want) {
  if (want.type && e.type !== want.type) result(false, `${label(e)}: type, expected ${want.type}`);
  if (want.geometry === false) {
    result(!e.mesh, `${label(e)}: no geometry of its own`);
    return;
  }
  const m = e.mesh;
  if (!m) return; // reported above
  if ('volume' in want) {
    const tol = VOLUME_TOL + (want.faceted ? FACET_TOL : 0);
    const rel = (m.volume - want.volume) / want.volume;
    if (m.openEdges > 0 && want.mayBeOpen)
      result(true, `${label(e)}: open mesh (${m.openEdges} open edges), as web-ifc makes of this ` +
        `construct (see the expectation's note): volume ${fmt(m.volume)} not checked against ` +
        `${fmt(want.volume)}, box only`);
    else if (m.openEdges > 0)
      result(false, `${label(e)}: open mesh (${m.openEdges} open edges)`);
    else
      result(Math.abs(rel) <= tol, `${label(e)}: volume ${fmt(m.volume)}, expected ${fmt(want.volume)} ` +
        `(${(rel * 100).toFixed(3)} %, tolerance ${(tol * 100).toFixed(2)} %)`);
  }
  if (want.box) {
    const got = [m.bboxMin, m.bboxMax];
    const off = Math.max(...[0, 1].flatMap((i) => [0, 1, 2].map((c) => Math.abs(got[i][c] - want.box[i][c]))));
    const show = (b) => `[${b[0].map((x) => x.toFixed(1))}]..[${b[1].map((x) => x.toFixed(1))}]`;
    result(off <= BOX_TOL, `${label(e)}: box ${show(got)}, expected ${show(want.box)} (off by ${off.toFixed(3)})`);
  }
}

// The base quantities the export writes: every element with a body but openings carries a
// GrossVolume, and where the body is one plain swept solid with no opening in it that volume
// is the solid's: it must agree with web-ifc's mesh within 0.5 % (faceting included).
const QUANTITY_TOL = 0.005;
const PLAIN = new Set(['IFCEXTRUDEDAREASOLID', 'IFCEXTRUDEDAREASOLIDTAPERED', 'IFCREVOLVEDAREASOLID']);
let compared = 0;
for (const e of elements) {
  if (!e.hasRepresentation || e.type === 'IfcOpeningElement' || e.type === 'IfcVirtualElement') continue;
  const gross = e.quantities?.GrossVolume;
  if (gross == null) {
    result(false, `${label(e)}: no GrossVolume in its base quantities`);
    continue;
  }
  const m = e.mesh;
  if (!m || m.openEdges > 0 || e.voided || !PLAIN.has(String(e.bodyItem).toUpperCase())) continue;
  const rel = (gross - m.volume) / m.volume;
  if (Math.abs(rel) > QUANTITY_TOL)
    result(false, `${label(e)}: GrossVolume ${fmt(gross)} against the mesh's ${fmt(m.volume)} ` +
      `(${(rel * 100).toFixed(3)} %, tolerance ${QUANTITY_TOL * 100} %)`);
  else compared++;
}
result(true, `${compared} GrossVolumes of plain solids agree with their meshes within ${QUANTITY_TOL * 100} %`);

// The volume of the body as written: its NetVolume where clips, Booleans or openings change
// it, else its GrossVolume, within 0.2 % of every closed mesh (a revolution's faceting added).
const NET_TOL = 0.002;
let netCompared = 0;
for (const e of elements) {
  if (!e.hasRepresentation || e.type === 'IfcOpeningElement' || e.type === 'IfcVirtualElement') continue;
  const q = e.quantities || {};
  const v = q.NetVolume ?? q.GrossVolume;
  const m = e.mesh;
  if (v == null || !m || m.openEdges > 0) continue;
  const tol = NET_TOL + (String(e.bodyItem).toUpperCase() === 'IFCREVOLVEDAREASOLID' ? FACET_TOL : 0);
  const rel = (v - m.volume) / m.volume;
  if (Math.abs(rel) > tol)
    result(false, `${label(e)}: ${q.NetVolume != null ? 'NetVolume' : 'GrossVolume'} ${fmt(v)} ` +
      `against the mesh's ${fmt(m.volume)} (${(rel * 100).toFixed(3)} %, tolerance ` +
      `${(tol * 100).toFixed(2)} %)`);
  else netCompared++;
}
result(true, `${netCompared} bodies' volumes as written agree with their meshes within ${NET_TOL * 100} %`);

if (geom.analysisItems) result(true, `${geom.analysisItems} analysis members and nodes read`);

const meshed = elements.filter((e) => e.mesh).length;
process.stdout.write(`${file}: ${elements.length} products, ${meshed} meshed by web-ifc ${geom.webIfc}\n`);
process.stdout.write(`${passed} passed, ${failed} failed\n`);
process.exit(failed ? 1 : 0);
