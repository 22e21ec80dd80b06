// Bundles the viewer into OUT: index.html, viewer.css, viewer.js (three.js and web-ifc
// inside) and web-ifc.wasm, so it runs offline from any static server.
//   node build.mjs OUT        (viewer/build.sh BUILD_DIR puts it in BUILD_DIR/viewer)
import * as esbuild from 'esbuild';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
if (!process.argv[2]) {
  console.error('usage: node build.mjs OUT');
  process.exit(2);
}
const out = path.resolve(process.argv[2]);
fs.mkdirSync(out, { recursive: true });

await esbuild.build({
  entryPoints: [path.join(here, 'src/main.js')],
  bundle: true,
  format: 'iife',
  platform: 'browser',
  target: 'es2020',
  minify: true,
  outfile: path.join(out, 'viewer.js'),
  // web-ifc reaches for Node modules only when it runs under Node
  external: ['fs', 'path', 'url', 'module', 'worker_threads', 'crypto'],
  logLevel: 'warning',
});
for (const f of ['index.html', 'viewer.css']) fs.copyFileSync(path.join(here, f), path.join(out, f));
fs.copyFileSync(path.join(here, 'node_modules/web-ifc/web-ifc.wasm'), path.join(out, 'web-ifc.wasm'));
console.log(`viewer built in ${out}`);
