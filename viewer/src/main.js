// An offline viewer for IFC files: web-ifc meshes the file, three.js draws it.
// The file comes from the picker or from the page address (?file=NAME, fetched next to
// the page). window.viewer exposes the loaded state to scripts (the browser test).

import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import * as WebIFC from 'web-ifc';
import { AnalysisView, isAnalysisItem } from './analysis.js';
import { MergedModel } from './merged_model.js';
import { withProfilePositions } from './profile_positions.js';

const view = document.getElementById('view');
const status = document.getElementById('status');
const storeyList = document.getElementById('storeys');
const picked = document.getElementById('picked');

const renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
renderer.setPixelRatio(window.devicePixelRatio);
view.appendChild(renderer.domElement);
const scene = new THREE.Scene();
scene.background = new THREE.Color(0xe8edf2);
const camera = new THREE.PerspectiveCamera(45, 1, 0.1, 10000);
camera.position.set(30, 30, 30);
const controls = new OrbitControls(camera, renderer.domElement);
controls.enableDamping = false;
scene.add(new THREE.HemisphereLight(0xffffff, 0x556677, 1.3));
const sun = new THREE.DirectionalLight(0xffffff, 1.4);
sun.position.set(1, 2, 1.5);
scene.add(sun);

function resize() {
  const w = view.clientWidth, h = view.clientHeight;
  renderer.setSize(w, h);
  camera.aspect = w / Math.max(h, 1);
  camera.updateProjectionMatrix();
  render();
}
function render() { renderer.render(scene, camera); }
controls.addEventListener('change', render);
window.addEventListener('resize', resize);

const ifc = new WebIFC.IfcAPI();
// the .wasm sits beside the page
ifc.SetWasmPath('./');
const ready = ifc.Init(undefined, true);
const analysis = new AnalysisView(scene, render, () => state.model);

// What is loaded: one three.js group per storey (plus one for elements in no storey).
const state = {
  loaded: false, loads: 0, error: null, file: null, modelID: -1, model: null,
  elements: new Map(), // expressID -> its pieces in the merged buffers
  merged: null,        // MergedModel
  storeys: [],         // {expressID, name, elevation, group, elements}
  picked: null,
  timings: null,       // seconds spent in each step of the last load
};
window.viewer = {
  get loaded() { return state.loaded; },
  /// models loaded so far, to wait for the next one
  get loads() { return state.loads; },
  get error() { return state.error; },
  get elementCount() { return state.elements.size; },
  get storeys() {
    return state.storeys.map((s) => ({ name: s.name, elevation: s.elevation, elements: s.elements,
      visible: s.group.visible }));
  },
  get picked() { return state.picked; },
  get timings() { return state.timings; },
  /// the name of the storey an element is listed under
  storeyOf(expressID) {
    const s = state.storeys.find((st) => st.ids.has(expressID));
    return s ? s.name : null;
  },
  setStoreyVisible,
  pickAt,
  /// the canvas point (in CSS pixels from its top left) of an element's centre
  screenPointOf(expressID) {
    const box = state.merged && state.merged.boxOf(expressID);
    if (!box) return null;
    const p = box.getCenter(new THREE.Vector3()).project(camera);
    return { x: (p.x + 1) / 2 * view.clientWidth, y: (1 - p.y) / 2 * view.clientHeight };
  },
  get elementIds() { return [...state.elements.keys()]; },
  get analysis() { return analysis.state; },
  showAnalysis(on) { analysis.show(on); },
};

// Colours of the element kinds, for files that carry no styles of their own.
const KIND_COLOURS = new Map([
  [WebIFC.IFCBEAM, 0x4f7fb0], [WebIFC.IFCCOLUMN, 0x7a5a9c], [WebIFC.IFCMEMBER, 0xb84a3a],
  [WebIFC.IFCWALL, 0xb9b2a3], [WebIFC.IFCWALLSTANDARDCASE, 0xb9b2a3], [WebIFC.IFCSLAB, 0xd9d6cc],
  [WebIFC.IFCVIRTUALELEMENT, 0x7fbf7f],
]);

const unwrap = (v) => (v && typeof v === 'object' && 'value' in v ? v.value : v ?? null);

function setStatus(text, error = false) {
  status.textContent = text;
  status.classList.toggle('error', error);
}

function clearModel() {
  if (state.model) {
    scene.remove(state.model);
    state.model.traverse((o) => { if (o.isMesh) { o.geometry.dispose(); o.material.dispose(); } });
  }
  analysis.clear();
  if (state.modelID >= 0) ifc.CloseModel(state.modelID);
  Object.assign(state, { loaded: false, error: null, model: null, modelID: -1, picked: null,
    merged: null });
  overlay = [];
  state.elements = new Map();
  state.storeys = [];
  storeyList.replaceChildren();
  showPicked(null);
}

// Which storey holds each element: containment, and for the parts of an assembly (or of
// any aggregate) the storey of the whole.
function storeyOfElements(modelID) {
  const of = new Map();
  const rels = ifc.GetLineIDsWithType(modelID, WebIFC.IFCRELCONTAINEDINSPATIALSTRUCTURE);
  for (let i = 0; i < rels.size(); i++) {
    const rel = ifc.GetLine(modelID, rels.get(i));
    const storey = unwrap(rel.RelatingStructure);
    for (const e of rel.RelatedElements || []) of.set(unwrap(e), storey);
  }
  const aggs = ifc.GetLineIDsWithType(modelID, WebIFC.IFCRELAGGREGATES);
  const parts = [];
  for (let i = 0; i < aggs.size(); i++) {
    const rel = ifc.GetLine(modelID, aggs.get(i));
    parts.push([unwrap(rel.RelatingObject), (rel.RelatedObjects || []).map(unwrap)]);
  }
  // aggregates nest: repeat until nothing changes
  for (let changed = true; changed;) {
    changed = false;
    for (const [whole, ps] of parts)
      if (of.has(whole))
        for (const p of ps) if (!of.has(p)) { of.set(p, of.get(whole)); changed = true; }
  }
  return of;
}

function stopwatch() {
  let last = performance.now();
  const laps = {};
  return { laps, lap(what) { const now = performance.now(); laps[what] = (now - last) / 1000; last = now; } };
}

async function load(name, bytes) {
  await ready;
  clearModel();
  state.file = name;
  setStatus(`Loading ${name} ...`);
  const clock = stopwatch();
  const patched = withProfilePositions(bytes);
  clock.lap('patch');
  const modelID = ifc.OpenModel(patched, { COORDINATE_TO_ORIGIN: false, CIRCLE_SEGMENTS: 32 });
  if (modelID < 0) throw new Error(`${name} is not an IFC file web-ifc can read`);
  state.modelID = modelID;

  const storeyIds = ifc.GetLineIDsWithType(modelID, WebIFC.IFCBUILDINGSTOREY);
  const byId = new Map();
  const model = new THREE.Group();
  for (let i = 0; i < storeyIds.size(); i++) {
    const line = ifc.GetLine(modelID, storeyIds.get(i));
    const s = { expressID: line.expressID, name: unwrap(line.Name) || `#${line.expressID}`,
      elevation: Number(unwrap(line.Elevation) ?? 0), group: new THREE.Group(), elements: 0,
      ids: new Set() };
    byId.set(s.expressID, s);
    state.storeys.push(s);
  }
  const loose = { expressID: 0, name: '(no storey)', elevation: -Infinity, group: new THREE.Group(),
    elements: 0, ids: new Set() };
  const storeyOf = storeyOfElements(modelID);
  clock.lap('open');

  const merged = new MergedModel();
  const materials = new Map(); // one per colour: batches of the same look share it
  // The elements but their openings, as web-ifc streams by default, and not the analysis
  // model's items: web-ifc would mesh their faces, which that view draws itself as lines, at a
  // cost that grows with the model.
  const bodyTypes = ifc.GetAllTypesOfModel(modelID).map((t) => t.typeID)
    .filter((t) => ifc.IsIfcElement(t) && t !== WebIFC.IFCOPENINGELEMENT && !isAnalysisItem(t));
  ifc.StreamAllMeshesWithTypes(modelID, bodyTypes, (flat) => {
    const storey = byId.get(storeyOf.get(flat.expressID)) || loose;
    const kindColour = KIND_COLOURS.get(ifc.GetLineType(modelID, flat.expressID));
    let pieces = 0;
    for (let i = 0; i < flat.geometries.size(); i++) {
      const pg = flat.geometries.get(i);
      const g = ifc.GetGeometry(modelID, pg.geometryExpressID);
      // views of web-ifc's memory, copied into the merged buffers before the geometry is freed
      const heap = ifc.wasmModule;
      const v = heap.HEAPF32.subarray(g.GetVertexData() / 4, g.GetVertexData() / 4 + g.GetVertexDataSize());
      const idx = heap.HEAPU32.subarray(g.GetIndexData() / 4, g.GetIndexData() / 4 + g.GetIndexDataSize());
      if (!idx.length) { g.delete?.(); continue; }
      const c = pg.color;
      const colour = pg.hasColor || kindColour === undefined ? new THREE.Color(c.x, c.y, c.z)
        : new THREE.Color(kindColour);
      // slab tops meet the beam tops: push slabs back so the beams show
      const pushBack = kindColour === KIND_COLOURS.get(WebIFC.IFCSLAB);
      const key = `${colour.getHexString()} ${c.w} ${pushBack}`;
      let mat = materials.get(key);
      if (!mat) {
        mat = new THREE.MeshLambertMaterial({ color: colour,
          transparent: c.w < 1, opacity: c.w, side: THREE.DoubleSide });
        if (pushBack) Object.assign(mat, { polygonOffset: true, polygonOffsetFactor: 1, polygonOffsetUnits: 1 });
        materials.set(key, mat);
      }
      merged.add(storey.group, mat, flat.expressID, v, idx, pg.flatTransformation);
      g.delete?.();
      pieces++;
    }
    if (pieces) {
      storey.elements++;
      storey.ids.add(flat.expressID);
    }
  });
  clock.lap('mesh');
  merged.build();
  clock.lap('merge');
  state.merged = merged;
  state.elements = merged.pieces;

  if (loose.elements) state.storeys.push(loose);
  state.storeys.sort((a, b) => b.elevation - a.elevation);
  for (const s of state.storeys) model.add(s.group);
  scene.add(model);
  state.model = model;
  analysis.prepare(ifc, modelID);
  model.updateMatrixWorld(true);
  showStoreys();
  frame(model);
  clock.lap('draw');
  state.timings = clock.laps;
  state.loaded = true;
  state.loads++;
  setStatus(`${name}: ${state.elements.size} elements in ${state.storeys.length} storeys.`);
}

function showStoreys() {
  for (const s of state.storeys) {
    const li = document.createElement('li');
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.checked = true;
    box.dataset.storey = s.name;
    box.addEventListener('change', () => setStoreyVisible(s.name, box.checked));
    const label = document.createElement('label');
    const elev = Number.isFinite(s.elevation) ? ` @ ${s.elevation}` : '';
    label.append(box, ` ${s.name}${elev} `);
    const count = document.createElement('span');
    count.className = 'count';
    count.textContent = `(${s.elements})`;
    label.append(count);
    li.append(label);
    storeyList.append(li);
  }
}

function setStoreyVisible(name, visible) {
  for (const s of state.storeys) if (s.name === name) s.group.visible = visible;
  for (const box of storeyList.querySelectorAll('input'))
    if (box.dataset.storey === name) box.checked = visible;
  render();
}

// Looks at the whole model from the south-east, above.
function frame(object) {
  const box = new THREE.Box3().setFromObject(object);
  if (box.isEmpty()) { render(); return; }
  const centre = box.getCenter(new THREE.Vector3());
  const size = box.getSize(new THREE.Vector3()).length() || 1;
  camera.near = size / 1000;
  camera.far = size * 100;
  camera.position.copy(centre).add(new THREE.Vector3(0.8, 0.6, 0.9).multiplyScalar(size * 0.9));
  camera.updateProjectionMatrix();
  controls.target.copy(centre);
  controls.update();
  render();
}

const highlight = new THREE.MeshLambertMaterial({ color: 0xffa500, emissive: 0x663300, side: THREE.DoubleSide });
let overlay = []; // the picked element drawn again in the highlight

function pickAt(x, y) {
  const ray = new THREE.Raycaster();
  ray.setFromCamera(new THREE.Vector2(x / view.clientWidth * 2 - 1, 1 - y / view.clientHeight * 2), camera);
  const visible = [];
  // the analysis model stands in for the bodies: nothing to pick
  if (state.model && !state.model.visible) { select(null); return null; }
  for (const s of state.storeys)
    if (s.group.visible) for (const o of s.group.children) if (o.userData.batch) visible.push(o);
  const hit = ray.intersectObjects(visible, false)[0];
  select(hit ? MergedModel.elementOf(hit) : null);
  return state.picked;
}

function select(expressID) {
  // the overlays share their batch's buffers: taken out, not disposed
  for (const { mesh, parent } of overlay) parent.remove(mesh);
  overlay = [];
  if (expressID == null) {
    state.picked = null;
    showPicked(null);
    render();
    return;
  }
  overlay = state.merged.overlayOf(expressID, highlight);
  for (const { mesh, parent } of overlay) parent.add(mesh);
  const line = ifc.GetLine(state.modelID, expressID);
  state.picked = {
    expressID,
    type: ifc.GetNameFromTypeCode(ifc.GetLineType(state.modelID, expressID)),
    Name: unwrap(line.Name),
    Description: unwrap(line.Description),
    GlobalId: unwrap(line.GlobalId),
  };
  showPicked(state.picked);
  render();
}

function showPicked(p) {
  picked.replaceChildren();
  const row = (k, v) => {
    const dt = document.createElement('dt');
    dt.textContent = k;
    const dd = document.createElement('dd');
    dd.textContent = v ?? '-';
    dd.dataset.field = k;
    picked.append(dt, dd);
  };
  if (!p) {
    const dt = document.createElement('dt');
    dt.textContent = 'Click an element';
    picked.append(dt);
    return;
  }
  row('Type', p.type);
  row('Name', p.Name);
  row('Description', p.Description);
  row('GlobalId', p.GlobalId);
}

// a click that did not drag the view picks
let down = null;
renderer.domElement.addEventListener('pointerdown', (e) => { down = [e.clientX, e.clientY]; });
renderer.domElement.addEventListener('pointerup', (e) => {
  if (!down || !state.loaded) return;
  if (Math.hypot(e.clientX - down[0], e.clientY - down[1]) > 4) return;
  const r = renderer.domElement.getBoundingClientRect();
  pickAt(e.clientX - r.left, e.clientY - r.top);
});

function failed(e) {
  state.error = String(e.message || e);
  setStatus(state.error, true);
}

document.getElementById('file').addEventListener('change', async (e) => {
  const f = e.target.files[0];
  if (!f) return;
  try {
    await load(f.name, new Uint8Array(await f.arrayBuffer()));
  } catch (err) { failed(err); }
});

resize();
const named = new URLSearchParams(location.search).get('file');
if (named) {
  fetch(named)
    .then((r) => {
      if (!r.ok) throw new Error(`${named}: ${r.status} ${r.statusText}`);
      return r.arrayBuffer();
    })
    .then((b) => load(named.split('/').pop(), new Uint8Array(b)))
    .catch(failed);
}
