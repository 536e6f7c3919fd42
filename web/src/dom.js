// SPDX-License-Identifier: Apache-2.0
// Small helpers to build the page's elements without a framework.

// h('button', {class: 'primary', onclick: fn}, 'Text', child...): an element with its
// attributes, listeners (on*) and children; null, false and undefined children are skipped.
export function h(tag, props, ...children) {
  const el = document.createElement(tag);
  for (const [key, value] of Object.entries(props || {})) {
    if (value === null || value === undefined || value === false) continue;
    if (key.startsWith('on')) el.addEventListener(key.slice(2), value);
    else if (key === 'checked' || key === 'value' || key === 'disabled' || key === 'selected') el[key] = value;
    else if (key === 'class') el.className = value;
    else el.setAttribute(key, value === true ? '' : value);
  }
  for (const child of children.flat(Infinity)) {
    if (child === null || child === undefined || child === false) continue;
    el.append(child instanceof Node ? child : String(child));
  }
  return el;
}

// A table with headings and rows of cells (strings or nodes); emptyText when no rows.
export function table(headings, rows, emptyText = 'None.', props = {}) {
  if (rows.length === 0) return h('p', { class: 'muted' }, emptyText);
  return h('table', props,
    h('thead', null, h('tr', null, headings.map((t) => h('th', { scope: 'col' }, t)))),
    h('tbody', null, rows.map((row) => (row instanceof Node ? row : h('tr', null, row.map((c) => h('td', null, c)))))));
}

// The title of a package or component, or its name when it has none.
export function label(item) {
  return item.title || item.name;
}

// "Data Logger 1.1"; a title that already ends with the version ("Nimbus RTOS 12.1") is not
// given it twice.
export function labelVersion(item) {
  const text = label(item);
  if (!item.version || text === item.version || text.endsWith(` ${item.version}`)) return text;
  return `${text} ${item.version}`;
}

// The name the tool's name lookup finds exactly this package or component by.
export function exactName(item) {
  return item.version ? `${item.name}@${item.version}` : item.name;
}

export function replace(container, ...children) {
  container.replaceChildren(...children.flat(Infinity).filter((c) => c !== null && c !== undefined && c !== false));
}
