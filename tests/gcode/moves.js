// Reads one NC program with gcode-toolpath as a control runs it and prints
// every move with the state it runs in, one JSON document:
// {"moves":[{"motion":"G1","tool":1,"x":..,"y":..,"z":..,"cx":..,"cy":..,
// "feed":..,"spindle":"M3"}, ...]} (cx, cy only for arcs; feed the modal F
// word, 0 before the first). Exit code 1 on a read error.
'use strict';
const fs = require('fs');
const Toolpath = require('gcode-toolpath');

const file = process.argv[2];
if (!file) {
  process.stderr.write('usage: node moves.js PROGRAM\n');
  process.exit(2);
}
const moves = [];
let feed = 0;
const toolpath = new Toolpath({
  position: { x: 0, y: 0, z: 0 },
  addLine: (modal, v1, v2) => {
    moves.push({ motion: modal.motion, tool: modal.tool, x: v2.x, y: v2.y, z: v2.z, feed, spindle: modal.spindle });
  },
  addArcCurve: (modal, v1, v2, v0) => {
    moves.push({
      motion: modal.motion, tool: modal.tool, x: v2.x, y: v2.y, z: v2.z, cx: v0.x, cy: v0.y, feed,
      spindle: modal.spindle,
    });
  },
});
// The F word is modal: taken from every word group that carries one (a
// motion, an M word or an F alone) before the group's move is made.
for (const name of Object.keys(toolpath.handlers)) {
  const handler = toolpath.handlers[name];
  toolpath.handlers[name] = (args) => {
    if (args && typeof args === 'object' && typeof args.F === 'number') feed = args.F;
    return handler(args);
  };
}
toolpath.handlers.F = (value) => {
  if (typeof value === 'number') feed = value;
};
const text = fs.readFileSync(file, 'latin1');
toolpath.loadFromString(text, (err) => {
  if (err) {
    process.stderr.write(String(err) + '\n');
    process.exit(1);
  }
  process.stdout.write(JSON.stringify({ moves }) + '\n');
});
