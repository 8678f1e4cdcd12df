// Reads one NC program with gcode-toolpath and prints every move with the
// feed it runs at, one JSON document: {"moves":[{"motion":"G1","x":..,"y":..,
// "z":..,"f":..}, ...]}; f is the last F word read before or on the move's
// line (null before the first). Exit code 1 on a read error.
'use strict';
const fs = require('fs');
const Toolpath = require('gcode-toolpath');

const file = process.argv[2];
if (!file) {
  process.stderr.write('usage: node feed_moves.js PROGRAM\n');
  process.exit(2);
}
const moves = [];
let feed = null;
const toolpath = new Toolpath({
  position: { x: 0, y: 0, z: 0 },
  addLine: (modal, v1, v2) => {
    moves.push({ motion: modal.motion, x: v2.x, y: v2.y, z: v2.z, f: feed });
  },
  addArcCurve: (modal, v1, v2) => {
    moves.push({ motion: modal.motion, x: v2.x, y: v2.y, z: v2.z, f: feed });
  },
});
// The F word of a motion line holds for the move of that line.
for (const motion of ['G0', 'G1', 'G2', 'G3']) {
  const handler = toolpath.handlers[motion];
  toolpath.handlers[motion] = (params) => {
    if (params.F !== undefined) feed = params.F;
    handler(params);
  };
}
const text = fs.readFileSync(file, 'latin1');
toolpath.loadFromString(text, (err) => {
  if (err) {
    process.stderr.write(String(err) + '\n');
    process.exit(1);
  }
  process.stdout.write(JSON.stringify({ moves }) + '\n');
});
