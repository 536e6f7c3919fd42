// SPDX-License-Identifier: Apache-2.0
// The plan view: choose packages to install and components to remove, or a stack with
// add-ons; every choice is checked at once and shown as the change it makes, with the
// reason of a refusal and the fixes that pass; then the plan is written or applied.
import { api, errorText } from './api.js';
import { h, table, label, labelVersion, exactName, replace } from './dom.js';
import { drawGraph } from './graph.js';
import { app, nav, installedAs } from './state.js';
import { explanationView, fixesView, planNotes, planRows } from './explain.js';
import { confirmRun, outcomeLine, progressList, runWithProgress, writtenPlans } from './runs.js';
import { iniChangesView } from './ini.js';

let sequence = 0; // answers to an older choice are dropped
let lastRun = null; // the outcome of the last write or apply, shown until the next choice
let catalogueGraph = null;

function compareVersions(a, b) {
  const pa = String(a).split('.').map(Number);
  const pb = String(b).split('.').map(Number);
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    const d = (pa[i] || 0) - (pb[i] || 0);
    if (d) return d;
  }
  return 0;
}

// The endpoints and body for what is chosen, or null when nothing is.
export function requestOf(plan) {
  if (plan.mode === 'stack') {
    if (!plan.stack) return null;
    return { check: '/api/stack-verify', change: 'stack-apply', body: { stack: plan.stack, addons: [...plan.addons] } };
  }
  const add = [...plan.install];
  const remove = [...plan.remove];
  if (!add.length && !remove.length) return null;
  if (!remove.length) return { check: '/api/check-install', change: 'install', body: { names: add } };
  if (!add.length) return { check: '/api/check-uninstall', change: 'uninstall', body: { names: remove } };
  return { check: '/api/check-change', change: 'change', body: { remove, add } };
}

function copyPlan(plan) {
  return { mode: plan.mode, install: new Set(plan.install), remove: new Set(plan.remove), stack: plan.stack, addons: new Set(plan.addons) };
}

function nameOf(exact) {
  return exact.split('@')[0];
}

// The change as rows: what is installed, changes version or goes, and why.
function diffRows(before, after, plan) {
  // A stack replaces the lists: what they still hold is not part of the request.
  const byStack = plan.mode === 'stack';
  const requested = new Set(byStack ? [] : [...plan.install].map(nameOf));
  const removedOnRequest = new Set(byStack ? [] : [...plan.remove].map(nameOf));
  const stackItems = new Set();
  if (plan.mode === 'stack') for (const a of plan.addons) stackItems.add(nameOf(a));
  const rows = [];
  // A System package is sent, never installed: an OS update shows as the OS version it gives.
  for (const key of byStack ? [] : plan.install) {
    const pkg = app.catalogue.packages.find((p) => exactName(p) === key);
    if (pkg?.visibility === 'system') {
      rows.push({ kind: 'OS update', cls: 'added', item: pkg, from: `${app.status.target.os} ${app.status.target.osVersion}`, to: pkg.version, why: 'operating system update requested' });
    }
  }
  for (const item of after) {
    const old = before.find((b) => b.name === item.name);
    const why = requested.has(item.name) ? 'requested'
      : plan.mode === 'stack' ? (stackItems.has(item.name) ? 'add-on chosen' : 'part of the stack or needed by it')
        : 'brought along: needed by what the change installs or keeps';
    if (!old) rows.push({ kind: 'installed', cls: 'added', item, from: '', to: item.version, why });
    else if (old.version !== item.version) {
      const up = compareVersions(item.version, old.version) > 0;
      rows.push({ kind: up ? 'upgraded' : 'downgraded', cls: 'upgraded', item, from: old.version, to: item.version, why });
    }
  }
  for (const old of before) {
    if (after.some((a) => a.name === old.name)) continue;
    const why = removedOnRequest.has(old.name) ? 'removed as requested'
      : plan.mode === 'stack' ? 'not part of the stack' : 'no longer needed by anything installed';
    rows.push({ kind: 'removed', cls: 'removed', item: old, from: old.version, to: '', why });
  }
  return rows;
}

function diffTable(rows) {
  return table(['Change', 'Component', 'From', 'To', 'Why'], rows.map((r) => h('tr', { class: r.cls },
    h('td', { class: 'kind' }, r.kind), h('td', null, label(r.item), r.item.visibility !== 'visible' ? h('span', { class: 'badge' }, r.item.visibility) : null),
    h('td', null, r.from || '—'), h('td', null, r.to || '—'), h('td', null, r.why))),
  'The target stays as it is.', { class: 'diff' });
}

function newestFitting(name) {
  return app.catalogue.packages.filter((p) => p.name.toLowerCase() === name.toLowerCase() && p.fits)
    .sort((a, b) => compareVersions(b.version, a.version))[0];
}

// Changes of the choice that could make a refused request pass; each is checked with the
// planner before it is offered.
function fixCandidates(plan, problems) {
  const fixes = [];
  // first: the fix is a change to make before this one, which follows it.
  const add = (text, change, first = false) => {
    if (!fixes.some((f) => f.text === text)) fixes.push({ text, change, first });
  };
  for (const p of problems) {
    if (p.relation === 'needs') {
      const wanted = app.catalogue.packages.find((x) => x.name === p.what.name && x.version === p.what.version && x.fits)
        || newestFitting(p.what.name);
      if (wanted && wanted.visibility === 'visible') {
        add(`Add ${labelVersion(wanted)} to the change (${labelVersion(p.who)} needs it)`, (c) => { c.mode = 'packages'; c.install.add(exactName(wanted)); });
      }
    } else if (p.relation === 'requires OS') {
      const update = newestFitting(app.status.target.os || p.what.name);
      if (update && update.visibility === 'system') {
        add(`Add the OS update ${labelVersion(update)} to the change`, (c) => { c.install.add(exactName(update)); });
        add(`Install the OS update ${labelVersion(update)} first, as a change of its own; then this change`, (c) => {
          c.mode = 'packages'; c.install = new Set([exactName(update)]); c.remove = new Set(); c.stack = ''; c.addons = new Set();
        }, true);
      }
    } else if (p.relation === 'blocks removal of') {
      if (installedAs(p.who)) add(`Remove ${labelVersion(p.who)} too (it needs ${labelVersion(p.what)})`, (c) => { c.remove.add(exactName(p.who)); });
    }
  }
  if (plan.mode === 'stack') {
    for (const addon of plan.addons) {
      add(`Leave out the add-on ${nameOf(addon)}`, (c) => { c.addons.delete(addon); });
    }
  }
  return fixes;
}

async function checkedFixes(plan, problems) {
  const candidates = fixCandidates(plan, problems);
  const results = await Promise.all(candidates.map(async (fix) => {
    const trial = copyPlan(plan);
    fix.change(trial);
    const request = requestOf(trial);
    if (!request) return null;
    const doc = await api(request.check, request.body);
    return doc.verdict === 'accepted' ? { ...fix, steps: fix.first ? [trial, copyPlan(plan)] : [trial] } : null;
  }));
  return results.filter(Boolean);
}

function sentence(p) {
  return `${labelVersion(p.who)} ${p.relation} ${labelVersion(p.what)}`;
}

async function drawPlanGraph(container, before, after) {
  catalogueGraph ??= await api('/api/graph', { packages: true });
  const names = new Set([...before, ...after].map((c) => c.name));
  const nodes = [...names].map((name) => {
    const old = before.find((c) => c.name === name);
    const now = after.find((c) => c.name === name);
    const item = now || old;
    const state = !old ? 'planned' : !now ? 'removed' : old.version !== now.version ? 'upgraded' : 'installed';
    const version = state === 'upgraded' ? `${old.version} → ${now.version}` : item.version;
    return { id: name, label: `${label(item)}\n${version}`, visibility: item.visibility, state };
  });
  const edges = catalogueGraph.edges.filter((e) => names.has(e.from) && names.has(e.to))
    .map((e) => ({ from: e.from, to: e.to, label: e.versions }));
  await drawGraph(container, nodes, edges, 'The target before and after the change');
}

function actionList(lines) {
  if (!lines?.length) return null;
  return h('details', null, h('summary', null, `Action script (${lines.length} lines)`),
    h('pre', { class: 'script' }, lines.map((l) => l.replace(/\t/g, '  ')).join('\n')));
}

function runReport(run) {
  const doc = run.doc;
  if (run.kind === 'write') {
    if (!doc.ok) return h('div', { id: 'run-outcome' }, h('p', { class: 'bad' }, `Not written: ${errorText(doc)}`));
    return h('div', { id: 'run-outcome' }, h('p', { class: 'good' }, `Plan written: ${doc.planFolder || doc.script}. It is listed under "Written plans", to apply later.`), actionList(doc.scriptLines));
  }
  return h('div', { id: 'run-outcome' }, h('h3', null, 'Progress'), progressList(run.lines), outcomeLine(run.exitStatus));
}

async function validate(box) {
  const mine = ++sequence;
  const plan = app.plan;
  const request = requestOf(plan);
  if (!request) {
    replace(box, h('p', { class: 'muted' }, 'Choose packages to install, components to remove or a stack: the change is checked as you choose.'),
      lastRun ? runReport(lastRun) : null);
    return;
  }
  replace(box, h('p', { class: 'muted' }, 'Checking…'));
  const [check, preview] = await Promise.all([api(request.check, request.body), api(`/api/plan/${request.change}`, request.body)]);
  if (mine !== sequence) return;
  const before = app.status.components;
  const parts = [];
  // The planner's own plan document, when the tool gives one; otherwise the verdict and
  // problem table of the check, with the diff worked out from the preview.
  const planDoc = check.plan?.document === 'plan' ? check.plan : null;
  const verdict = planDoc ? planDoc.verdict : check.verdict;
  const accepted = verdict === 'accepted' && preview.ok;
  if (verdict === 'accepted') {
    parts.push(h('p', { class: 'verdict accepted', id: 'verdict' }, 'The planner accepts this change.'));
  } else {
    parts.push(h('p', { class: 'verdict refused', id: 'verdict' },
      `Refused: ${planDoc ? `${planDoc.message} (${planDoc.codeName})` : errorText(check)}`));
  }
  if (app.nextSteps.length) {
    parts.push(h('p', { class: 'muted' }, `Part of a fix: once this change is applied, the next step is chosen for you (${app.nextSteps.length} more).`));
  }
  if (accepted) {
    parts.push(h('h3', null, 'What the change does'), diffTable(planDoc ? planRows(planDoc) : diffRows(before, preview.components, plan)));
    if (planDoc) parts.push(planNotes(planDoc));
    else if (check.problems?.length) parts.push(h('p', { class: 'muted' }, `Resolved by upgrades: ${check.problems.map(sentence).join('; ')}.`));
    const ini = iniChangesView(preview.iniTexts);
    if (ini) parts.push(h('h3', null, 'INI settings it writes'), ini);
    parts.push(actionList(preview.scriptLines));
  } else if (verdict === 'accepted') {
    parts.push(h('p', { class: 'bad' }, `But the change could not be written: ${errorText(preview)}`));
  }
  const problems = check.refusal?.problems || [];
  const fixBox = h('div', { id: 'fixes' });
  const takeFix = (steps) => { app.plan = steps[0]; app.nextSteps = steps.slice(1); lastRun = null; nav.show('plan'); };
  if (verdict === 'refused') {
    parts.push(h('h3', null, 'Why'));
    if (planDoc) parts.push(explanationView(planDoc.explanation));
    else {
      parts.push(problems.length
        ? h('ul', { id: 'explanation' }, problems.map((p) => h('li', null, sentence(p))))
        : h('p', { class: 'muted' }, 'The planner gave no detail.'));
    }
    parts.push(h('h3', null, 'Fixes the planner has checked'), fixBox);
    if (planDoc) fixBox.append(...[fixesView(planDoc, takeFix)].flat());
  }
  const write = h('button', { type: 'button', id: 'write-plan', disabled: !accepted || !app.session.canApply }, 'Write plan');
  const apply = h('button', { type: 'button', class: 'primary', id: 'apply-plan', disabled: !accepted || !app.session.canApply }, 'Apply to target…');
  write.addEventListener('click', async () => {
    lastRun = { kind: 'write', doc: await api(`/api/write/${request.change}`, request.body) };
    await nav.refresh();
  });
  apply.addEventListener('click', async () => {
    const rows = planDoc ? planRows(planDoc) : diffRows(before, preview.components, plan);
    const summary = rows.map((r) => `${r.kind} ${label(r.item)}${r.to ? ` ${r.to}` : ''}`).join(', ') || 'no component changes';
    if (!(await confirmRun(`Apply this change to the target folder ${app.session.targetRoot}? ${summary}. The folder's files will be changed.`))) return;
    apply.disabled = true;
    write.disabled = true;
    const run = { kind: 'apply', ...(await runWithProgress(box, `/api/apply-progress/${request.change}`, request.body)) };
    lastRun = run;
    if (run.exitStatus === 0) {
      // A fix of several steps goes on with its next one.
      app.plan = app.nextSteps.shift() || { mode: 'packages', install: new Set(), remove: new Set(), stack: '', addons: new Set() };
    }
    await nav.refresh();
    document.getElementById('apply-outcome')?.focus();
  });
  parts.push(h('p', { class: 'toolbar' }, write, apply,
    app.session.canApply ? null : h('span', { class: 'muted' }, 'Started without --target-root: nothing can be written or applied.')));
  if (lastRun) parts.push(runReport(lastRun));
  const graph = h('div', { id: 'plan-graph' });
  parts.push(h('h3', null, 'The target after the change'), graph);
  replace(box, parts);
  drawPlanGraph(graph, before, accepted ? preview.components : before).catch((e) => replace(graph, h('p', { class: 'bad' }, e.message)));
  if (verdict === 'refused' && !planDoc) {
    const fixes = await checkedFixes(plan, problems);
    if (mine !== sequence) return;
    replace(fixBox, fixes.length
      ? fixes.map((fix) => h('div', { class: 'fix' }, h('button', {
        type: 'button', class: 'apply-fix', onclick: () => takeFix(fix.steps),
      }, 'Apply this fix'), h('span', null, fix.text)))
      : h('p', { class: 'muted' }, 'No change of this choice that the planner accepts was found.'));
  }
}

function choice(kind, item, set, text) {
  const key = exactName(item);
  return h('li', null, h('label', null, h('input', {
    type: 'checkbox', checked: set.has(key), 'data-name': key,
    onchange: (e) => { if (e.target.checked) set.add(key); else set.delete(key); touched(); refreshResult(); },
  }), ' ', text || labelVersion(item)));
}

// Runs a written plan into the target, its lines shown in the result panel.
async function runPlan(path, body) {
  const run = await runWithProgress(resultBox, path, body);
  lastRun = { kind: 'apply', ...run };
  await nav.refresh();
}

// A choice made by hand ends what the last run and the steps of a fix said.
function touched() {
  lastRun = null;
  app.nextSteps = [];
}

let resultBox = null;
function refreshResult() {
  if (resultBox) validate(resultBox).catch((e) => replace(resultBox, h('p', { class: 'bad' }, e.message)));
}

async function stackDetails(box) {
  const plan = app.plan;
  if (!plan.stack) { replace(box); return; }
  const doc = await api('/api/stack-show', { stack: plan.stack });
  if (!doc.ok) { replace(box, h('p', { class: 'bad' }, errorText(doc))); return; }
  replace(box,
    h('p', null, doc.stack.abstract || ''),
    h('h3', null, 'Items'),
    h('ul', null, doc.stack.items.map((i) => h('li', null, `${labelVersion(i)} (${i.kind.toLowerCase()})`))),
    h('h3', null, 'Add-ons'),
    doc.validAddons.length ? h('ul', { class: 'packages', id: 'addons' }, doc.validAddons.map((a) => choice('addon', a, plan.addons))) : h('p', { class: 'muted' }, 'No valid add-ons.'),
    doc.invalidAddons.length ? [h('h3', null, 'Add-ons that cannot go with it'), h('ul', null, doc.invalidAddons.map((p) => h('li', null, sentence(p))))] : null);
}

export function renderPlan(container) {
  const plan = app.plan;
  const fits = app.catalogue.packages.filter((p) => p.fits && p.visibility !== 'hidden' && installedAs(p)?.version !== p.version);
  for (const key of plan.install) {
    if (!fits.some((p) => exactName(p) === key)) {
      const pkg = app.catalogue.packages.find((p) => exactName(p) === key);
      if (pkg) fits.push(pkg);
    }
  }
  const installed = app.status.components.filter((c) => c.visibility === 'visible' || plan.remove.has(exactName(c)));
  const modeRadio = (mode, text) => h('label', null, h('input', {
    type: 'radio', name: 'plan-mode', value: mode, checked: plan.mode === mode,
    onchange: () => { plan.mode = mode; touched(); renderPlan(container); },
  }), ' ', text);
  const left = h('div', null,
    h('fieldset', null, h('legend', null, 'Change the target by'), modeRadio('packages', 'Packages and components '), modeRadio('stack', 'A software stack')));
  if (plan.mode === 'packages') {
    left.append(
      h('h2', null, 'Install'),
      h('ul', { class: 'packages', id: 'install-choices' }, fits.map((p) => choice('install', p, plan.install,
        `${labelVersion(p)}${p.visibility === 'system' ? ' (OS update)' : ''}${installedAs(p) ? ` (installed: ${installedAs(p).version})` : ''}`))),
      h('h2', null, 'Remove'),
      installed.length ? h('ul', { class: 'packages', id: 'remove-choices' }, installed.map((c) => choice('remove', c, plan.remove))) : h('p', { class: 'muted' }, 'Nothing installed.'));
  } else {
    const details = h('div', { id: 'stack-details' });
    const select = h('select', {
      id: 'stack-choice',
      onchange: (e) => { plan.stack = e.target.value; plan.addons = new Set(); touched(); stackDetails(details); refreshResult(); },
    }, h('option', { value: '' }, '(choose a stack)'), app.stacks.stacks.map((s) => h('option', { value: s.name, selected: plan.stack === s.name },
      `${s.title || s.name}${s.offered ? '' : ' (not offered for this target)'}`)));
    left.append(h('h2', null, 'Software stack'), h('label', { for: 'stack-choice' }, 'Stack '), select, details);
    stackDetails(details);
  }
  const plansBox = h('div', { id: 'plans' });
  left.append(h('h2', null, 'Written plans'), plansBox);
  if (app.session.canApply) {
    writtenPlans(plansBox, runPlan).catch((e) => replace(plansBox, h('p', { class: 'bad' }, e.message)));
  } else {
    replace(plansBox, h('p', { class: 'muted' }, 'Started without --target-root.'));
  }
  resultBox = h('div', { id: 'plan-result', class: 'panel', 'aria-live': 'polite' });
  replace(container, h('div', { class: 'columns' }, left, h('div', null, h('h2', null, 'The change'), resultBox)));
  refreshResult();
}
