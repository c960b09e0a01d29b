// Reads USD files with two independent readers and prints one JSON line per file:
//   tinyusdz (its strict parser, as a layer without composition): whether it parses the file, its error, and the
//   layer as tinyusdz writes it back;
//   three's USDLoader: whether it loads the file, and the triangle count, the meshes with the triangles of each of
//   their material groups, and the world box of what it builds.
// Usage: node usd_oracles.mjs <node_modules folder> <file>...
import fs from 'fs';
import path from 'path';
import { pathToFileURL } from 'url';

const modules = process.argv[2];
const files = process.argv.slice(3);
const load = (relative) => import(pathToFileURL(path.join(modules, relative)).href);

// tinyusdz is built for the web: it finds its way in node once it believes it runs in a renderer.
process.type = 'renderer';
globalThis.window = globalThis;
const tinyusdz = await (await load('tinyusdz/tinyusdz.js')).default({
    wasmBinary: fs.readFileSync(path.join(modules, 'tinyusdz/tinyusdz.wasm')),
});
// three's loader starts loading the textures a material names through an image element; in node there is no
// document, so the element is one that never loads (the checks read geometry only).
globalThis.document = {
    createElementNS: () => ({ style: {}, addEventListener() {}, removeEventListener() {}, setAttribute() {} }),
};
const THREE = await load('three/build/three.module.js');
const { USDLoader } = await load('three/examples/jsm/loaders/USDLoader.js');

function readWithTinyusdz(file) {
    const native = new tinyusdz.TinyUSDZLoaderNative();
    const ok = native.loadAsLayerFromBinary(new Uint8Array(fs.readFileSync(file)), file);
    return ok ? { ok: true, layer: native.layerToString() } : { ok: false, error: String(native.error()) };
}

function readWithThree(file) {
    try {
        const group = new USDLoader().parse(fs.readFileSync(file, 'utf8'));
        group.updateMatrixWorld(true);
        let triangles = 0;
        const meshes = [];
        group.traverse((object) => {
            if (!object.isMesh || !object.geometry) return;
            const geometry = object.geometry;
            const corners = geometry.index ? geometry.index.count : geometry.getAttribute('position').count;
            triangles += (corners / 3) * (object.isInstancedMesh ? object.count : 1);
            // Each material group as the triangles it covers.
            meshes.push({ name: object.name, groups: geometry.groups.map((g) => g.count / 3) });
        });
        const box = new THREE.Box3().setFromObject(group);
        return {
            ok: true, triangles, meshes,
            box: box.isEmpty() ? [] : [...box.min.toArray(), ...box.max.toArray()],
        };
    } catch (error) {
        return { ok: false, error: String(error && error.stack ? error.stack : error) };
    }
}

for (const file of files) {
    console.log(JSON.stringify({ file, tinyusdz: readWithTinyusdz(file), three: readWithThree(file) }));
}
