// Reads an M3U file and parses it with the npm package m3u-parser-generator, as a JavaScript
// program would: the comparison process of bench_catalog_output.
//   node node_m3u_parse.cjs NODE_MODULES_FOLDER FILE
'use strict';
const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');

const [modules, file] = process.argv.slice(2);
const requireThere = createRequire(path.join(path.resolve(modules), 'bench.cjs'));
const { M3uParser } = requireThere('m3u-parser-generator');
const text = fs.readFileSync(file, 'utf8');
const playlist = new M3uParser({ ignoreErrors: true }).parse(text);
process.stdout.write(`${playlist.medias.length}\n`);
