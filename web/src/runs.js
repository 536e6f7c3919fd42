// SPDX-License-Identifier: Apache-2.0
// Runs that change the target folder: a confirmation first, then the run's lines as they
// come; the written plans waiting to be applied; and putting back a change that did not
// finish.
import { api, apiLines, errorText } from './api.js';
import { h, replace } from './dom.js';
import { app, nav } from './state.js';

export function confirmRun(text, okText = 'Apply to target') {
  const dialog = document.getElementById('confirm');
  document.getElementById('confirm-text').textContent = text;
  document.getElementById('confirm-ok').textContent = okText;
  return new Promise((resolve) => {
    dialog.addEventListener('close', () => resolve(dialog.returnValue === 'ok'), { once: true });
    dialog.returnValue = 'cancel';
    dialog.showModal();
    document.getElementById('confirm-cancel').focus();
  });
}

export function progressList(lines) {
  return h('ol', { class: 'progress' }, lines.map((line) => h('li', null, line.replace(/\t/g, ' '))));
}

export function outcomeLine(exitStatus, doneText = 'Applied to the target.') {
  if (exitStatus === undefined) return h('p', { class: 'muted' }, 'Running…');
  return exitStatus === 0
    ? h('p', { class: 'good', id: 'apply-outcome', tabindex: '-1' }, doneText)
    : h('p', { class: 'bad', id: 'apply-outcome', tabindex: '-1' }, `Not carried out in full (exit status ${exitStatus}): the lines above say where it stopped and what to do.`);
}

// Streams the run of path into box and returns {lines, exitStatus}.
export async function runWithProgress(box, path, body) {
  const run = { lines: [], exitStatus: undefined };
  const list = progressList([]);
  replace(box, h('h3', null, 'Progress'), list, h('p', { class: 'muted' }, 'Running…'));
  await apiLines(path, body, (item) => {
    if ('line' in item) {
      run.lines.push(item.line);
      list.append(h('li', null, item.line.replace(/\t/g, ' ')));
    } else {
      run.exitStatus = item.exitStatus;
    }
  });
  return run;
}

function requestText(request) {
  if (!request) return '';
  const parts = [request.command];
  if (request.names?.length) parts.push(request.names.join(', '));
  if (request.remove?.length) parts.push(`remove ${request.remove.join(', ')}`);
  if (request.add?.length) parts.push(`add ${request.add.join(', ')}`);
  if (request.stack) parts.push(request.stack);
  if (request.addons?.length) parts.push(`with ${request.addons.join(', ')}`);
  return parts.join(' ');
}

// The plan folders written from this page, with what can be done with each.
export async function writtenPlans(box, onRun) {
  const doc = await api('/api/plans', {});
  if (!doc.ok) {
    replace(box, h('p', { class: 'bad' }, errorText(doc)));
    return;
  }
  const rows = doc.plans.map((plan) => {
    const name = plan.plan.split('/').pop();
    const apply = h('button', {
      type: 'button', disabled: plan.state !== 'ready', 'aria-label': `Apply the plan ${requestText(plan.request)}`,
      onclick: async () => {
        if (!(await confirmRun(`Run the written plan "${requestText(plan.request)}" into ${app.session.targetRoot}? The folder's files will be changed.`))) return;
        await onRun('/api/apply-progress/plan', { plan: name });
      },
    }, 'Apply…');
    const discard = h('button', {
      type: 'button', 'aria-label': `Discard the plan ${requestText(plan.request)}`,
      onclick: async () => {
        const answer = await api('/api/discard', { plan: name });
        if (!answer.ok) alert(errorText(answer));
        await writtenPlans(box, onRun);
      },
    }, 'Discard');
    return h('tr', null, h('td', null, requestText(plan.request)), h('td', null, plan.created || ''),
      h('td', { class: plan.state === 'ready' ? '' : 'bad' }, plan.state), h('td', null, apply, ' ', discard));
  });
  replace(box, rows.length
    ? h('table', { id: 'written-plans' }, h('thead', null, h('tr', null, ['Request', 'Written', 'State', ''].map((t) => h('th', { scope: 'col' }, t)))), h('tbody', null, rows))
    : h('p', { class: 'muted' }, 'No written plans.'));
}

// The warning while an earlier change is unfinished, with the way back.
export function unfinishedWarning(box) {
  const status = app.status;
  const texts = [];
  if (status?.unfinishedChange) texts.push(status.unfinishedChange);
  if (status?.pendingOsVersion) texts.push(`the OS update to ${status.pendingOsVersion} waits for its plan to be applied`);
  if (!texts.length) {
    box.hidden = true;
    return;
  }
  box.hidden = false;
  const progress = h('div', { id: 'recover-progress' });
  replace(box, h('strong', null, 'An earlier change is not finished: '), texts.join('; '), '. ',
    status.unfinishedChange ? h('button', {
      type: 'button', id: 'recover',
      onclick: async () => {
        if (!(await confirmRun(`Put ${app.session.targetRoot} back as it was before the change that did not finish?`, 'Put it back'))) return;
        const run = await runWithProgress(progress, '/api/apply-progress/recover', {});
        await nav.refresh();
        replace(document.getElementById('warning'), h('div', { id: 'recover-progress' }, h('h3', null, 'Recovery'), progressList(run.lines), outcomeLine(run.exitStatus, 'The target is as it was before that change.')));
        document.getElementById('warning').hidden = false;
      },
    }, 'Put the target back…') : null,
    progress);
}
