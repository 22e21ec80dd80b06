#!/usr/bin/env node
// The profile Position fill-in of the viewer's loading (src/profile_positions.js) on small
// STEP texts: which profiles get the added placement, and that nothing else changes.
//   node profile-positions-test.mjs
import { withProfilePositions } from './src/profile_positions.js';

const step = (data) => `ISO-10303-21;\nHEADER;\nFILE_NAME('a;#1=b','',(''),(''),'','','');\nENDSEC;\nDATA;\n${data}ENDSEC;\nEND-ISO-10303-21;\n`;
const run = (text) => new TextDecoder().decode(withProfilePositions(new TextEncoder().encode(text)));
const added = (max) => `#${max + 1}=IFCCARTESIANPOINT((0.,0.));\n#${max + 2}=IFCAXIS2PLACEMENT2D(#${max + 1},$);\n`;

const cases = [
  ['rectangle without a Position', "#7=IFCRECTANGLEPROFILEDEF(.AREA.,'1,300,700',$,300.,700.);\n",
    "#7=IFCRECTANGLEPROFILEDEF(.AREA.,'1,300,700',#9,300.,700.);\n" + added(7)],
  ['I-shape and circle without, highest id first', "#40=IFCISHAPEPROFILEDEF(.AREA.,$,$,1.,2.,3.,4.,$,$,$);\n#3=IFCCIRCLEPROFILEDEF(.AREA.,'c',$,5.);\n",
    "#40=IFCISHAPEPROFILEDEF(.AREA.,$,#42,1.,2.,3.,4.,$,$,$);\n#3=IFCCIRCLEPROFILEDEF(.AREA.,'c',#42,5.);\n" + added(40)],
  ['a name holding quotes, commas and $', "#5=IFCRECTANGLEPROFILEDEF(.AREA.,'it''s ,$, ; #9=x',$,1.,2.);\n",
    "#5=IFCRECTANGLEPROFILEDEF(.AREA.,'it''s ,$, ; #9=x',#7,1.,2.);\n" + added(5)],
  ['a profile with its Position', "#2=IFCAXIS2PLACEMENT2D(#1,$);\n#3=IFCRECTANGLEPROFILEDEF(.AREA.,'r',#2,1.,2.);\n", null],
  ['an arbitrary profile (no Position attribute)', "#3=IFCARBITRARYCLOSEDPROFILEDEF(.AREA.,$,#2);\n", null],
  ['profile text inside a string', "#3=IFCBEAM('g',$,'x; #4=IFCRECTANGLEPROFILEDEF(.AREA.,$,$,1.,2.);',$,$,$,$,$,$);\n", null],
];
let failed = 0;
for (const [what, data, want] of cases) {
  const got = run(step(data));
  const ok = got === step(want ?? data);
  if (!ok) failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} profile positions: ${what}${ok ? '' : `\n${got}`}`);
}
process.exit(failed ? 1 : 0);
