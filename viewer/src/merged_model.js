// The meshes of a model merged into one buffer per storey and material: a tower of a
// hundred thousand elements draws in a few hundred calls instead of one per piece. Each
// buffer keeps, in order, the first triangle of every piece and the element it belongs
// to, so a ray hit finds its element and an element's triangles can be drawn again on
// their own (the highlight) without copying them.

import * as THREE from 'three';

// A growable run of numbers: pieces are appended while the file is meshed.
class Run {
  constructor(Type, size = 1024) { this.Type = Type; this.data = new Type(size); this.length = 0; }
  reserve(n) {
    if (this.length + n <= this.data.length) return;
    let size = this.data.length * 2;
    while (size < this.length + n) size *= 2;
    const data = new this.Type(size);
    data.set(this.data.subarray(0, this.length));
    this.data = data;
  }
  push(v) { this.reserve(1); this.data[this.length++] = v; }
  done() { return this.data.slice(0, this.length); }
}

// One buffer: the pieces of one storey in one material.
class Batch {
  constructor(material) {
    this.material = material;
    this.vertices = new Run(Float32Array, 6 * 1024); // position, normal
    this.indices = new Run(Uint32Array);
    this.firstTriangle = new Run(Uint32Array, 64); // of each piece
    this.owner = new Run(Uint32Array, 64);         // element of each piece
    this.mesh = null;
    this.overlay = null; // see MergedModel.overlayOf
  }

  // Appends a piece (web-ifc's interleaved vertices and its indices) placed by matrix
  // (column-major 4x4); returns its first triangle and triangle count.
  add(expressID, vertices, indices, matrix) {
    const base = this.vertices.length / 6;
    const first = this.indices.length / 3;
    const m = matrix;
    // normals turn with the inverse transpose of the linear part, which is the part itself
    // for placements (rotations); computed anyway so a scaled placement still lights right
    const n = new THREE.Matrix3().setFromMatrix4(new THREE.Matrix4().fromArray(m)).invert().transpose().elements;
    this.vertices.reserve(vertices.length);
    const out = this.vertices.data;
    let o = this.vertices.length;
    for (let i = 0; i < vertices.length; i += 6) {
      const x = vertices[i], y = vertices[i + 1], z = vertices[i + 2];
      out[o++] = m[0] * x + m[4] * y + m[8] * z + m[12];
      out[o++] = m[1] * x + m[5] * y + m[9] * z + m[13];
      out[o++] = m[2] * x + m[6] * y + m[10] * z + m[14];
      const a = vertices[i + 3], b = vertices[i + 4], c = vertices[i + 5];
      const nx = n[0] * a + n[3] * b + n[6] * c, ny = n[1] * a + n[4] * b + n[7] * c,
        nz = n[2] * a + n[5] * b + n[8] * c;
      const len = Math.hypot(nx, ny, nz) || 1;
      out[o++] = nx / len;
      out[o++] = ny / len;
      out[o++] = nz / len;
    }
    this.vertices.length = o;
    this.indices.reserve(indices.length);
    const idx = this.indices.data;
    let k = this.indices.length;
    for (let i = 0; i < indices.length; i++) idx[k++] = indices[i] + base;
    this.indices.length = k;
    this.firstTriangle.push(first);
    this.owner.push(expressID);
    return [first, indices.length / 3];
  }

  build() {
    const buf = new THREE.InterleavedBuffer(this.vertices.done(), 6);
    const geom = new THREE.BufferGeometry();
    geom.setAttribute('position', new THREE.InterleavedBufferAttribute(buf, 3, 0));
    geom.setAttribute('normal', new THREE.InterleavedBufferAttribute(buf, 3, 3));
    geom.setIndex(new THREE.BufferAttribute(this.indices.done(), 1));
    geom.computeBoundingSphere();
    geom.computeBoundingBox();
    this.firstTriangle = this.firstTriangle.done();
    this.owner = this.owner.done();
    this.vertices = this.indices = null;
    this.mesh = new THREE.Mesh(geom, this.material);
    this.mesh.matrixAutoUpdate = false;
    this.mesh.userData.batch = this;
    return this.mesh;
  }

  // The element whose piece holds triangle t.
  ownerOf(t) {
    const first = this.firstTriangle;
    let lo = 0, hi = first.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (first[mid] <= t) lo = mid; else hi = mid - 1;
    }
    return this.owner[lo];
  }
}

/// Collects the pieces of a model by storey group and material, then builds one mesh per
/// pair. Elements map to their pieces: [batch, first triangle, triangle count].
export class MergedModel {
  constructor() {
    this.batches = new Map(); // group -> Map(material -> Batch)
    this.pieces = new Map();  // expressID -> [[batch, first, count]]
  }

  add(group, material, expressID, vertices, indices, matrix) {
    let inGroup = this.batches.get(group);
    if (!inGroup) this.batches.set(group, inGroup = new Map());
    let batch = inGroup.get(material);
    if (!batch) inGroup.set(material, batch = new Batch(material));
    const [first, count] = batch.add(expressID, vertices, indices, matrix);
    let pieces = this.pieces.get(expressID);
    if (!pieces) this.pieces.set(expressID, pieces = []);
    pieces.push([batch, first, count]);
  }

  /// Builds the meshes into their groups.
  build() {
    for (const [group, inGroup] of this.batches)
      for (const batch of inGroup.values()) group.add(batch.build());
  }

  /// The element a raycaster hit on one of the built meshes.
  static elementOf(hit) {
    const batch = hit.object.userData.batch;
    return batch ? batch.ownerOf(hit.faceIndex) : null;
  }

  /// The bounding box of an element's pieces, or null when it has none.
  boxOf(expressID) {
    const pieces = this.pieces.get(expressID);
    if (!pieces) return null;
    const box = new THREE.Box3();
    const p = new THREE.Vector3();
    for (const [batch, first, count] of pieces) {
      const geom = batch.mesh.geometry;
      const pos = geom.attributes.position, idx = geom.index.array;
      for (let i = first * 3; i < (first + count) * 3; i++) box.expandByPoint(p.fromBufferAttribute(pos, idx[i]));
    }
    return box;
  }

  /// Meshes that draw an element's pieces again in material, sharing the buffers: one
  /// per batch, kept for the next element (an element's pieces in a batch are adjacent).
  overlayOf(expressID, material) {
    const ranges = new Map(); // batch -> [first, end]
    for (const [batch, first, count] of this.pieces.get(expressID) || []) {
      const r = ranges.get(batch);
      if (r) { r[0] = Math.min(r[0], first); r[1] = Math.max(r[1], first + count); }
      else ranges.set(batch, [first, first + count]);
    }
    return [...ranges].map(([batch, [first, end]]) => {
      if (!batch.overlay) {
        const src = batch.mesh.geometry;
        const geom = new THREE.BufferGeometry();
        for (const name of ['position', 'normal']) geom.setAttribute(name, src.attributes[name]);
        geom.setIndex(src.index);
        geom.boundingSphere = src.boundingSphere;
        geom.boundingBox = src.boundingBox;
        const mat = batch.material.polygonOffset ? Object.assign(material.clone(),
          { polygonOffset: true, polygonOffsetFactor: batch.material.polygonOffsetFactor,
            polygonOffsetUnits: batch.material.polygonOffsetUnits }) : material;
        batch.overlay = new THREE.Mesh(geom, mat);
        batch.overlay.matrixAutoUpdate = false;
        batch.overlay.renderOrder = 1;
      }
      batch.overlay.geometry.setDrawRange(first * 3, (end - first) * 3);
      return { mesh: batch.overlay, parent: batch.mesh.parent };
    });
  }
}
