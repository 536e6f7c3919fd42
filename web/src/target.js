// SPDX-License-Identifier: Apache-2.0
// The target view: what the target runs, what is installed and what needs each component,
// its sections and INI documents, and a picture of the installed components.
import { api } from './api.js';
import { h, table, label, labelVersion, exactName, replace } from './dom.js';
import { drawGraph } from './graph.js';
import { app, nav } from './state.js';
import { fixesView, planRows } from './explain.js';
import { iniSettings } from './ini.js';

// What needs one installed component: other installed components and selected packages.
async function neededBy(component) {
  // The planner's own answer with the dependency chains, where the tool has it.
  const why = await api('/api/why', { names: [exactName(component)] });
  if (why.why?.text) return why.why.text;
  const doc = await api('/api/linked', { names: [exactName(component)] });
  if (!doc.ok) return '—';
  const names = doc.components.filter((c) => c.name !== component.name).map(labelVersion);
  return names.length ? names.join(', ') : component.visibility === 'visible' ? 'installed on request' : 'nothing';
}

// A feature names a package or a section: its title where one is known.
function featureLabel(name) {
  const known = [...app.status.components, ...app.catalogue.packages, ...app.catalogue.sections, ...app.status.sections];
  const found = known.find((item) => item.name.toLowerCase() === name.toLowerCase() && item.title);
  return found ? found.title : name;
}

export async function drawTargetGraph(container) {
  const doc = await api('/api/graph', {});
  await drawGraph(container,
    doc.nodes.map((n) => ({ id: n.name, label: `${n.title || n.name}\n${n.versions.join(', ')}`, visibility: n.visibility, state: n.visibility === 'missing' ? 'missing' : 'installed' })),
    doc.edges.map((e) => ({ from: e.from, to: e.to, label: e.versions })),
    'Installed components and their dependencies');
}

// What removing a component would take along and what blocks it: the planner's
// what-breaks document where the tool has it, else the verdict of a removal check.
async function whatBreaks(component, box) {
  replace(box, h('p', { class: 'muted' }, 'Asking the planner…'));
  const doc = await api('/api/what-breaks', { names: [exactName(component)] });
  const breaks = doc.whatBreaks;
  const takeFix = (steps) => { app.plan = steps[0]; app.nextSteps = steps.slice(1); nav.show('plan'); };
  if (breaks) {
    replace(box,
      h('p', { class: breaks.removable ? 'good' : 'bad' }, breaks.removable ? `${labelVersion(component)} can be removed.` : `${labelVersion(component)} cannot be removed alone (${breaks.codeName}).`),
      breaks.takesAlong.length ? h('ul', null, planRows({ diff: breaks.takesAlong }).map((r) => h('li', null, `${r.kind} ${label(r.item)} ${r.from}: ${r.why}`))) : null,
      breaks.blockedBy.length ? h('ul', null, breaks.blockedBy.map((b) => h('li', { class: 'bad' }, b.text))) : null,
      breaks.removable ? null : fixesView(breaks, takeFix));
    return;
  }
  const check = await api('/api/check-uninstall', { names: [exactName(component)] });
  replace(box, check.verdict === 'accepted'
    ? h('p', { class: 'good' }, `${labelVersion(component)} can be removed.`)
    : h('ul', null, (check.refusal?.problems || []).map((p) => h('li', { class: 'bad' }, `${labelVersion(p.who)} ${p.relation} ${labelVersion(p.what)}`))));
}

// Each INI document the planner is given, with its settings, folded.
async function showIniDocuments(box) {
  const doc = await api('/api/ini-documents', {});
  if (!doc.documents?.length) return;
  replace(box, doc.documents.map((d) => h('details', null,
    h('summary', null, h('code', null, d.target), ` (${iniSettings(d.text).length} settings, from ${d.source})`),
    table(['Section', 'Key', 'Value'], iniSettings(d.text).map((s) => [s.section ? `[${s.section}]` : '(before the first section)', s.key, s.value]),
      'No settings.', { class: 'ini' }))));
}

export function renderTarget(container) {
  const status = app.status;
  const t = status.target;
  const rows = status.components.map((c) => {
    const needs = h('td', null, '…');
    neededBy(c).then((text) => { needs.textContent = text; });
    return h('tr', null,
      h('td', null, label(c)), h('td', null, c.version), h('td', null, c.visibility), needs,
      h('td', null, c.visibility === 'visible'
        ? h('button', {
          type: 'button', 'aria-label': `Plan to remove ${labelVersion(c)}`,
          onclick: () => { app.plan.mode = 'packages'; app.plan.remove.add(exactName(c)); app.nextSteps = []; nav.show('plan'); },
        }, 'Plan removal')
        : h('span', { class: 'muted' }, 'goes with what needs it')),
      h('td', null, h('button', {
        type: 'button', class: 'link', 'aria-label': `What removing ${labelVersion(c)} would break`,
        onclick: (e) => whatBreaks(c, e.target.closest('td')).catch((error) => replace(e.target.closest('td'), error.message)),
      }, 'What would removal break?')));
  });
  const stack = status.currentStack;
  const graph = h('div', { id: 'target-graph' });
  const inis = h('div', { id: 'ini-documents' }, status.iniFiles.length
    ? h('ul', null, status.iniFiles.map((f) => h('li', null, h('code', null, f))))
    : h('p', { class: 'muted' }, 'None.'));
  showIniDocuments(inis).catch((e) => inis.append(h('p', { class: 'bad' }, e.message)));
  replace(container,
    h('h2', null, 'Target'),
    table(['Field', 'Value'], [
      ['Processor', t.processor || '(none)'],
      ['Operating system', `${t.os || '(none)'} ${t.osVersion || ''}`],
      ['Device group', t.deviceGroup || '(none)'],
      ['Configuration file', status.configuration || 'none yet (a new target)'],
      ['Target folder', app.session.targetRoot || '(none)'],
      ['Current stack', stack ? `${stack.title || stack.name} (${stack.type})` : 'none'],
    ]),
    status.pendingOsVersion ? h('p', { class: 'bad' }, `Planned OS update to ${status.pendingOsVersion}: its script has not run yet.`) : null,
    h('h2', null, `Installed components (${status.components.length})`),
    table(['Component', 'Version', 'Visibility', 'Needed by', '', ''], rows, 'Nothing is installed.'),
    h('h2', null, 'Sections'),
    table(['Section', 'Version', 'Features'], status.sections.map((s) => [label(s), s.version, s.features.map((f) => featureLabel(f.name)).join(', ')]), 'No sections of its own.'),
    h('h2', null, 'INI documents read from the target'),
    inis,
    h('h2', null, 'Dependency graph'),
    graph);
  drawTargetGraph(graph).catch((e) => replace(graph, h('p', { class: 'bad' }, e.message)));
}
