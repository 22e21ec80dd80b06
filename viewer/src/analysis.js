// The structural analysis model of a file, drawn instead of the bodies on request: curve
// members as lines, the outlines of surface members as fainter lines, nodes as points and
// the supported nodes as larger red points. web-ifc does not mesh topology, so the items
// are read from the file's lines and placed in web-ifc's frame (metres, Y up) by hand.

import * as THREE from 'three';
import * as WebIFC from 'web-ifc';

const ARC_STEPS = 24;
const COLOURS = { curve: 0x1f5fa8, surface: 0x7a8a99, node: 0x222222, support: 0xd03020 };
const PREFIX = { EXA: 1e18, PETA: 1e15, TERA: 1e12, GIGA: 1e9, MEGA: 1e6, KILO: 1e3, HECTO: 1e2,
  DECA: 1e1, DECI: 1e-1, CENTI: 1e-2, MILLI: 1e-3, MICRO: 1e-6, NANO: 1e-9 };

const ITEMS = new Set([WebIFC.IFCSTRUCTURALCURVEMEMBER, WebIFC.IFCSTRUCTURALSURFACEMEMBER,
  WebIFC.IFCSTRUCTURALPOINTCONNECTION]);
/// The items of the analysis model, which are no bodies.
export const isAnalysisItem = (type) => ITEMS.has(type);

const unwrap = (v) => (v && typeof v === 'object' && 'value' in v ? v.value : v ?? null);
const isTrue = (v) => { v = unwrap(v); return v === true || v === 'T' || v === '.T.'; };

// The file's length unit in metres, as web-ifc scales it.
function lengthScale(ifc, modelID, line) {
  const projects = ifc.GetLineIDsWithType(modelID, WebIFC.IFCPROJECT);
  if (!projects.size()) return 1;
  const units = line(unwrap(line(projects.get(0)).UnitsInContext));
  for (const u of units?.Units || []) {
    const unit = line(unwrap(u));
    if (unwrap(unit?.UnitType) !== 'LENGTHUNIT') continue;
    if (ifc.GetLineType(modelID, unit.expressID) !== WebIFC.IFCSIUNIT) return 1;
    return PREFIX[unwrap(unit.Prefix)] ?? 1;
  }
  return 1;
}

export class AnalysisView {
  /// `onChange` redraws; `bodies()` is the group of the bodies the view stands in for.
  constructor(scene, onChange, bodies) {
    Object.assign(this, { scene, onChange, bodies, group: null, shown: false,
      counts: { curves: 0, surfaces: 0, nodes: 0, supports: 0 } });
    const section = document.createElement('section');
    const label = document.createElement('label');
    this.box = document.createElement('input');
    this.box.type = 'checkbox';
    this.box.id = 'analysis';
    this.box.disabled = true;
    this.box.addEventListener('change', () => this.show(this.box.checked));
    label.append(this.box, ' Analysis model (lines and nodes) instead of the bodies');
    this.note = document.createElement('p');
    this.note.className = 'count';
    section.append(label, this.note);
    document.getElementById('panel')?.insertBefore(section, document.getElementById('picked')?.closest('section') ?? null);
  }

  clear() {
    this.source = null;
    if (this.group) {
      this.scene.remove(this.group);
      this.group.traverse((o) => { o.geometry?.dispose(); o.material?.dispose(); });
    }
    this.group = null;
    this.shown = false;
    this.counts = { curves: 0, surfaces: 0, nodes: 0, supports: 0 };
    this.box.checked = false;
    this.box.disabled = true;
    this.note.textContent = '';
  }

  /// Offers the toggle when `modelID` holds an analysis model, which is read only when first
  /// shown: reading it line by line costs seconds on a large model that may never need it.
  prepare(ifc, modelID) {
    this.clear();
    const any = [WebIFC.IFCSTRUCTURALCURVEMEMBER, WebIFC.IFCSTRUCTURALSURFACEMEMBER,
      WebIFC.IFCSTRUCTURALPOINTCONNECTION].some((t) => ifc.GetLineIDsWithType(modelID, t).size() > 0);
    if (!any) return;
    this.source = { ifc, modelID };
    this.box.disabled = false;
    this.note.textContent = 'read when first shown';
  }

  /// Reads the analysis model of `modelID`; the toggle stays off when the file has none.
  load(ifc, modelID) {
    const lines = new Map();
    const line = (id) => {
      if (!id) return null;
      if (!lines.has(id)) lines.set(id, ifc.GetLine(modelID, id));
      return lines.get(id);
    };
    const ids = (type) => {
      const v = ifc.GetLineIDsWithType(modelID, type);
      const out = [];
      for (let i = 0; i < v.size(); i++) out.push(v.get(i));
      return out;
    };
    const curves = ids(WebIFC.IFCSTRUCTURALCURVEMEMBER);
    const surfaces = ids(WebIFC.IFCSTRUCTURALSURFACEMEMBER);
    const nodes = ids(WebIFC.IFCSTRUCTURALPOINTCONNECTION);
    if (!curves.length && !surfaces.length && !nodes.length) return;

    const scale = lengthScale(ifc, modelID, line);
    const placements = new Map();
    const placementOf = (id) => {
      if (!id) return new THREE.Matrix4();
      if (placements.has(id)) return placements.get(id);
      const p = line(id);
      const m = placementOf(unwrap(p.PlacementRelTo)).clone().multiply(axisMatrix(unwrap(p.RelativePlacement)));
      placements.set(id, m);
      return m;
    };
    const triple = (values) => {
      const v = values.map(unwrap);
      return new THREE.Vector3(v[0], v[1], v[2] ?? 0);
    };
    const vector = (id, fallback) => (id ? triple(line(id).DirectionRatios) : fallback);
    const pointOf = (id) => triple(line(id).Coordinates);
    function axisMatrix(id) {
      const a = line(id);
      const z = vector(unwrap(a.Axis), new THREE.Vector3(0, 0, 1)).normalize();
      const rx = vector(unwrap(a.RefDirection), new THREE.Vector3(1, 0, 0));
      const x = rx.sub(z.clone().multiplyScalar(rx.dot(z))).normalize();
      const y = z.clone().cross(x);
      return new THREE.Matrix4().makeBasis(x, y, z).setPosition(pointOf(unwrap(a.Location)));
    }
    // File coordinates to web-ifc's: metres, (x, y, z) -> (x, z, -y).
    const toView = new THREE.Matrix4().set(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1)
      .multiply(new THREE.Matrix4().makeScale(scale, scale, scale));
    const vertex = (id) => pointOf(unwrap(line(id).VertexGeometry));
    const representation = (item) => {
      const shape = line(unwrap(item.Representation));
      const rep = shape && line(unwrap(shape.Representations?.[0]));
      return (rep?.Items || []).map((i) => unwrap(i));
    };

    // An edge as segments (pairs of points) in the item's own coordinates.
    const edgeSegments = (id, out) => {
      const e = line(id);
      const a = vertex(unwrap(e.EdgeStart)), b = vertex(unwrap(e.EdgeEnd));
      const curve = line(unwrap(e.EdgeGeometry));
      if (!curve || ifc.GetLineType(modelID, curve.expressID) !== WebIFC.IFCCIRCLE) {
        out.push(a, b);
        return;
      }
      // A circle about the vertical through its centre, counter-clockwise where SameSense.
      const c = pointOf(unwrap(line(unwrap(curve.Position)).Location));
      const a1 = Math.atan2(a.y - c.y, a.x - c.x), a2 = Math.atan2(b.y - c.y, b.x - c.x);
      const r = Math.hypot(a.x - c.x, a.y - c.y);
      let sweep = a2 - a1;
      if (isTrue(e.SameSense)) { while (sweep <= 0) sweep += 2 * Math.PI; }
      else { while (sweep >= 0) sweep -= 2 * Math.PI; }
      let prev = a;
      for (let k = 1; k <= ARC_STEPS; k++) {
        const t = k / ARC_STEPS, angle = a1 + sweep * t;
        const p = k === ARC_STEPS ? b
          : new THREE.Vector3(c.x + r * Math.cos(angle), c.y + r * Math.sin(angle), a.z + (b.z - a.z) * t);
        out.push(prev, p);
        prev = p;
      }
    };
    const faceSegments = (id, out) => {
      for (const bound of line(id).Bounds || [])
        for (const oe of line(unwrap(line(unwrap(bound)).Bound))?.EdgeList || [])
          edgeSegments(unwrap(line(unwrap(oe)).EdgeElement), out);
    };
    const collect = (items, segmentsOf) => {
      const out = [];
      for (const id of items) {
        const item = line(id);
        const m = toView.clone().multiply(placementOf(unwrap(item.ObjectPlacement)));
        const own = [];
        for (const r of representation(item)) segmentsOf(r, own);
        for (const p of own) out.push(p.clone().applyMatrix4(m));
      }
      return out;
    };
    const segments = (points, colour) => new THREE.LineSegments(
      new THREE.BufferGeometry().setFromPoints(points), new THREE.LineBasicMaterial({ color: colour }));

    const group = new THREE.Group();
    group.add(segments(collect(curves, edgeSegments), COLOURS.curve));
    group.add(segments(collect(surfaces, faceSegments), COLOURS.surface));
    const free = [], held = [];
    for (const id of nodes) {
      const n = line(id);
      const m = toView.clone().multiply(placementOf(unwrap(n.ObjectPlacement)));
      for (const r of representation(n)) (unwrap(n.AppliedCondition) ? held : free).push(vertex(r).applyMatrix4(m));
    }
    const points = (ps, colour, size) => new THREE.Points(new THREE.BufferGeometry().setFromPoints(ps),
      new THREE.PointsMaterial({ color: colour, size, sizeAttenuation: false }));
    group.add(points(free, COLOURS.node, 4));
    group.add(points(held, COLOURS.support, 9));
    group.visible = false;
    this.scene.add(group);
    this.group = group;
    this.counts = { curves: curves.length, surfaces: surfaces.length, nodes: nodes.length, supports: held.length };
    this.box.disabled = false;
    this.note.textContent = `${curves.length} curve and ${surfaces.length} surface members, ` +
      `${nodes.length} nodes (${held.length} supported)`;
  }

  /// Shows the analysis model instead of the bodies, or the bodies again.
  show(on) {
    if (on && !this.group && this.source) this.load(this.source.ifc, this.source.modelID);
    if (!this.group) on = false;
    this.shown = on;
    this.box.checked = on;
    if (this.group) this.group.visible = on;
    const bodies = this.bodies();
    if (bodies) bodies.visible = !on;
    this.onChange();
  }

  /// What the browser test reads: counts and the box of what is drawn.
  get state() {
    const box = this.group ? new THREE.Box3().setFromObject(this.group) : new THREE.Box3();
    const bodies = this.bodies();
    const bodyBox = bodies ? new THREE.Box3().setFromObject(bodies) : new THREE.Box3();
    const lines = this.group ? this.group.children[0].geometry.attributes.position.count / 2 : 0;
    return { available: !!(this.group || this.source), shown: this.shown, bodiesVisible: bodies ? bodies.visible : false,
      ...this.counts, curveSegments: lines, box: box.isEmpty() ? null : [box.min.toArray(), box.max.toArray()],
      bodyBox: bodyBox.isEmpty() ? null : [bodyBox.min.toArray(), bodyBox.max.toArray()] };
  }
}
