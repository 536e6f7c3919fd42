// SPDX-License-Identifier: Apache-2.0
// INI settings on the page: what a package's install merges into each INI file, for the
// package details, and each file's settings before and after a change, compared key by key,
// for the plan view.
import { h, table } from './dom.js';

// [{section, key, value}] in the order of the text; keys before the first section have an
// empty section. Comments and blank lines are left out.
export function iniSettings(text) {
  const settings = [];
  let section = '';
  for (const raw of (text || '').split(/\r?\n/)) {
    const line = raw.trim();
    if (!line || line.startsWith(';') || line.startsWith('#')) continue;
    const header = /^\[(.*)\]$/.exec(line);
    if (header) {
      section = header[1];
      continue;
    }
    const equals = line.indexOf('=');
    settings.push(equals < 0 ? { section, key: line, value: '' } : { section, key: line.slice(0, equals), value: line.slice(equals + 1) });
  }
  return settings;
}

// The settings that differ between two texts: [{section, key, before, after}], before or
// after null where the setting is not there. Section and key names are compared without
// regard to letter case.
export function iniChanges(before, after) {
  const id = (s) => `${s.section.toLowerCase()}\n${s.key.toLowerCase()}`;
  const old = new Map(iniSettings(before).map((s) => [id(s), s]));
  const changes = [];
  for (const setting of iniSettings(after)) {
    const was = old.get(id(setting));
    old.delete(id(setting));
    if (!was || was.value !== setting.value) changes.push({ section: setting.section, key: setting.key, before: was ? was.value : null, after: setting.value });
  }
  for (const was of old.values()) changes.push({ section: was.section, key: was.key, before: was.value, after: null });
  return changes;
}

// A table of the changed settings of each INI file written.
export function iniChangesView(iniTexts) {
  const files = iniTexts || [];
  if (!files.length) return null;
  return h('div', { class: 'ini-changes' }, files.map((file) => {
    const rows = iniChanges(file.before, file.after).map((c) => [
      c.section ? `[${c.section}]` : '(before the first section)', c.key,
      c.before === null ? h('span', { class: 'muted' }, 'not set') : c.before,
      c.after === null ? h('span', { class: 'muted' }, 'removed') : c.after]);
    return [h('h4', null, h('code', null, file.target), file.before === null ? ' (a new file)' : ''),
      table(['Section', 'Key', 'Before', 'After'], rows, 'No setting changes.', { class: 'ini' })];
  }));
}

// A table of the keys a package merges into each target INI file, from its package document
// ([{target, sections: [{name, keys: [{name, values, closed}]}]}]). A closed key replaces the
// values the file has, an open one adds its values to them.
export function iniSettingsView(iniSettings) {
  if (!iniSettings?.length) return h('p', { class: 'muted' }, 'None.');
  return h('div', { class: 'ini-settings' }, iniSettings.map((file) => {
    const rows = file.sections.flatMap((section) => section.keys.map((key) => [
      `[${section.name}]`, key.name, key.values.join(';'), key.closed ? 'replaces' : 'adds to']));
    return [h('h4', null, h('code', null, file.target)),
      table(['Section', 'Key', 'Values', 'Merged'], rows, 'No settings (its INI text has no sections, or its file could not be read).', { class: 'ini' })];
  }));
}
