// The phases of the editor page's load, in milliseconds since navigation began, as the browser
// timed them: the page's HTML, its modules fetched, the editor's module started (every module
// evaluated), the WebAssembly fetched, the library ready and the page ready (the example
// curve drawn). Run in the page (page.evaluate), after it is ready.
export function loadPhases() {
  const at = (name) => performance.getEntriesByName(name)[0]?.startTime ?? NaN;
  const [navigation] = performance.getEntriesByType('navigation');
  const resources = performance.getEntriesByType('resource');
  const wasm = resources.find((entry) => entry.name.endsWith('.wasm'));
  const scripts = resources.filter((entry) => entry.name.endsWith('.mjs'));
  return {
    html: navigation.responseEnd,
    modulesFetched: Math.max(...scripts.map((entry) => entry.responseEnd)),
    editorStart: at('editor-start'),
    wasmFetched: wasm ? wasm.responseEnd : NaN,
    engineReady: at('engine-ready'),
    ready: window.editorReadyMs,
  };
}

// The phases as one line of text.
export function describePhases(phases) {
  return Object.entries(phases).map(([name, ms]) => `${name} ${ms.toFixed(1)}`).join(', ');
}
