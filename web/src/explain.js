// SPDX-License-Identifier: Apache-2.0
// The planner's own explanations (the plan, whyNot and whatBreaks documents of the
// library's extension interface): the change as a diff with reasons, the explanation tree
// of a refusal and the fixes it has checked.
import { h, labelVersion, exactName } from './dom.js';

const actions = {
  install: ['installed', 'added'],
  upgrade: ['upgraded', 'upgraded'],
  downgrade: ['downgraded', 'upgraded'],
  reinstall: ['reinstalled', 'upgraded'],
  replace: ['replaced', 'upgraded'],
  remove: ['removed', 'removed'],
  removeUnneeded: ['removed, no longer needed', 'removed'],
  system: ['OS update', 'added'],
};

// The diff of a plan document as the rows the plan view shows.
export function planRows(plan) {
  return plan.diff.map((entry) => ({
    kind: (actions[entry.action] || [entry.action])[0],
    cls: (actions[entry.action] || [, ''])[1],
    item: { name: entry.name, title: entry.title, version: entry.to || entry.from, visibility: String(entry.visibility).toLowerCase() },
    from: entry.from || '',
    to: entry.to || '',
    why: entry.reason?.text || '',
  }));
}

// What else the plan changes: the stack and the OS version.
export function planNotes(plan) {
  const notes = [];
  const s = plan.stack;
  if (s && s.action !== 'none' && s.action !== 'kept') {
    notes.push(`Software stack ${s.action}: ${s.from ? labelVersion(s.from) : '—'} → ${s.to ? labelVersion(s.to) : '—'}`);
  }
  if (plan.os) notes.push(`Operating system ${plan.os.name}: ${plan.os.from} → ${plan.os.to}`);
  return notes.map((n) => h('p', { class: 'muted' }, n));
}

function candidateItem(candidate) {
  return h('li', null, `${labelVersion(candidate.package)}: ${candidate.outcome === 'chosen' ? 'chosen' : candidate.reason?.text || candidate.outcome}`,
    candidate.needs?.length ? h('ul', null, candidate.needs.map(needItem)) : null);
}

function needItem(need) {
  const dependency = need.dependency ? ` (${need.dependency.kind}, ${need.dependency.bound})` : '';
  return h('li', { class: need.met ? '' : 'bad' }, `${need.text}${dependency}`,
    need.installed?.text ? h('div', { class: 'muted' }, need.installed.text) : null,
    need.candidates?.length ? h('ul', null, need.candidates.map(candidateItem)) : null);
}

// The explanation tree: the cause in one sentence, the other problems, the OS, and from each
// requested package down to each need with every candidate the planner looked at.
export function explanationView(explanation, id = 'explanation') {
  if (!explanation) return null;
  return h('div', { id },
    explanation.summary ? h('p', { class: 'bad' }, explanation.summary) : null,
    explanation.os?.text && explanation.os.text !== explanation.summary ? h('p', null, explanation.os.text) : null,
    explanation.problems?.length ? h('ul', null, explanation.problems.map((p) => h('li', null, p.text))) : null,
    explanation.roots?.length ? h('ul', { class: 'tree' }, explanation.roots.map((root) => h('li', null,
      root.text && root.text !== explanation.summary ? root.text : `${labelVersion(root.package)}:`,
      root.blockedReplacements?.length ? h('div', { class: 'muted' }, `replacing it would break ${root.blockedReplacements.map(labelVersion).join(', ')}`) : null,
      root.needs?.length ? h('ul', null, root.needs.map(needItem)) : null))) : null);
}

// The choice a step of a fix stands for.
export function planFromStep(step) {
  if (step.stack) {
    return { mode: 'stack', install: new Set(), remove: new Set(), stack: step.stack.name, addons: new Set(step.addons.map(exactName)) };
  }
  return { mode: 'packages', install: new Set(step.install.map(exactName)), remove: new Set(step.uninstall.map(exactName)), stack: '', addons: new Set() };
}

function stepText(step) {
  const parts = [];
  if (step.uninstall.length) parts.push(`remove ${step.uninstall.map(labelVersion).join(', ')}`);
  if (step.install.length) parts.push(`install ${step.install.map(labelVersion).join(', ')}`);
  if (step.stack) parts.push(`apply the stack ${labelVersion(step.stack)}${step.addons.length ? ` with ${step.addons.map(labelVersion).join(', ')}` : ''}`);
  return parts.join(', ');
}

// The fixes of a document, each with a button that makes its first step the choice; the
// later steps (after an OS update, say) follow once the first has been applied.
export function fixesView(doc, onApply) {
  if (!doc.fixes?.length) return h('p', { class: 'muted' }, doc.noFix || 'The planner found no fix.');
  return doc.fixes.map((fix) => h('div', { class: 'fix' },
    h('button', { type: 'button', class: 'apply-fix', onclick: () => onApply(fix.steps.map(planFromStep)) }, 'Apply this fix'),
    h('span', null, fix.text, fix.steps.length > 1 ? h('span', { class: 'muted' }, ` — steps: ${fix.steps.map(stepText).join('; then ')}`) : null)));
}
