// SPDX-License-Identifier: Apache-2.0
// The catalogue view: packages grouped by section and by whether they fit the target, a
// search by name, the details of the package chosen, and what the reader finds in the
// catalogue files.
import { api, errorText } from './api.js';
import { h, table, label, labelVersion, exactName, replace } from './dom.js';
import { drawGraph } from './graph.js';
import { explanationView, fixesView } from './explain.js';
import { iniSettingsView } from './ini.js';
import { app, nav, installedAs } from './state.js';

const filters = { text: '', hiddenToo: false, unfitToo: true };
let selected = null; // the package whose details are shown

function matches(pkg) {
  if (!filters.hiddenToo && pkg.visibility !== 'visible') return false;
  if (!filters.unfitToo && !pkg.fits) return false;
  const text = filters.text.trim().toLowerCase();
  return !text || label(pkg).toLowerCase().includes(text) || pkg.name.toLowerCase().includes(text);
}

// [{title, packages}] in the catalogue's section order, then the packages of no section.
function groups(doc) {
  const result = doc.sections.map((s) => ({ id: s.name, title: s.title || s.name, packages: [] }));
  const other = { id: '', title: 'Not in a section', packages: [] };
  for (const pkg of doc.packages.filter(matches)) {
    const group = result.find((g) => g.id === pkg.sections[0]) || other;
    group.packages.push(pkg);
  }
  return [...result, other].filter((g) => g.packages.length > 0);
}

function packageItem(pkg) {
  const installed = installedAs(pkg);
  const key = exactName(pkg);
  const canPlan = pkg.fits && pkg.visibility === 'visible';
  return h('li', null,
    canPlan
      ? h('input', {
        type: 'checkbox', id: `pick-${key}`, checked: app.plan.install.has(key),
        'aria-label': `Plan to install ${labelVersion(pkg)}`,
        onchange: (e) => {
          app.plan.mode = 'packages';
          app.nextSteps = [];
          if (e.target.checked) app.plan.install.add(key); else app.plan.install.delete(key);
        },
      })
      : h('span', { style: 'width:1rem;display:inline-block' }),
    h('button', { type: 'button', class: 'link', onclick: () => showDetails(pkg) }, label(pkg)),
    h('span', null, pkg.version),
    pkg.visibility !== 'visible' ? h('span', { class: 'badge' }, pkg.visibility) : null,
    installed ? h('span', { class: 'badge' }, installed.version === pkg.version ? 'installed' : `installed: ${installed.version}`) : null,
    pkg.fits ? null : h('span', { class: 'badge bad' }, 'does not fit'),
    pkg.abstract ? h('span', { class: 'about muted' }, pkg.abstract) : null,
    pkg.fits ? null : h('span', { class: 'reason' }, pkg.reasons.map((r) => r.text).join('; ')));
}

function list(container) {
  const doc = app.catalogue;
  const body = [];
  for (const group of groups(doc)) {
    const fit = group.packages.filter((p) => p.fits);
    const unfit = group.packages.filter((p) => !p.fits);
    body.push(h('h2', null, group.title));
    if (fit.length) body.push(h('h3', null, `Fits the target (${fit.length})`), h('ul', { class: 'packages' }, fit.map(packageItem)));
    if (unfit.length) body.push(h('h3', null, `Does not fit the target (${unfit.length})`), h('ul', { class: 'packages' }, unfit.map(packageItem)));
  }
  if (body.length === 0) body.push(h('p', { class: 'muted' }, 'No package matches.'));
  replace(container, body);
}

async function showDetails(pkg) {
  selected = pkg;
  const panel = document.getElementById('details');
  replace(panel, h('h2', null, labelVersion(pkg)), h('p', { class: 'muted' }, 'Loading…'));
  const doc = await api('/api/show', { names: [exactName(pkg)] });
  if (selected !== pkg) return;
  if (!doc.ok) {
    replace(panel, h('h2', null, labelVersion(pkg)), h('p', { class: 'bad' }, errorText(doc)));
    return;
  }
  const info = doc.package;
  const graphBox = h('div', { id: 'package-graph' });
  const whyNotBox = h('div', { id: 'why-not' });
  const os = info.os.map((o) => `${o.name}${o.version ? ` ${o.version}` : ''}`).join(', ');
  replace(panel,
    h('h2', { tabindex: '-1', id: 'details-title' }, labelVersion(info)),
    info.abstract ? h('p', null, info.abstract) : null,
    pkg.fits ? null : h('p', { class: 'bad' }, `Does not fit the target: ${pkg.reasons.map((r) => r.text).join('; ')}.`),
    table(['Field', 'Value'], [
      ['Name', info.name],
      ['Version', info.version + (info.versionHidden ? ' (hidden from users)' : '')],
      ['Visibility', info.visibility],
      ['Processors', info.processors || 'any'],
      ['Device groups', info.deviceClasses.join(', ') || 'any'],
      ['Operating system', os || 'any'],
      ['Oldest compatible version', info.oldestCompatibleVersion || '—'],
    ]),
    h('h3', null, 'Dependencies'),
    table(['Needs', 'Version asked', 'Kind', 'Bound'], doc.dependencies.map((d) => [label(d), d.version || 'any', d.kind, d.bound]),
      'No dependencies.', { id: 'package-dependencies' }),
    h('h3', null, 'Features'),
    table(['Name', 'Version', 'Selected'], doc.features.map((f) => [f.name, f.version, f.select]), 'No features.'),
    h('h3', null, 'Files it sends to the target'),
    filesView(doc.files),
    h('h3', null, 'INI settings an install merges'),
    iniSettingsView(doc.iniSettings),
    pkg.fits && pkg.visibility === 'visible'
      ? h('p', null, h('button', {
        type: 'button', class: 'primary', onclick: () => {
          app.plan.mode = 'packages';
          app.plan.install.add(exactName(pkg));
          nav.show('plan');
        },
      }, `Plan to install ${labelVersion(pkg)}`))
      : null,
    whyNotBox,
    h('h3', null, 'What it needs, drawn'),
    graphBox);
  document.getElementById('details-title').focus();
  drawPackageGraph(graphBox, pkg).catch((e) => replace(graphBox, h('p', { class: 'bad' }, e.message)));
  if (pkg.visibility === 'visible') showWhyNot(whyNotBox, pkg).catch((e) => replace(whyNotBox, h('p', { class: 'bad' }, e.message)));
}

// The package's own files as its description names them; an installed component's are the
// target files it owns, without a host file or kind.
function filesView(files) {
  return table(['On the target', 'From the package', 'Version', 'Kind'],
    files.map((f) => [h('code', null, f.target), f.fileName ? h('code', null, f.fileName) : '—', f.version || '—', f.kind || '—']),
    'None.', { id: 'package-files' });
}

// Whether the package could be installed alone, and if not why, from the planner.
async function showWhyNot(box, pkg) {
  const doc = await api('/api/why-not', { names: [exactName(pkg)] });
  const whyNot = doc.whyNot;
  if (!whyNot || selected !== pkg) return; // a tool without the planner's explanations
  const needs = (whyNot.explanation?.roots || []).flatMap((root) => root.needs || []);
  replace(box,
    needs.length ? [h('h3', null, 'How its dependencies are met on the target'),
      table(['Needs', 'On this target'], needs.map((n) => [label(n.dependency), n.text]))] : null,
    h('h3', null, 'Can it be installed on the target?'),
    whyNot.installable ? h('p', { class: 'good' }, 'Yes, on its own.') : [
      h('p', { class: 'bad' }, `No: ${whyNot.message} (${whyNot.codeName})`),
      explanationView(whyNot.explanation, 'why-not-explanation'),
      h('h3', null, 'Fixes the planner has checked'),
      fixesView(whyNot, (steps) => { app.plan = steps[0]; app.nextSteps = steps.slice(1); nav.show('plan'); })]);
}

// The package and everything it needs, from the catalogue's dependency graph.
async function drawPackageGraph(container, pkg) {
  const doc = await api('/api/graph', { packages: true });
  const byName = new Map(doc.nodes.map((n) => [n.name, n]));
  const reached = new Set([pkg.name]);
  const edges = [];
  for (let grew = true; grew;) {
    grew = false;
    for (const edge of doc.edges) {
      if (reached.has(edge.from) && !edges.includes(edge)) {
        edges.push(edge);
        if (!reached.has(edge.to)) { reached.add(edge.to); grew = true; }
      }
    }
  }
  const nodes = [...reached].map((name) => {
    const node = byName.get(name) || { name, title: name, visibility: 'missing', versions: [] };
    const installed = installedAs(node);
    return {
      id: name,
      label: `${node.title || name}\n${installed ? `installed ${installed.version}` : node.versions.join(', ')}`,
      visibility: node.visibility,
      state: node.visibility === 'missing' ? 'missing' : installed ? 'installed' : 'package',
    };
  });
  await drawGraph(container, nodes, edges.map((e) => ({ from: e.from, to: e.to, label: e.versions })),
    `Dependencies of ${label(pkg)}`);
}

// What the CDF reader finds in every catalogue file the server reads (the lint command): a
// line a file with its findings, then what the catalogue as a whole lacks.
async function showLint(box) {
  replace(box, h('p', { class: 'muted' }, 'Reading the catalogue files…'));
  const doc = await api('/api/lint', {});
  if (!doc.files) {
    replace(box, h('p', { class: 'bad' }, errorText(doc)));
    return;
  }
  const finding = (f) => h('li', { class: f.severity === 'error' ? 'bad' : null },
    `${f.line ? `line ${f.line}: ` : ''}${f.severity} (${f.kind}): ${f.message}`);
  const findings = doc.findings || [];
  const rows = doc.files.map((entry) => {
    const own = findings.filter((f) => f.file === entry.file);
    return [h('code', null, entry.file),
      own.length ? h('ul', null, own.map(finding)) : h('span', { class: 'good' }, 'no findings')];
  });
  const whole = findings.filter((f) => !f.file);
  replace(box,
    h('p', { class: doc.errors ? 'bad' : 'good' }, doc.errors || doc.warnings
      ? `${doc.errors} errors and ${doc.warnings} warnings in ${doc.files.length} files.`
      : `All ${doc.files.length} files read without findings.`),
    table(['File', 'Findings'], rows, 'The server reads no catalogue files.', { id: 'lint-files' }),
    whole.length ? [h('h3', null, 'The catalogue as a whole'), h('ul', null, whole.map(finding))] : null);
}

export function renderCatalogue(container) {
  const results = h('div', { id: 'catalogue-list', 'aria-live': 'polite' });
  const search = h('input', {
    type: 'search', id: 'search', value: filters.text, placeholder: 'Name or title',
    oninput: (e) => { filters.text = e.target.value; list(results); },
  });
  const toggle = (id, key, text) => h('label', null, h('input', {
    type: 'checkbox', id, checked: filters[key],
    onchange: (e) => { filters[key] = e.target.checked; list(results); },
  }), ' ', text);
  const t = app.catalogue.target;
  const lint = h('div', { id: 'lint', 'aria-live': 'polite' });
  replace(container,
    h('div', { class: 'toolbar' },
      h('label', { for: 'search' }, 'Find a package '), search,
      toggle('show-unfit', 'unfitToo', 'Show packages that do not fit'),
      toggle('show-hidden', 'hiddenToo', 'Show Hidden and System packages')),
    h('p', { class: 'muted' }, `${app.catalogue.packages.filter((p) => p.fits).length} of ${app.catalogue.packages.length} packages fit `
      + `processor ${t.processor || '(none)'}, OS ${t.os || '(none)'}, device group ${t.deviceGroup || '(none)'}. `
      + 'Tick packages to plan their installation, then open "Plan a change".'),
    h('div', { class: 'columns' }, results, h('aside', { id: 'details', class: 'panel', 'aria-live': 'polite' },
      h('p', { class: 'muted' }, 'Choose a package to see its details.'))),
    h('h2', null, 'Catalogue files'),
    h('button', {
      type: 'button',
      onclick: () => showLint(lint).catch((error) => replace(lint, h('p', { class: 'bad' }, error.message))),
    }, 'Check the catalogue files'),
    lint);
  list(results);
  if (selected) showDetails(selected);
}
