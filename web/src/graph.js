// SPDX-License-Identifier: Apache-2.0
// Dependency pictures drawn in the browser with Graphviz compiled to WebAssembly.
import { Graphviz } from '@hpcc-js/wasm-graphviz';
import { h, replace } from './dom.js';

let graphviz;

const shapes = { visible: 'box', hidden: 'ellipse', system: 'hexagon' };
// How each state of a node is drawn; the legend uses the same table.
export const states = {
  installed: { fill: '#ffffff', color: '#333333', style: 'filled', text: 'installed' },
  planned: { fill: '#d7f0dc', color: '#1d6b35', style: 'filled,bold', text: 'planned (installed by the change)' },
  upgraded: { fill: '#e3ecfa', color: '#1f5fa8', style: 'filled,bold', text: 'changes version' },
  removed: { fill: '#f8dcda', color: '#a4231c', style: 'filled,dashed', text: 'removed by the change' },
  package: { fill: '#f3f4f6', color: '#5a5f66', style: 'filled', text: 'catalogue package, not installed' },
  missing: { fill: '#ffffff', color: '#a4231c', style: 'dashed', text: 'nothing provides it' },
};

function quote(text) {
  return `"${String(text).replace(/\\/g, '\\\\').replace(/"/g, '\\"')}"`;
}

// nodes: [{id, label, visibility, state}], edges: [{from, to, label}] as DOT.
export function dotOf(nodes, edges) {
  const lines = ['digraph G {', '  rankdir=LR;', '  bgcolor="transparent";',
    '  node [fontname="Helvetica", fontsize=10];', '  edge [fontname="Helvetica", fontsize=9, color="#555555"];'];
  for (const node of nodes) {
    const look = states[node.state] || states.installed;
    lines.push(`  ${quote(node.id)} [label=${quote(node.label)}, shape=${shapes[node.visibility] || 'box'}, ` +
      `style=${quote(look.style)}, fillcolor=${quote(look.fill)}, color=${quote(look.color)}, tooltip=${quote(node.id)}];`);
  }
  for (const edge of edges) {
    lines.push(`  ${quote(edge.from)} -> ${quote(edge.to)}${edge.label ? ` [label=${quote(edge.label)}]` : ''};`);
  }
  lines.push('}');
  return lines.join('\n');
}

// Draws the graph into container, with a legend of the states that occur.
export async function drawGraph(container, nodes, edges, caption) {
  if (nodes.length === 0) {
    replace(container, h('p', { class: 'muted' }, 'Nothing to draw.'));
    return;
  }
  replace(container, h('p', { class: 'muted' }, 'Drawing…'));
  graphviz ??= Graphviz.load();
  const svg = (await graphviz).layout(dotOf(nodes, edges), 'svg', 'dot');
  const picture = new DOMParser().parseFromString(svg, 'image/svg+xml').documentElement;
  picture.setAttribute('role', 'img');
  picture.setAttribute('aria-label', caption);
  const used = [...new Set(nodes.map((n) => n.state))];
  replace(container,
    h('div', { class: 'graph' }, document.importNode(picture, true)),
    h('p', { class: 'legend muted' }, used.map((s) => h('span', null,
      h('i', { style: `background:${states[s].fill};border-color:${states[s].color}` }), states[s].text)),
    h('span', null, 'box: Visible, ellipse: Hidden, hexagon: System')));
}
