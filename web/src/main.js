// SPDX-License-Identifier: Apache-2.0
// The page of rtplan serve: loads what the tool knows, then shows the catalogue, the target
// and the change being planned, one view at a time.
import { api } from './api.js';
import { app, nav } from './state.js';
import { renderCatalogue } from './catalogue.js';
import { renderTarget } from './target.js';
import { renderPlan } from './plan.js';
import { unfinishedWarning } from './runs.js';

const views = { catalogue: renderCatalogue, target: renderTarget, plan: renderPlan };

function show(view) {
  app.view = view;
  for (const button of document.querySelectorAll('nav button')) {
    const current = button.dataset.view === view;
    if (current) button.setAttribute('aria-current', 'page');
    else button.removeAttribute('aria-current');
  }
  for (const name of Object.keys(views)) {
    document.getElementById(`view-${name}`).hidden = name !== view;
  }
  views[view](document.getElementById(`view-${view}`));
}

function targetLine() {
  const t = app.status?.target || {};
  const stack = app.status?.currentStack;
  return `Target: processor ${t.processor || '(none)'}, ${t.os || 'no OS'} ${t.osVersion || ''}, ` +
    `device group ${t.deviceGroup || '(none)'}; ${app.status?.components?.length ?? 0} components installed` +
    (stack ? `; stack ${stack.title || stack.name}` : '') +
    (app.session?.targetRoot ? ` — folder ${app.session.targetRoot}` : ' — no target folder (nothing can be applied)');
}

async function refresh() {
  [app.session, app.status, app.catalogue, app.stacks] = await Promise.all([
    api('/api/session'), api('/api/status', {}), api('/api/catalogue', {}), api('/api/stacks', { all: true }),
  ]);
  document.getElementById('target-line').textContent = targetLine();
  unfinishedWarning(document.getElementById('warning'));
  show(app.view);
}

function keyboardTabs() {
  const buttons = [...document.querySelectorAll('nav button')];
  buttons.forEach((button, i) => {
    button.addEventListener('click', () => show(button.dataset.view));
    button.addEventListener('keydown', (event) => {
      const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
      if (!step) return;
      const next = buttons[(i + step + buttons.length) % buttons.length];
      next.focus();
      show(next.dataset.view);
    });
  });
}

nav.show = show;
nav.refresh = refresh;
keyboardTabs();
refresh().catch((error) => {
  document.getElementById('target-line').textContent = `Cannot reach rtplan serve: ${error.message}`;
});
