// SPDX-License-Identifier: Apache-2.0
// What the views share: the documents loaded from the tool, the change being chosen, and
// the page's navigation (filled in by main.js).

export const app = {
  session: null,
  status: null,
  catalogue: null,
  stacks: null,
  view: 'catalogue',
  // What the person is choosing: exact names ("name@version") of packages to install and
  // of components to remove, or a stack with add-ons.
  plan: { mode: 'packages', install: new Set(), remove: new Set(), stack: '', addons: new Set() },
  // The later steps of a fix taken from the planner (after an OS update, say), as choices.
  nextSteps: [],
};

// nav.show(view) switches views; nav.refresh() loads everything again after a change.
export const nav = { show: () => {}, refresh: async () => {} };

// The installed component with the same name as item, if any.
export function installedAs(item) {
  return (app.status?.components || []).find((c) => c.name === item.name);
}
