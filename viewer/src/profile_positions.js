// web-ifc logs an error for every parameterized profile whose optional Position is
// omitted ($), and that error path grows with the number already seen: on a tower of
// 80,000 such profiles meshing takes ten times as long. Giving those profiles an explicit
// identity placement, which is what $ means, keeps web-ifc on its fast path. Only the
// Position attribute of these profiles changes; every express ID stays as it was and two
// entities are added above the highest one.

// The profiles whose third attribute is the optional Position.
const PARAMETERIZED = new Set(['RECTANGLE', 'ROUNDEDRECTANGLE', 'RECTANGLEHOLLOW', 'CIRCLE',
  'CIRCLEHOLLOW', 'ELLIPSE', 'ISHAPE', 'ASYMMETRICISHAPE', 'LSHAPE', 'TSHAPE', 'USHAPE',
  'CSHAPE', 'ZSHAPE', 'TRAPEZIUM'].map((n) => `IFC${n}PROFILEDEF(`));

const HASH = 0x23, EQ = 0x3d, LPAR = 0x28, COMMA = 0x2c, QUOTE = 0x27, DOLLAR = 0x24;
const SEMI = 0x3b, RPAR = 0x29;
const isDigit = (c) => c >= 0x30 && c <= 0x39;
const isName = (c) => (c >= 0x41 && c <= 0x5a) || isDigit(c) || c === 0x5f;

// Past one simple attribute (an enumeration, a string or $) starting at i; -1 for others.
function skipAttribute(b, i) {
  if (b[i] === QUOTE) {
    for (i++; i < b.length; i++)
      if (b[i] === QUOTE) {
        if (b[i + 1] !== QUOTE) return i + 1;
        i++;
      }
    return -1;
  }
  while (i < b.length && b[i] !== COMMA && b[i] !== RPAR && b[i] !== LPAR) i++;
  return b[i] === COMMA ? i : -1;
}

/// The STEP file's bytes with an explicit Position on each parameterized profile that
/// omits it; the same array when there is none.
export function withProfilePositions(bytes) {
  const b = bytes;
  const holes = []; // offsets of the $ to replace
  let maxId = 0;
  // entity by entity: '#id=NAME(' at the start, up to the ';' outside strings
  for (let i = 0; i < b.length;) {
    const c = b[i];
    if (c === QUOTE) { // strings may hold anything, ';' and '#' included
      for (i++; i < b.length; i++)
        if (b[i] === QUOTE) { if (b[i + 1] !== QUOTE) break; i++; }
      i++;
      continue;
    }
    if (c !== HASH || (i > 0 && b[i - 1] !== 0x0a && b[i - 1] !== SEMI && b[i - 1] !== 0x0d
      && b[i - 1] !== 0x20)) { i++; continue; }
    let j = i + 1, id = 0;
    while (j < b.length && isDigit(b[j])) id = id * 10 + (b[j++] - 0x30);
    while (b[j] === 0x20) j++;
    if (j === i + 1 || b[j] !== EQ) { i = j; continue; }
    if (id > maxId) maxId = id;
    j++;
    while (b[j] === 0x20) j++;
    const nameStart = j;
    while (j < b.length && isName(b[j])) j++;
    if (b[j] === LPAR && j - nameStart > 12 && b[j - 1] === 0x46 /* F */) {
      const name = String.fromCharCode(...b.subarray(nameStart, j + 1));
      if (PARAMETERIZED.has(name)) {
        let k = skipAttribute(b, j + 1);
        if (k >= 0 && b[k] === COMMA) k = skipAttribute(b, k + 1);
        if (k >= 0 && b[k] === COMMA && b[k + 1] === DOLLAR && b[k + 2] === COMMA) holes.push(k + 1);
      }
    }
    i = j;
  }
  if (!holes.length) return bytes;

  const end = lastIndexOf(b, 'ENDSEC;');
  if (end < 0) return bytes;
  const place = `#${maxId + 2}`;
  const enc = new TextEncoder();
  const ref = enc.encode(place);
  const extra = enc.encode(`#${maxId + 1}=IFCCARTESIANPOINT((0.,0.));\n` +
    `${place}=IFCAXIS2PLACEMENT2D(#${maxId + 1},$);\n`);
  const out = new Uint8Array(b.length + holes.length * (ref.length - 1) + extra.length);
  let from = 0, to = 0;
  const copy = (upTo) => { out.set(b.subarray(from, upTo), to); to += upTo - from; from = upTo; };
  for (const h of holes) {
    if (h > end) break;
    copy(h);
    out.set(ref, to);
    to += ref.length;
    from = h + 1;
  }
  copy(end);
  out.set(extra, to);
  to += extra.length;
  copy(b.length);
  return out.subarray(0, to);
}

function lastIndexOf(b, text) {
  const t = [...text].map((c) => c.charCodeAt(0));
  outer: for (let i = b.length - t.length; i >= 0; i--) {
    for (let k = 0; k < t.length; k++) if (b[i + k] !== t[k]) continue outer;
    return i;
  }
  return -1;
}
